// TRYMODE on a copy of the demo drive, with a stand-in program as C:\NORVO\NVXTEST.EXE that plays the
// preview program's side of the protocol: which question the person gets (the dialog PREVIEW, a plain
// question, or a message after the preview), what each answer returns, what the preview program receives,
// and that the two temporary files in the root of C: are gone afterwards (or left alone when they were
// there before).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>
#include <plat/session.h>
#include <plat/tasks.h>

#include "select/avidselwindow.h"
#include "select/preview.h"
#include "support/box_watcher.h"
#include "support/catalogue_fixture.h"

namespace fs = std::filesystem;

namespace {

using cataloguetest::kSystemIni;
using testsupport::BoxWatcher;
using testsupport::kInformationIcon;
using testsupport::kNoIcon;
using testsupport::kStopIcon;
using testsupport::ShownBox;

constexpr char kDemoInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
constexpr char kMarker[] = "C:\\@_@SETUP.TMY";
constexpr char kTextFile[] = "C:\\@_@SETUP.TMN";
constexpr char kPreviewProgram[] = "C:\\NORVO\\NVXTEST.EXE";
constexpr char kStandInLog[] = "C:\\STANDIN.LOG";     // the command tail the stand-in received
constexpr char kStandInText[] = "C:\\STANDIN.TXT";    // the text file as the stand-in found it
constexpr char kLeftOver[] = "left over from an interrupted preview";
constexpr char kDialogCaption[] = "Preview or Confirm your choice";
constexpr char kConfirmCaption[] = "Please confirm your choice:";

// The caller's description of the choice.
constexpr char kChoice[] = "NVR-24 640x480 256 colors (Small fonts)\r\n at Refresh Rate: 72 Hz.";

constexpr std::string_view kSampleText =
    "This is some sample text in the video mode you have selected.\r\n"
    "It is similar in size to the text used in typical small-font\r\n"
    "ICON legends, or possibly a little smaller.\r\n"
    "\r\n"
    "Press any character within ten seconds to terminate this test:\r\n";

constexpr char kVddNotice[] =
    "\nYou can accept this mode now. Or, you can select a safe mode, such as 800x600 (256 colors), and then "
    "run the video utility to PREVIEW this mode after you complete this setup.";

// Sets, replaces or (value null) removes one key of an INI file's section through the host, so that it
// works also on a drive that is full; the profile cache is told.
void SetIniKey(const char* dosPath, std::string_view section, std::string_view key, const char* value)
{
  std::string content = testsupport::ReadFile(dosPath);
  const std::string header = "[" + std::string(section) + "]\r\n";
  const std::size_t sectionStart = content.find(header);
  ASSERT_NE(sectionStart, std::string::npos) << header;
  const std::size_t bodyStart = sectionStart + header.size();
  std::size_t sectionEnd = content.find("\r\n[", bodyStart);
  sectionEnd = sectionEnd == std::string::npos ? content.size() : sectionEnd + 2;
  const std::string line = std::string(key) + "=";
  std::size_t at = bodyStart;
  while (at < sectionEnd && content.compare(at, line.size(), line) != 0) {
    const std::size_t next = content.find("\r\n", at);
    at = next == std::string::npos ? sectionEnd : next + 2;
  }
  if (at < sectionEnd) {
    const std::size_t lineEnd = content.find("\r\n", at);
    content.erase(at, (lineEnd == std::string::npos ? content.size() : lineEnd + 2) - at);
  } else {
    at = bodyStart;
  }
  if (value != nullptr) content.insert(at, line + value + "\r\n");
  testsupport::WriteFile(dosPath, content);
  WritePrivateProfileString(nullptr, nullptr, nullptr, dosPath);
}

// What the drive holds besides the demo's files when TRYMODE is called.
enum class Drive {
  Demo,               // the demo drive with the stand-in as nvxtest
  NoPreviewProgram,   // no C:\NORVO\NVXTEST.EXE
  LeftoverText,       // a text file of an earlier preview in the root of C:
  LeftoverMarker,     // a done marker of an earlier preview in the root of C:
  BareVidselect,      // [Norvo] vidselect=NVXMODE.EXE: no directory
  NoVidselect,        // no [Norvo] vidselect
  ForeignVdd,         // [386enh] display=*vddvga: the maker's virtual display device is not installed
};

// The message box that ends TRYMODE, if any.
enum class Shown {
  Nothing,       // the answer in the dialog PREVIEW was the last word
  Plain,         // the choice's text, caption 1063, Yes and No
  VddNotice,     // the text with string 1069 appended, caption 1063, information icon
  Previewed,     // 1067
  NotRun,        // 1066
  BiosRefused,   // 1065
  WrongFormat,   // 1032
  NoAccess,      // 1036
};

std::string LibraryFileName()
{
  char name[256] = {};
  GetModuleFileName(GetModuleHandle("NVXMODED"), name, sizeof name);
  return name;
}

std::optional<ShownBox> ExpectedBox(Shown shown)
{
  const std::vector<std::string> yesNo{"Yes", "No"};
  const std::vector<std::string> ok{"OK"};
  const std::string choice = kChoice;
  switch (shown) {
  case Shown::Nothing: return std::nullopt;
  case Shown::Plain: return ShownBox{kConfirmCaption, choice, yesNo, kNoIcon};
  case Shown::VddNotice: return ShownBox{kConfirmCaption, choice + kVddNotice, yesNo, kInformationIcon};
  case Shown::Previewed:
    return ShownBox{kConfirmCaption, choice + "\r\nHaving previewed this mode, do you want to confirm it?", yesNo,
                    kNoIcon};
  case Shown::NotRun:
    return ShownBox{LibraryFileName(),
                    choice + "\r\nUnable to run the preview correctly. Would you still like to accept this mode?",
                    yesNo, kNoIcon};
  case Shown::BiosRefused:
    return ShownBox{LibraryFileName(), "The Video BIOS ROM does not support this mode, so it will not be used.", ok,
                    kStopIcon};
  case Shown::WrongFormat:
    return ShownBox{LibraryFileName(), "the file {} is not in the correct format for this SETUP program.", ok,
                    kStopIcon};
  case Shown::NoAccess: return ShownBox{LibraryFileName(), "The program cannot access a resource: {}", ok, kStopIcon};
  }
  return std::nullopt;
}

struct Case {
  const char* name;
  int16_t entry;        // the mode table entry asked about
  const char* key;      // its [TRYDISPLAYS] key
  const char* value;    // written for that key; null: the key is removed
  Drive drive;
  int16_t rate;
  const char* dialog;   // the person's answer in the dialog PREVIEW; null: the dialog must not appear
  int boxKey;           // the key that answers the message box
  int16_t result;
  Shown shown;
  bool started;         // the preview program was started
  bool timesOut;        // and never finished
};

constexpr char kPreview[] = "alt P";
constexpr char kClickPreview[] = "click \"Preview or Confirm your choice\" PREVIEW";
constexpr char kEnter[] = "key ENTER";

class TryModeTest : public cataloguetest::CatalogueTest {
protected:
  void SetUp() override
  {
    CatalogueTest::SetUp();
    // The window makes its own Windows paths.
    FreePaths();
    copyDemo();
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
    g_execWaitCount = 0;
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    closeStandIn();
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    m_owner.reset();
    CatalogueTest::TearDown();
  }

