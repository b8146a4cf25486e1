// The preview's file and program routines on a temporary drive: RESOURCETOFILE writes the delimited text
// of a TEXT resource, and EXECWAIT starts a stand-in program and waits for its done marker, its time-out
// on the virtual clock, or WM_QUIT, while the task's messages keep flowing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <plat/module.h>

#include "plat/tasks.h"
#include "select/preview.h"
#include "support/select_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = "C:\\@_@SETUP.TMY";
constexpr const char* kTextFile = "C:\\@_@SETUP.TMN";
constexpr const char* kStandIn = "C:\\NVX\\STANDIN.EXE";
constexpr const char* kStandInLog = "C:\\STANDIN.LOG";

constexpr std::string_view kSampleText =
    "This is some sample text in the video mode you have selected.\r\n"
    "It is similar in size to the text used in typical small-font\r\n"
    "ICON legends, or possibly a little smaller.\r\n"
    "\r\n"
    "Press any character within ten seconds to terminate this test:\r\n";

// The bytes of one of the library's TEXT resources, read independently of the routine under test.
std::string ResourceBytes(const char* name)
{
  const HINSTANCE library = GetModuleHandle("NVXMODED");
  const HRSRC found = FindResource(library, name, "TEXT");
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(library, found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  std::string copy(bytes, SizeofResource(library, found));
  FreeResource(loaded);
  return copy;
}

class PreviewFileTest : public selecttest::SelectTest {};

TEST_F(PreviewFileTest, SampleTextIsTheFiveLinesBetweenBackQuotes)
{
  const std::string raw = ResourceBytes("sample");
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.front(), '`');
  EXPECT_EQ(kSampleText.size(), 236u);
  EXPECT_EQ(raw.substr(1, raw.find('`', 1) - 1), kSampleText);
}

TEST_F(PreviewFileTest, WritesExactlyTheSampleTextReplacingAnOlderFile)
{
  writeFile(kTextFile, std::string(1000, 'x'));
  ASSERT_EQ(RESOURCETOFILE("sample", kTextFile), 0);
  const std::string written = readFile(kTextFile);
  EXPECT_EQ(written.size(), 236u);
  EXPECT_EQ(written, kSampleText);
}

// A text resource whose delimiter is a letter: the text ends at the next copy of that letter.
TEST_F(PreviewFileTest, TheFirstByteIsTheDelimiterOfAnyTextResource)
{
  const std::string raw = ResourceBytes("nvxmode");
  ASSERT_GE(raw.size(), 2u);
  std::size_t end = 1;
  while (end < raw.size() && raw[end] != raw[0] && raw[end] != '\0') ++end;
  ASSERT_EQ(RESOURCETOFILE("nvxmode", "C:\\TOPIC.TXT"), 0);
  EXPECT_EQ(readFile("C:\\TOPIC.TXT"), raw.substr(1, end - 1));
  EXPECT_LT(end, raw.size()) << "the delimiter should occur again in the topic text";
}

TEST_F(PreviewFileTest, MissingResourceOrUnwritableFileGives1036)
{
  struct Case {
    const char* resource;
    const char* file;
  };
  constexpr Case kCases[] = {
      {"nosuchtext", "C:\\@_@SETUP.TMN"},   // no such resource: no file either
      {"sample", "C:\\NODIR\\@_@SETUP.TMN"},  // the directory does not exist
      {"sample", "C:\\WINDOWS"},             // a directory of that name
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.resource) + " -> " + c.file);
    EXPECT_EQ(RESOURCETOFILE(c.resource, c.file), 1036);
  }
  EXPECT_FALSE(fileExists(kTextFile));
  EXPECT_FALSE(fileExists("C:\\NODIR\\@_@SETUP.TMN"));
  EXPECT_TRUE(fs::is_directory(hostPath("C:\\WINDOWS")));
}

// ---- EXECWAIT --------------------------------------------------------------------------------------------

class ExecWaitTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    fs::create_directories(root() / "NVX");
    fs::copy_file(NVX_PREVIEW_STAND_IN, root() / "NVX" / "STANDIN.EXE");
    g_execWaitCount = 0;
  }
  void TearDown() override
  {
    // A stand-in that waits in its window is closed, so that every started task ends with the test.
    if (HWND hang = FindWindow(nullptr, "Stand-in")) PostMessage(hang, WM_CLOSE, 0, 0);
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    EXPECT_EQ(g_execWaitCount, 0);
    SelectTest::TearDown();
  }

  static int16_t Wait(const char* tail, int16_t seconds = 25, const char* program = kStandIn)
  {
    return EXECWAIT(program, SW_SHOWNORMAL, kMarker, kTextFile, tail, seconds);
  }
};

TEST_F(ExecWaitTest, TheDoneMarkerEndsTheWait)
{
  const DWORD start = GetCurrentTime();
  EXPECT_EQ(Wait(" marker "), kExecDone);
  EXPECT_TRUE(fileExists(kMarker));
  EXPECT_LT(GetCurrentTime() - start, 25000u);
  EXPECT_EQ(g_execWaitCount, 0);
}

TEST_F(ExecWaitTest, AReportIsInTheTextFileWhenTheMarkerAppears)
{
  writeFile(kTextFile, "sample");
  EXPECT_EQ(Wait(" report 1006 "), kExecDone);
  EXPECT_EQ(readFile(kTextFile), "1006, error \r\n");
  EXPECT_TRUE(fileExists(kMarker));
}

