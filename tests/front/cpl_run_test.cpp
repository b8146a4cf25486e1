// The Control Panel applet as a person meets it. A copy of the demo drive holds NVXMODE.EXE and NVXMODED.DLL
// in C:\NORVO (CONTROL.INI [MMCPL] names the library, SYSTEM.INI [Norvo] vidselect the program) and the
// platform's Control Panel, CONTROL.EXE, in C:\WINDOWS. Control Panel and the utility are started with
// WinExec as separate tasks of one session and driven by playback; what they show and what the utility's
// windows hear is read back. This binary links neither the library nor the programs: the applet is reached
// through the library file of the drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>
#include <windows.h>

#include "plat/tasks.h"
#include "support/box_watcher.h"
#include "support/idle_loop.h"
#include "support/session_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramFile = "C:\\NORVO\\NVXMODE.EXE";
constexpr const char* kLibraryFile = "C:\\NORVO\\NVXMODED.DLL";
constexpr const char* kControlFile = "C:\\WINDOWS\\CONTROL.EXE";
constexpr const char* kSystemIni = "C:\\WINDOWS\\SYSTEM.INI";
constexpr const char* kControlIni = "C:\\WINDOWS\\CONTROL.INI";
constexpr const char* kPanelCaption = "Control Panel";
constexpr const char* kMainCaption = "Set Video Mode";
constexpr const char* kRunCaption = "Video Select";
constexpr const char* kDialog = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
constexpr const char* kSetupRunning = "You must not try to start this video select utility while SETUP is running.";

constexpr WPARAM kSelectCommand = 161;   // starts the selection or brings its dialog forward
constexpr int kPanelInfo = 102;
constexpr const char* kAppletClass = "CplApplet";   // each applet's cell in Control Panel's grid

using LockFn = int16_t (*)(int16_t, int16_t);
using AppletFn = LONG (*)(HWND, UINT, LPARAM, LPARAM);

using Box = testsupport::ShownBox;

// The library's failure boxes: a stop icon and OK.
Box Stop(std::string caption, std::string text) { return Box{caption, text, {"OK"}, testsupport::kStopIcon}; }

// A WM_COMMAND that reached the utility's hidden window "Set Video Mode": its result notices (159).
struct Notice {
  int32_t value = 0;
  bool posted = false;
  bool operator==(const Notice&) const = default;
};
void PrintTo(const Notice& n, std::ostream* out) { *out << (n.posted ? "posted " : "sent ") << n.value; }

std::string Caption(HWND hwnd)
{
  char caption[128] = {};
  GetWindowText(hwnd, caption, sizeof caption);
  return caption;
}

// The applets Control Panel shows, by name in the order of its grid, and which of them has the focus (the
// selected one; -1 none).
struct Applets {
  std::vector<std::string> names;
  int focused = -1;
};

Applets ShownApplets(const plat::screen::WindowInfo& panel)
{
  Applets applets;
  for (const auto& control : panel.controls) {
    if (control.className != kAppletClass) continue;
    if (control.focused) applets.focused = static_cast<int>(applets.names.size());
    applets.names.push_back(control.text);
  }
  return applets;
}

std::string PanelInfo(const plat::screen::WindowInfo& panel)
{
  const auto text = plat::screen::Control(plat::screen::FindControl(panel.hwnd, "#" + std::to_string(kPanelInfo)));
  return text ? text->text : std::string("(no text)");
}

int CountWindows(const char* caption)
{
  int count = 0;
  for (const auto& w : plat::screen::TopLevelWindows()) count += w.caption == caption ? 1 : 0;
  return count;
}

// What the person sees and what the utility's windows hear while the tasks run.
class Witness {
public:
  Witness()
  {
    m_spy = plat::AddMessageSpy([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
      // Only these messages are looked at: reading a caption sends WM_GETTEXT, which comes here too.
      if (message != WM_COMMAND && message != WM_CLOSE && message != WM_CREATE) return;
      const std::string caption = Caption(hwnd);
      if (message == WM_COMMAND && wParam == 159 && caption == kMainCaption) {
        m_notices.push_back(Notice{static_cast<int32_t>(lParam), posted});
      }
      if (message == WM_COMMAND && wParam == kSelectCommand && caption == kRunCaption) ++m_selectCommands;
      if (message == WM_CLOSE && caption == kRunCaption) ++m_runCloses;
      if (message == WM_CLOSE && caption == kMainCaption) m_programClosed = true;
      if (message == WM_CREATE && caption == kMainCaption) ++m_programStarts;
    });
  }
  ~Witness()
  {
    plat::RemoveMessageSpy(m_spy);
  }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;