  // The video-select window on the demo's INF, minimized so that it opens no mode list dialog, with the
  // catalogue loaded as the run loads it before any choice.
  void open()
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, 1, 0,
                              "/M /FC:\\WINDOWS\\SYSTEM\\OEM0.INF");
    m_runWindow = m_run->m_hWnd;
    ASSERT_NE(m_runWindow, nullptr);
    ASSERT_EQ(m_run->LOADCATALOGUE(), 0);
  }

  static void closeStandIn()
  {
    if (HWND hang = FindWindow(nullptr, "Stand-in")) PostMessage(hang, WM_CLOSE, 0, 0);
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
  }

  void removeHost(std::string_view dosPath) const
  {
    std::error_code error;
    fs::remove(hostPath(dosPath), error);
  }

  // The demo drive as it was, with the stand-in as the preview program, and the case's changes.
  void prepare(const Case& c)
  {
    copyDemo();
    for (const char* file : {kMarker, kTextFile, kStandInLog, kStandInText, kPreviewProgram}) removeHost(file);
    if (c.drive != Drive::NoPreviewProgram) fs::copy_file(NVX_PREVIEW_STAND_IN, hostPath(kPreviewProgram));
    if (c.drive == Drive::LeftoverText) writeFile(kTextFile, kLeftOver);
    if (c.drive == Drive::LeftoverMarker) writeFile(kMarker, kLeftOver);
    if (c.drive == Drive::BareVidselect) SetIniKey(kSystemIni, "Norvo", "vidselect", "NVXMODE.EXE");
    if (c.drive == Drive::NoVidselect) SetIniKey(kSystemIni, "Norvo", "vidselect", nullptr);
    if (c.drive == Drive::ForeignVdd) SetIniKey(kSystemIni, "386enh", "display", "*vddvga");
    SetIniKey(kDemoInf, "TRYDISPLAYS", c.key, c.value);
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
  }

  // Calls TRYMODE for the case with the person's answers and checks everything a person and the drive
  // show afterwards.
  void check(const Case& c)
  {
    SCOPED_TRACE(c.name);
    prepare(c);
    if (HasFatalFailure()) return;

    BoxWatcher answerer(c.boxKey);
    plat::Playback play;
    if (c.dialog != nullptr) {
      play.Then([] {
        const auto dialog = plat::screen::FindWindow(kDialogCaption);
        ASSERT_TRUE(dialog.has_value() && dialog->visible) << plat::screen::Describe();
        const auto shown = plat::screen::Control(plat::screen::FindControl(dialog->hwnd, "#101"));
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->text, kChoice);
      });
      play.Script(c.dialog);
    }

    char text[256] = {};
    std::strcpy(text, kChoice);
    int16_t result = -100;
    const DWORD sessionStart = GetCurrentTime();
    const auto realStart = std::chrono::steady_clock::now();
    try {
      result = m_run->TRYMODE(c.entry, c.rate, text);
    } catch (const plat::InputExhausted&) {
      ADD_FAILURE() << "TRYMODE still waits for input after the last answer\n" << plat::screen::Describe();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "an answer could not be given: " << e.what();
    }
    const DWORD sessionWaited = GetCurrentTime() - sessionStart;
    const auto realWaited = std::chrono::steady_clock::now() - realStart;
    // The preview program of a time-out still waits in its window.
    closeStandIn();

    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(play.Finished()) << play.LastStep();
    const auto dialog = plat::screen::FindWindow(kDialogCaption);
    EXPECT_FALSE(dialog.has_value() && dialog->visible) << "the dialog PREVIEW is still up";

    // Exactly the one box of the outcome, if any.
    std::vector<ShownBox> expected;
    if (const auto box = ExpectedBox(c.shown)) expected.push_back(*box);
    EXPECT_EQ(answerer.boxes(), expected);
    // Only the notice about the virtual display device lengthens the caller's text.
    EXPECT_EQ(std::string(text), std::string(kChoice) + (c.shown == Shown::VddNotice ? kVddNotice : ""));

    // Both temporary files are gone after a preview; a leftover one blocked the preview and stays as it was.
    EXPECT_EQ(readFile(kTextFile), c.drive == Drive::LeftoverText ? kLeftOver : "");
    EXPECT_EQ(fileExists(kTextFile), c.drive == Drive::LeftoverText);
    EXPECT_EQ(readFile(kMarker), c.drive == Drive::LeftoverMarker ? kLeftOver : "");
    EXPECT_EQ(fileExists(kMarker), c.drive == Drive::LeftoverMarker);
    // The error mode is the default again.
    EXPECT_EQ(SetErrorMode(0), 0u);
    EXPECT_EQ(g_execWaitCount, 0);

    // The preview program got the done marker, the text file, the rate index and the mode's value, and
    // found the sample text in the text file. Its path "...\nvxtest.exe " ends in a blank of its own, so
    // the line holds one more blank before the marker.
    EXPECT_EQ(fileExists(kStandInLog), c.started);
    if (c.started) {
      EXPECT_EQ(readFile(kStandInLog), std::string(" C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  ") + std::to_string(c.rate) +
                                           " " + c.value + "  ");
      EXPECT_EQ(readFile(kStandInText), kSampleText);
    }

    // A preview that never finishes ends at 25 seconds of session time, which a virtual clock lets pass at
    // once; one that finishes ends with its done marker.
    if (c.timesOut) {
      EXPECT_GE(sessionWaited, 25000u);
      EXPECT_LT(realWaited, std::chrono::seconds(10));
    } else {
      EXPECT_LT(sessionWaited, 25000u);
    }
  }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