// The command line is "program marker text tail ", each part followed by one blank; WinExec hands the
// program everything after the blank that ends its path.
TEST_F(ExecWaitTest, TheProgramReceivesMarkerTextFileAndTailJoinedByBlanks)
{
  struct Case {
    const char* program;
    const char* tail;
    const char* received;
  };
  constexpr Case kCases[] = {
      {kStandIn, " marker ", "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  marker  "},
      {kStandIn, " marker 3 0 4F 2 10 1E ", "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  marker 3 0 4F 2 10 1E  "},
      {kStandIn, "marker", "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN marker "},
      // A path that ends in its separating blank, as the preview program's path does.
      {"C:\\NVX\\STANDIN.EXE ", " marker -1 5F ", " C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  marker -1 5F  "},
      {"c:\\nvx\\standin.exe", " marker ", "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  marker  "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("[") + c.program + "][" + c.tail + "]");
    fs::remove(hostPath(kMarker));
    fs::remove(hostPath(kStandInLog));
    EXPECT_EQ(Wait(c.tail, 25, c.program), kExecDone);
    ASSERT_TRUE(plat::tasks::WaitForPrograms());
    EXPECT_EQ(readFile(kStandInLog), c.received);
  }
}

TEST_F(ExecWaitTest, AProgramThatNeverFinishesTimesOutOnTheClock)
{
  struct Case {
    int16_t seconds;
  };
  constexpr Case kCases[] = {{25}, {1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    const DWORD start = GetCurrentTime();
    EXPECT_EQ(Wait(" hang ", c.seconds), kExecTimedOut);
    const DWORD waited = GetCurrentTime() - start;
    EXPECT_GE(waited, 1000u * static_cast<DWORD>(c.seconds));
    // The wait ends soon after the time-out: the clock is looked at also when no message comes.
    EXPECT_LT(waited, 1000u * static_cast<DWORD>(c.seconds) + 1000u);
    EXPECT_FALSE(fileExists(kMarker));
    EXPECT_EQ(g_execWaitCount, 0);
    const HWND hang = FindWindow(nullptr, "Stand-in");
    ASSERT_NE(hang, nullptr) << readFile(kStandInLog) << " running " << plat::tasks::RunningProgramCount();
    PostMessage(hang, WM_CLOSE, 0, 0);
    ASSERT_TRUE(plat::tasks::WaitForPrograms());
  }
}

TEST_F(ExecWaitTest, AMissingOrUnstartableProgramStartsNothing)
{
  writeFile("C:\\NVX\\DATA.TXT", "not a program");
  struct Case {
    const char* program;
    const char* tail;
    int16_t result;
  };
  const std::string longTail = " marker " + std::string(240, '7') + " ";
  const Case kCases[] = {
      {"C:\\NVX\\NVXTEST.EXE", " marker ", kExecNoProgram},
      {"C:\\NOWHERE\\STANDIN.EXE", " marker ", kExecNoProgram},
      {"", " marker ", kExecNoProgram},
      {"C:\\NVX\\DATA.TXT", " marker ", kExecNotStarted},
      // Cut at 255 characters the line would carry other arguments: it is not started.
      {kStandIn, longTail.c_str(), kExecNotStarted},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("[") + c.program + "]");
    EXPECT_EQ(Wait(c.tail, 25, c.program), c.result);
    EXPECT_EQ(g_execWaitCount, 0);
    EXPECT_EQ(plat::tasks::RunningProgramCount(), 0u);
  }
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  EXPECT_FALSE(fileExists(kStandInLog));
  EXPECT_FALSE(fileExists(kMarker));
}

// A window of the waiting task whose message starts a second wait, as a window of the library could while
// the preview runs.
int16_t g_nestedResult = -1;
int g_nestedCalls = 0;
constexpr UINT kStartNested = WM_USER + 40;

LRESULT CALLBACK NestingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == kStartNested) {
    ++g_nestedCalls;
    g_nestedResult = EXECWAIT(kStandIn, SW_SHOWNORMAL, kMarker, kTextFile, " marker ", 25);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ExecWaitTest, ASecondWaitDuringAWaitAnswers11AndStartsNothing)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = NestingProc;
  wc.hInstance = library();
  wc.lpszClassName = "PreviewNesting";
  ASSERT_NE(RegisterClass(&wc), 0);
  const HWND window = CreateWindow("PreviewNesting", "Nesting", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                   library(), nullptr);
  ASSERT_NE(window, nullptr);
  g_nestedResult = -1;
  g_nestedCalls = 0;
  PostMessage(window, kStartNested, 0, 0);

  EXPECT_EQ(Wait(" marker 1 "), kExecDone);
  EXPECT_EQ(g_nestedCalls, 1);
  EXPECT_EQ(g_nestedResult, kExecBusy);
  EXPECT_EQ(g_execWaitCount, 0);
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  // Only the outer wait started the stand-in.
  EXPECT_EQ(readFile(kStandInLog), "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  marker 1  ");
  DestroyWindow(window);
  UnregisterClass("PreviewNesting", library());
}

TEST_F(ExecWaitTest, QuitDuringTheWaitEndsItAndIsPostedAgain)
{
  PostQuitMessage(7);
  EXPECT_EQ(Wait(" marker "), kExecQuitting);
  EXPECT_EQ(g_execWaitCount, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // The stand-in was started before the quit was seen; it still runs to its end.
  ASSERT_TRUE(plat::tasks::WaitForPrograms());
  EXPECT_TRUE(fileExists(kMarker));
}

}  // namespace