  const std::vector<Box>& boxes() const { return m_boxes.boxes(); }
  const std::vector<Notice>& notices() const { return m_notices; }
  int selectCommands() const { return m_selectCommands; }
  int runCloses() const { return m_runCloses; }
  int programStarts() const { return m_programStarts; }
  bool programClosed() const { return m_programClosed; }

private:
  testsupport::BoxWatcher m_boxes{testsupport::kLookOnly};
  int m_spy = 0;
  std::vector<Notice> m_notices;
  int m_selectCommands = 0;
  int m_runCloses = 0;
  int m_programStarts = 0;
  bool m_programClosed = false;
};

class ControlPanelTest : public testsupport::SessionTest {
protected:
  void SetUp() override
  {
    SessionTest::SetUp();
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_PROGRAM_FILE, hostPath(kProgramFile), fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_LIBRARY_FILE, hostPath(kLibraryFile), fs::copy_options::overwrite_existing);
    fs::copy_file(NVX_CONTROL_FILE, hostPath(kControlFile), fs::copy_options::overwrite_existing);
    // Control Panel sits at the right edge of the screen, where the utility's windows leave it uncovered.
    for (const auto& [key, value] : {std::pair{"X", "520"}, {"Y", "100"}, {"W", "120"}, {"H", "220"}}) {
      ASSERT_TRUE(WritePrivateProfileString("MMCPL", key, value, kControlIni));
    }
  }

  void TearDown() override
  {
    // Every task has ended: nothing is left waiting for input that will never come.
    EXPECT_TRUE(plat::tasks::WaitForPrograms());
    for (HINSTANCE library : m_libraries) FreeLibrary(library);
    SessionTest::TearDown();
  }

  static void Start(const std::string& commandLine)
  {
    ASSERT_GE(WinExec(commandLine.c_str(), SW_SHOWNORMAL), 32u) << commandLine;
  }

  // Waits as an idle program does, in a message loop, while the tasks run and the person works, until the
  // playback has handed out its last step and no task has anything left to do.
  static void RunTasks()
  {
    testsupport::RunUntilIdle();
  }

  // The library as SETUP loads it: its file in the drive.
  HINSTANCE loadLibrary()
  {
    const HINSTANCE library = LoadLibrary(kLibraryFile);
    if (reinterpret_cast<uintptr_t>(library) >= 32) m_libraries.push_back(library);
    return library;
  }
  template <typename Fn>
  Fn entry(const char* name)
  {
    const HINSTANCE library = loadLibrary();
    if (reinterpret_cast<uintptr_t>(library) < 32) return nullptr;
    return reinterpret_cast<Fn>(GetProcAddress(library, name));
  }

  static void SetVidselect(const char* value)
  {
    ASSERT_TRUE(WritePrivateProfileString("Norvo", "vidselect", value, kSystemIni));
  }

  std::vector<HINSTANCE> m_libraries;
};

std::string Expand(std::string script)
{
  const std::string mark = "$DIALOG";
  for (auto at = script.find(mark); at != std::string::npos; at = script.find(mark, at)) {
    script.replace(at, mark.size(), std::string("\"") + kDialog + "\"");
  }
  return script;
}

// ---- The applet's answers ----------------------------------------------------------------------------------