constexpr int kYes = 'Y';
constexpr int kNo = 'N';

// Demo entries: 1 is 640x480 with 256 colours, 7 is 1024x768 with 32768 colours, 9 is 1280x1024 with 256
// colours (no [TRYDISPLAYS] key in the demo), 10 is 640x480 with 16 million colours.
constexpr Case kCases[] = {
    // A clean preview: the question again after it.
    {"clean preview, Yes", 1, "640_8", "ok 4F 02 01 01 1F", Drive::Demo, 1, kPreview, kYes, 1, Shown::Previewed, true,
     false},
    {"clean preview by Enter, No", 1, "640_8", "ok 4F 02 01 01 1F", Drive::Demo, 0, kEnter, kNo, 0, Shown::Previewed,
     true, false},
    {"two characters are a value; the rate stays as it is", 1, "640_8", "ok", Drive::Demo, -1, kClickPreview, kYes, 1,
     Shown::Previewed, true, false},
    {"32768 colours look up the 16-bit key", 7, "1024_16", "ok 4F 02 16 01 1F", Drive::Demo, 1, kPreview, kYes, 1,
     Shown::Previewed, true, false},
    {"16 million colours look up the 24-bit key", 10, "640_24", "ok 4F 02 12 01 1F", Drive::Demo, 0, kPreview, kYes, 1,
     Shown::Previewed, true, false},
    // nvxtest's reports.
    {"report 1006: the BIOS cannot set the mode", 1, "640_8", "report 1006", Drive::Demo, 1, kPreview, VK_RETURN, 0,
     Shown::BiosRefused, true, false},
    {"report 1007: the BIOS cannot set the rate", 1, "640_8", "report 1007", Drive::Demo, 2, kPreview, VK_RETURN, 0,
     Shown::BiosRefused, true, false},
    {"report 10065: only its first four characters count", 1, "640_8", "report 10065", Drive::Demo, 1, kPreview,
     VK_RETURN, 0, Shown::BiosRefused, true, false},
    {"report 1005: bad argument", 1, "640_8", "report 1005", Drive::Demo, 1, kPreview, VK_RETURN, 0, Shown::WrongFormat,
     true, false},
    {"report 1001: bad command line", 1, "640_8", "report 1001", Drive::Demo, 1, kPreview, VK_RETURN, 0,
     Shown::WrongFormat, true, false},
    {"report 1036", 1, "640_8", "report 1036", Drive::Demo, 1, kPreview, VK_RETURN, 0, Shown::NoAccess, true, false},
    {"report 999: did not run properly, Yes", 1, "640_8", "report 999", Drive::Demo, 1, kPreview, kYes, 1,
     Shown::NotRun, true, false},
    {"report 0 is as unreadable as none, No", 1, "640_8", "report 0", Drive::Demo, 1, kPreview, kNo, 0, Shown::NotRun,
     true, false},
    {"no report: the sample is still there, Yes", 1, "640_8", "silent", Drive::Demo, 1, kPreview, kYes, 1,
     Shown::NotRun, true, false},
    {"no report, No", 1, "640_8", "silent", Drive::Demo, 1, kPreview, kNo, 0, Shown::NotRun, true, false},
    {"never finishes: time-out, Yes", 1, "640_8", "hang", Drive::Demo, 1, kPreview, kYes, 1, Shown::NotRun, true, true},
    {"no preview program, Yes", 1, "640_8", "ok", Drive::NoPreviewProgram, 1, kPreview, kYes, 1, Shown::NotRun, false,
     false},
    {"no preview program, No", 1, "640_8", "ok", Drive::NoPreviewProgram, 1, kPreview, kNo, 0, Shown::NotRun, false,
     false},
    // No preview possible: the plain question.
    {"a one-character value", 1, "640_8", "x", Drive::Demo, 1, nullptr, kYes, 1, Shown::Plain, false, false},
    {"an empty value", 1, "640_8", "", Drive::Demo, 1, nullptr, kNo, 0, Shown::Plain, false, false},
    {"no key for 1280x1024 with 256 colours", 9, "1280_8", nullptr, Drive::Demo, 1, nullptr, kNo, 0, Shown::Plain,
     false, false},
    {"vidselect without a directory", 1, "640_8", "ok", Drive::BareVidselect, 1, nullptr, kYes, 1, Shown::Plain, false,
     false},
    {"no vidselect", 1, "640_8", "ok", Drive::NoVidselect, 1, nullptr, kNo, 0, Shown::Plain, false, false},
    {"a leftover text file", 1, "640_8", "ok", Drive::LeftoverText, 1, nullptr, kYes, 1, Shown::Plain, false, false},
    {"a leftover done marker", 1, "640_8", "ok", Drive::LeftoverMarker, 1, nullptr, kNo, 0, Shown::Plain, false, false},
    // Without the maker's virtual display device the person is told so and may accept the mode unseen.
    {"foreign display device, Yes", 1, "640_8", "ok", Drive::ForeignVdd, 1, nullptr, kYes, 1, Shown::VddNotice, false,
     false},
    {"foreign display device, No", 1, "640_8", "ok", Drive::ForeignVdd, 1, nullptr, kNo, 0, Shown::VddNotice, false,
     false},
    // The dialog's other answers end it all: no file, no preview program.
    {"Confirm by its mnemonic", 1, "640_8", "ok", Drive::Demo, 1, "alt C", kYes, 1, Shown::Nothing, false, false},
    {"Confirm by a click", 1, "640_8", "ok", Drive::Demo, 1, "click \"Preview or Confirm your choice\" Confirm", kYes, 1,
     Shown::Nothing, false, false},
    {"Reject by its mnemonic", 1, "640_8", "ok", Drive::Demo, 1, "alt R", kYes, 0, Shown::Nothing, false, false},
    {"Reject by a click", 1, "640_8", "ok", Drive::Demo, 1, "click \"Preview or Confirm your choice\" Reject", kYes, 0,
     Shown::Nothing, false, false},
    {"Esc", 1, "640_8", "ok", Drive::Demo, 1, "key ESC", kYes, 0, Shown::Nothing, false, false},
};