TEST_F(ControlPanelTest, AppletAnswersEachMessageOfTheProtocol)
{
  const auto applet = entry<AppletFn>("CPLAPPLET");
  ASSERT_NE(applet, nullptr);
  struct Case {
    const char* name;
    UINT message;
    LPARAM value1;
    LONG answer;
  };
  constexpr Case kCases[] = {
      {"init", CPL_INIT, 0, 1},          {"getcount", CPL_GETCOUNT, 0, 1}, {"select", CPL_SELECT, 0, 0},
      {"exit", CPL_EXIT, 0, 0},          {"newinquire", CPL_NEWINQUIRE, 0, 0},
      {"unknown", 99, 0, 0},             {"stop with no run", CPL_STOP, 0, 0},
      {"open applet 1", CPL_DBLCLK, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applet(nullptr, c.message, c.value1, 0), c.answer);
  }
  // None of them started anything.
  EXPECT_EQ(plat::tasks::RunningProgramCount(), 0u);
  EXPECT_FALSE(plat::screen::FindWindow(kRunCaption).has_value());
}

TEST_F(ControlPanelTest, InquiryFillsTheFirstAppletOnlyFromTheLibrarysTexts)
{
  const auto applet = entry<AppletFn>("CPLAPPLET");
  ASSERT_NE(applet, nullptr);
  constexpr CPLINFO kUntouched{0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A5A5A};

  CPLINFO first = kUntouched;
  EXPECT_EQ(applet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&first)), 0);
  EXPECT_EQ(first.idIcon, 2);
  EXPECT_EQ(first.idName, 1061);
  EXPECT_EQ(first.idInfo, 1062);
  EXPECT_EQ(first.lData, 0);

  CPLINFO second = kUntouched;
  EXPECT_EQ(applet(nullptr, CPL_INQUIRE, 1, reinterpret_cast<LPARAM>(&second)), 0);
  EXPECT_EQ(second.idIcon, kUntouched.idIcon);
  EXPECT_EQ(second.idName, kUntouched.idName);
  EXPECT_EQ(second.idInfo, kUntouched.idInfo);
  EXPECT_EQ(second.lData, kUntouched.lData);

  // The ids name the library's own resources.
  const HINSTANCE library = loadLibrary();
  char text[64] = {};
  EXPECT_GT(LoadString(library, static_cast<UINT>(first.idName), text, sizeof text), 0);
  EXPECT_STREQ(text, "Video Select");
  EXPECT_GT(LoadString(library, static_cast<UINT>(first.idInfo), text, sizeof text), 0);
  EXPECT_STREQ(text, "Select a video driver");
  EXPECT_NE(LoadIcon(library, MAKEINTRESOURCE(static_cast<WORD>(first.idIcon))), nullptr);
}

TEST_F(ControlPanelTest, OpeningWhileTheUtilityHoldsTheLockWithoutARunAnswersOneAndStartsNothing)
{
  // The utility (caller id 0) holds the lock but has no run window: there is nothing to bring forward, and
  // the program is not started a second time.
  const auto lock = entry<LockFn>("LOCKVIDSELBUSY");
  const auto applet = entry<AppletFn>("CPLAPPLET");
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(applet, nullptr);
  ASSERT_EQ(lock(0, 1), 1);
  Witness witness;
  EXPECT_EQ(applet(nullptr, CPL_DBLCLK, 0, 0), 1);
  EXPECT_EQ(plat::tasks::RunningProgramCount(), 0u);
  EXPECT_TRUE(witness.boxes().empty());
  // The applet's probe took one hold and gave it back.
  EXPECT_EQ(lock(0, 0), 0);
  EXPECT_EQ(lock(9, 1), 1);
}

// ---- Opening the applet with each kind of vidselect setting ---------------------------------------------

struct SettingCase {
  const char* name;
  std::string value;         // empty: no key at all
  LONG answer;
  std::vector<Box> boxes;
  bool programStarted;
};
void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.name; }

const std::string kLongSetting = "C:\\NORVO\\" + std::string(290, 'A') + ".EXE";

const SettingCase kSettings[] = {
    {"NamesTheProgram", "C:\\NORVO\\NVXMODE.EXE", 1, {}, true},
    {"Missing", "", 0, {}, false},
    // "~" is the default read back for a missing key; one character is too short to be a command line.
    {"OneCharacter", "X", 0, {}, false},
    {"NamesAMissingFile", "C:\\NORVO\\NOSUCH.EXE", 0,
     {Stop(kLibraryFile, "Cannot execute this program: {C:\\NORVO\\NOSUCH.EXE}")}, false},
    {"NamesAMissingFileWithItsTail", "C:\\NORVO\\NOSUCH.EXE /m", 0,
     {Stop(kLibraryFile, "Cannot execute this program: {C:\\NORVO\\NOSUCH.EXE /m}")}, false},
};