TEST_F(TryModeTest, EveryOutcomeAsThePersonAnswersIt)
{
  open();
  if (HasFatalFailure()) return;
  for (const Case& c : kCases) check(c);
}

// The caller's buffer holds 256 characters: the notice about the display device is cut to fit 255 and the
// terminator, also when the text fills the buffer already.
TEST_F(TryModeTest, TheDeviceNoticeIsAppendedWithinTheCallersBuffer)
{
  open();
  if (HasFatalFailure()) return;
  constexpr Case kForeign = {"foreign display device", 1, "640_8", "ok", Drive::ForeignVdd, 1, nullptr, kYes, 1,
                             Shown::VddNotice, false, false};
  prepare(kForeign);
  constexpr std::size_t kLengths[] = {0, 100, 200, 254, 255};
  for (const std::size_t length : kLengths) {
    SCOPED_TRACE(length);
    const std::string choice(length, 'm');
    // On the heap, so that a write past the 256 characters is caught by the address sanitizer.
    std::vector<char> text(256, '\0');
    std::memcpy(text.data(), choice.data(), length);
    BoxWatcher answerer(kYes);
    EXPECT_EQ(m_run->TRYMODE(kForeign.entry, kForeign.rate, text.data()), 1);
    const std::string expected = (choice + kVddNotice).substr(0, 255);
    EXPECT_EQ(std::string(text.data()), expected);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, expected);
    EXPECT_EQ(answerer.boxes()[0].icon, kInformationIcon);
  }
  EXPECT_FALSE(fileExists(kStandInLog));
}