class OpenWithSetting : public ControlPanelTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(OpenWithSetting, AnswersAndShowsWhatTheSettingCalls)
{
  const SettingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(SetVidselect(c.value.empty() ? nullptr : c.value.c_str()));
  const auto applet = entry<AppletFn>("CPLAPPLET");
  ASSERT_NE(applet, nullptr);

  Witness witness;
  plat::Playback play;
  if (!c.boxes.empty()) play.Script("key ENTER\n");
  if (c.programStarted) play.Script(Expand("expect window $DIALOG\nmenu \"Video Select\" Exit\n"));
  EXPECT_EQ(applet(nullptr, CPL_DBLCLK, 0, 0), c.answer);
  RunTasks();
  EXPECT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(witness.boxes(), c.boxes);
  EXPECT_EQ(witness.programStarts(), c.programStarted ? 1 : 0);
  EXPECT_EQ(witness.programClosed(), c.programStarted);
  // The applet's probe of the busy lock left it free.
  const auto lock = entry<LockFn>("LOCKVIDSELBUSY");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock(9, 1), 1);
}

INSTANTIATE_TEST_SUITE_P(Vidselect, OpenWithSetting, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase>& p) { return std::string(p.param.name); });

TEST_F(ControlPanelTest, OverlongSettingIsReadBoundedAndShownInItsBox)
{
  ASSERT_NO_FATAL_FAILURE(SetVidselect(kLongSetting.c_str()));
  const auto applet = entry<AppletFn>("CPLAPPLET");
  ASSERT_NE(applet, nullptr);
  Witness witness;
  plat::Playback play;
  play.Script("key ENTER\n");
  EXPECT_EQ(applet(nullptr, CPL_DBLCLK, 0, 0), 0);
  RunTasks();
  EXPECT_TRUE(play.Finished());
  ASSERT_EQ(witness.boxes().size(), 1u);
  const std::string& text = witness.boxes()[0].text;
  const std::string prefix = "Cannot execute this program: {C:\\NORVO\\AAAA";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(witness.programStarts(), 0);
}

// ---- Control Panel and the utility, two tasks ----------------------------------------------------------

TEST_F(ControlPanelTest, ControlPanelListsTheAppletWithItsInformation)
{
  Witness witness;
  plat::Playback play;
  std::vector<std::string> rows;
  std::string info;
  int selection = -2;
  play.Script("expect window \"Control Panel\"\n");
  play.Then([&] {
    const auto panel = plat::screen::FindWindow(kPanelCaption);
    ASSERT_TRUE(panel.has_value());
    const Applets applets = ShownApplets(*panel);
    rows = applets.names;
    selection = applets.focused;
    info = PanelInfo(*panel);
  });
  play.Script("key alt+F4\n");
  Start(kControlFile);
  RunTasks();

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(rows, std::vector<std::string>{"Video Select"});
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(info, "Select a video driver");
  EXPECT_TRUE(witness.boxes().empty());
  EXPECT_EQ(witness.programStarts(), 0);
  EXPECT_FALSE(plat::screen::FindWindow(kPanelCaption).has_value());
}

TEST_F(ControlPanelTest, DoubleClickWhileNothingRunsStartsTheUtilityWithItsCommandLine)
{
  // "/m" in the recorded command line makes the run an icon: the program got the whole line.
  ASSERT_NO_FATAL_FAILURE(SetVidselect("C:\\NORVO\\NVXMODE.EXE /m"));
  Witness witness;
  plat::Playback play;
  bool runIconic = false;
  int mainWindows = 0;
  std::size_t programs = 0;
  play.Script("dblclick \"Control Panel\" \"Video Select\"\n"
              "expect window \"Video Select\"\n");
  play.Then([&] {
    const auto run = plat::screen::FindWindow(kRunCaption);
    runIconic = run && run->iconic;
    mainWindows = CountWindows(kMainCaption);
    programs = plat::tasks::RunningProgramCount();
  });
  // Closing Control Panel closes the utility's run too.
  play.Script("click \"Control Panel\"\nkey alt+F4\n");
  Start(kControlFile);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_TRUE(runIconic);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_EQ(programs, 2u);   // Control Panel and the utility
  EXPECT_EQ(witness.programStarts(), 1);
  EXPECT_TRUE(witness.boxes().empty());
  EXPECT_EQ(witness.runCloses(), 1);
  EXPECT_EQ(witness.notices(), (std::vector<Notice>{{-10, false}, {0, true}}));
  EXPECT_TRUE(witness.programClosed());
  EXPECT_FALSE(plat::screen::FindWindow(kRunCaption).has_value());
}