// A whole run: the person picks 640x480 with 256 colours at 75 Hz in the mode list, previews it and
// confirms it. The preview program gets the rate the person chose, and the previewed mode is applied.
TEST_F(TryModeTest, AWholeRunPreviewsTheChosenModeAtItsRateAndAppliesIt)
{
  constexpr char kModeList[] = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
  constexpr Case kChosen = {"640x480 256 colours at 75 Hz", 1, "640_8", "ok 4F 02 01 01 1F", Drive::Demo, 2,
                            kPreview, kYes, 1, Shown::Previewed, true, false};
  prepare(kChosen);
  m_run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, 0, 0, "");
  m_runWindow = m_run->m_hWnd;
  BoxWatcher answerer(kChosen.boxKey);
  plat::Playback play;
  const std::string list = std::string("\"") + kModeList + "\" ";
  play.Script("key DOWN\nclick " + list + "\"Select Refresh Rate\"\nclick " + list + "#107 row 2\nclick " + list + "OK");
  play.Then([] {
    const auto dialog = plat::screen::FindWindow(kDialogCaption);
    ASSERT_TRUE(dialog.has_value() && dialog->visible) << plat::screen::Describe();
  });
  play.Script(kChosen.dialog);
  selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                      [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  closeStandIn();
  EXPECT_TRUE(play.Finished()) << play.LastStep();

  EXPECT_EQ(readFile(kStandInLog), std::string(" C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  2 ") + kChosen.value + "  ");
  EXPECT_EQ(readFile(kStandInText), kSampleText);
  ASSERT_EQ(answerer.boxes().size(), 1u);
  const ShownBox& asked = answerer.boxes()[0];
  EXPECT_EQ(asked.caption, kConfirmCaption);
  EXPECT_NE(asked.text.find("640x480"), std::string::npos) << asked.text;
  EXPECT_NE(asked.text.find("at Refresh Rate: 75 Hz.\r\nHaving previewed this mode, do you want to confirm it?"),
            std::string::npos)
      << asked.text;
  EXPECT_FALSE(fileExists(kTextFile));
  EXPECT_FALSE(fileExists(kMarker));
  // The owner is told of a new mode, and the mode is the one written.
  ASSERT_FALSE(m_owner->notices().empty());
  EXPECT_EQ(m_owner->notices().back(), (selecttest::Notice{WM_COMMAND, 159, 1, true}))
      << selecttest::Describe(m_owner->notices());
  EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "2");
  EXPECT_EQ(Profile("boot.description", "display.drv"), "NVR-24 640x480 256 colors (Small fonts)");
}

// A drive that is full: the text file cannot be written, so nothing is started.
class TryModeFullDriveTest : public TryModeTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override { settings.drives.at(0).sizeLimit = 1; }
};

TEST_F(TryModeFullDriveTest, AnUnwritableTextFileIsReportedAndNotAccepted)
{
  open();
  if (HasFatalFailure()) return;
  constexpr Case kFull[] = {
      {"drive full, OK", 1, "640_8", "ok", Drive::Demo, 1, kPreview, VK_RETURN, 0, Shown::NoAccess, false, false},
  };
  for (const Case& c : kFull) check(c);
}

}  // namespace