TEST_F(ControlPanelTest, OpeningWhileTheUtilityRunsBringsItsRunForwardAndClosingEndsIt)
{
  Witness witness;
  plat::Playback play;
  int selectsAfterClick = -1;
  int selectsAfterEnter = -1;
  int mainWindows = 0;
  std::size_t programs = 0;
  play.Script(Expand("expect window $DIALOG\n"
                     "dblclick \"Control Panel\" \"Video Select\"\n"
                     "expect window $DIALOG\n"));
  play.Then([&] {
    selectsAfterClick = witness.selectCommands();
    mainWindows = CountWindows(kMainCaption);
    programs = plat::tasks::RunningProgramCount();
  });
  // Enter on the selected applet opens it as a double click does.
  play.Script("click \"Control Panel\"\nkey ENTER\n");
  play.Then([&] { selectsAfterEnter = witness.selectCommands(); });
  play.Script("click \"Control Panel\"\nkey alt+F4\n");
  Start(kProgramFile);
  Start(kControlFile);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  // The run posts itself the first command when it opens; each opening of the applet posted one more.
  EXPECT_EQ(selectsAfterClick, 2);
  EXPECT_EQ(selectsAfterEnter, 3);
  EXPECT_EQ(mainWindows, 1);
  EXPECT_EQ(programs, 2u);
  EXPECT_EQ(witness.programStarts(), 1);
  EXPECT_TRUE(witness.boxes().empty());
  // Control Panel's end asked the run to close; the program was told and ended.
  EXPECT_EQ(witness.runCloses(), 1);
  EXPECT_EQ(witness.notices(), (std::vector<Notice>{{-10, false}, {0, true}}));
  EXPECT_TRUE(witness.programClosed());
  EXPECT_FALSE(plat::screen::FindWindow(kMainCaption).has_value());
  // The program let go of the busy lock.
  const auto lock = entry<LockFn>("LOCKVIDSELBUSY");
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock(9, 1), 1);
}

TEST_F(ControlPanelTest, SetupHoldingTheLockGetsOneBoxAndNothingStarts)
{
  const auto lock = entry<LockFn>("LOCKVIDSELBUSY");
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(lock(9, 1), 1);
  Witness witness;
  plat::Playback play;
  play.Script("dblclick \"Control Panel\" \"Video Select\"\n"
              "expect messagebox \"You must not try to start this video select utility while SETUP is running.\"\n"
              "key ENTER\n"
              "key alt+F4\n");
  Start(kControlFile);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(witness.boxes(), (std::vector<Box>{Stop(kLibraryFile, kSetupRunning)}));
  EXPECT_EQ(witness.programStarts(), 0);
  EXPECT_EQ(witness.selectCommands(), 0);
  // SETUP's hold is untouched.
  EXPECT_EQ(lock(9, 1), 2);
}

TEST_F(ControlPanelTest, SettingNamingAMissingFileShowsItOverControlPanel)
{
  ASSERT_NO_FATAL_FAILURE(SetVidselect("C:\\NORVO\\GONE.EXE"));
  Witness witness;
  plat::Playback play;
  play.Script("dblclick \"Control Panel\" \"Video Select\"\n"
              "expect messagebox \"Cannot execute this program: {C:\\\\NORVO\\\\GONE.EXE}\"\n"
              "key ENTER\n"
              "key alt+F4\n");
  Start(kControlFile);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(witness.boxes(),
            (std::vector<Box>{Stop(kLibraryFile, "Cannot execute this program: {C:\\NORVO\\GONE.EXE}")}));
  EXPECT_EQ(witness.programStarts(), 0);
}

// ---- Control Panel's side of the protocol ---------------------------------------------------------------

TEST_F(ControlPanelTest, ControlPanelTalksToEachLibraryOfControlIniInTheProtocolsOrder)
{
  // Beside the utility's library: a recording library, a copy of it that refuses to start, a name of no file
  // and the recording library once more. Only libraries that start are listed, once each, in the order of
  // CONTROL.INI, each applet that has a name.
  fs::create_directories(root() / "CPL");
  fs::copy_file(NVX_RECORDER_FILE, hostPath("C:\\CPL\\RECORDER.DLL"));
  fs::copy_file(NVX_RECORDER_FILE, hostPath("C:\\CPL\\REFUSE.DLL"));
  ASSERT_TRUE(WritePrivateProfileString("MMCPL", "rec", "C:\\CPL\\RECORDER.DLL", kControlIni));
  ASSERT_TRUE(WritePrivateProfileString("MMCPL", "refuse", "C:\\CPL\\REFUSE.DLL", kControlIni));
  ASSERT_TRUE(WritePrivateProfileString("MMCPL", "none", "C:\\CPL\\MISSING.DLL", kControlIni));
  ASSERT_TRUE(WritePrivateProfileString("MMCPL", "again", "c:\\cpl\\recorder.dll", kControlIni));
  // Held by the test too, so that their records outlive Control Panel's use of them.
  const HINSTANCE recorder = LoadLibrary("C:\\CPL\\RECORDER.DLL");
  const HINSTANCE refuser = LoadLibrary("C:\\CPL\\REFUSE.DLL");
  ASSERT_GE(reinterpret_cast<uintptr_t>(recorder), 32u);
  ASSERT_GE(reinterpret_cast<uintptr_t>(refuser), 32u);
  m_libraries.push_back(recorder);
  m_libraries.push_back(refuser);
  using LogFn = const char* (*)();
  const auto recorderLog = reinterpret_cast<LogFn>(GetProcAddress(recorder, "CplRecorderLog"));
  const auto refuserLog = reinterpret_cast<LogFn>(GetProcAddress(refuser, "CplRecorderLog"));
  ASSERT_NE(recorderLog, nullptr);
  ASSERT_NE(refuserLog, nullptr);

  Witness witness;
  plat::Playback play;
  std::vector<std::string> rows;
  std::string firstInfo;
  std::string secondInfo;
  std::string logWhenOpen;
  const auto info = [] {
    const auto panel = plat::screen::FindWindow(kPanelCaption);
    if (!panel) return std::string("(no panel)");
    return PanelInfo(*panel);
  };
  play.Script("expect window \"Control Panel\"\n");
  play.Then([&] {
    if (const auto panel = plat::screen::FindWindow(kPanelCaption)) {
      rows = ShownApplets(*panel).names;
    }
    firstInfo = info();
    logWhenOpen = recorderLog();
  });
  play.Script("click \"Control Panel\" \"First Recorder\"\n");
  play.Then([&] { secondInfo = info(); });
  play.Script("dblclick \"Control Panel\" \"First Recorder\"\n"
              "key alt+F4\n");
  Start(kControlFile);
  RunTasks();
  ASSERT_TRUE(plat::tasks::WaitForPrograms());

  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(rows, (std::vector<std::string>{"Video Select", "First Recorder", "Second Recorder"}));
  EXPECT_EQ(firstInfo, "Select a video driver");
  EXPECT_EQ(secondInfo, "Records the first applet");
  // Opening: start, count, one inquiry per applet. The first row (the utility's) is selected at the start.
  EXPECT_EQ(logWhenOpen, "init count inquire 0 inquire 1 inquire 2");
  // Selections and the double click carry the applet's number and lData; closing stops every applet,
  // the nameless one too, then ends the library.
  EXPECT_EQ(std::string(recorderLog()),
            "init count inquire 0 inquire 1 inquire 2 select 0 100 dblclk 0 100 stop 0 100 stop 1 101 stop 2 102 exit");
  // A library that refuses to start hears nothing more.
  EXPECT_EQ(std::string(refuserLog()), "init");
  EXPECT_EQ(witness.programStarts(), 0);
}

}  // namespace
