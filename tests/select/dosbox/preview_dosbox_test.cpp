// The preview for real: a whole selection run on a copy of the demo drive, the real NVXTEST.EXE in the DOS
// box (DOSBox, headless) with the platform's emulated board answering its refresh-rate call. Each preview
// takes nvxtest's real 12 seconds, so these tests have a binary and a label of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <plat/dosbox.h>
#include <plat/playback.h>
#include <plat/screen.h>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/box_watcher.h"
#include "support/select_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDialog = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
constexpr const char* kPreview = "Preview or Confirm your choice";
constexpr const char* kRow640x256 = "NVR-24\t640x480\t256 colors\t(Small fonts)";
constexpr const char* kPreviewed = "\r\nHaving previewed this mode, do you want to confirm it?";
constexpr const char* kBiosRefused = "The Video BIOS ROM does not support this mode, so it will not be used.";

bool DosBoxInstalled() { return ::access("/usr/bin/dosbox", X_OK) == 0; }

// Every file of a drive with its bytes.
std::map<std::string, std::string> DriveFiles(const fs::path& root)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes(static_cast<std::size_t>(entry.file_size()), '\0');
    if (FILE* f = fopen(entry.path().c_str(), "rb")) {
      bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
      fclose(f);
    }
    files[entry.path().lexically_relative(root).string()] = bytes;
  }
  return files;
}

// The same files with system.ini's DisplayIndex, which every confirmation records, and the last good
// configuration that the confirmation keeps in NORVO/LASTGOOD before its first write, left out.
std::map<std::string, std::string> WithoutDisplayIndex(std::map<std::string, std::string> files)
{
  std::string& system = files["WINDOWS/SYSTEM.INI"];
  const auto at = system.find("DisplayIndex=");
  if (at != std::string::npos) system.erase(at, system.find('\r', at) - at);
  std::erase_if(files, [](const auto& file) { return file.first.starts_with("NORVO/LASTGOOD/"); });
  return files;
}

// The state the last good configuration's manifest records, or "" when there is none.
std::string SavedSetState(const std::map<std::string, std::string>& files)
{
  const auto manifest = files.find("NORVO/LASTGOOD/SET.INI");
  if (manifest == files.end()) return "";
  const auto at = manifest->second.find("State=");
  if (at == std::string::npos) return "";
  return manifest->second.substr(at + 6, manifest->second.find('\r', at) - at - 6);
}

class PreviewInDosBox : public selecttest::SelectTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override { settings.board = m_board; }

  void SetUp() override
  {
    if (!DosBoxInstalled()) GTEST_SKIP() << "DOSBox is not installed";
    SelectTest::SetUp();
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(NVXTEST_IMAGE, root() / "NORVO" / "NVXTEST.EXE", fs::copy_options::overwrite_existing);
    fs::copy_file(NVXSAFE_IMAGE, root() / "NORVO" / "NVXSAFE.EXE", fs::copy_options::overwrite_existing);
    g_catalogueLoaded = 0;
    plat::ForgetFinishedDosBoxes();
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    if (IsSkipped()) return;
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    g_catalogueLoaded = 0;
    m_owner.reset();
    SelectTest::TearDown();
  }

  void open()
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, 0, 0, "");
    m_runWindow = m_run->m_hWnd;
  }

  void runToResult()
  {
    selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  }

  // The person's steps up to the preview: row 2 (640x480, 256 colours), the rate list shown with its
  // recorded 72 Hz, OK, PREVIEW. The step after PREVIEW waits until the DOS box has ended.
  static std::string ToThePreview()
  {
    return std::string("expect window \"") + kDialog + "\"\nkey DOWN\nclick \"" + kDialog + "\" #166\n" +
           "expect selection \"" + kDialog + "\" #107 1\nclick \"" + kDialog + "\" OK\n" + "expect window \"" +
           kPreview + "\"\nalt P\n";
  }

  std::string profile(const char* section, const char* key) const
  {
    char value[256] = {};
    GetPrivateProfileString(section, key, "<missing>", value, sizeof value, "C:\\WINDOWS\\SYSTEM.INI");
    return value;
  }

  // The one DOS box of the test: nvxtest's report.
  plat::DosBoxReport nvxtestRun() const
  {
    EXPECT_TRUE(plat::WaitForDosBoxes(std::chrono::seconds(30)));
    const auto runs = plat::FinishedDosBoxes();
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? plat::DosBoxReport{} : runs.front();
  }

  plat::RefreshBoard m_board;
  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

bool Logged(const std::vector<std::string>& log, const std::string& line)
{
  return std::find(log.begin(), log.end(), line) != log.end();
}

std::string Joined(const std::vector<std::string>& log)
{
  std::string all;
  for (const auto& line : log) all += line + "\n";
  return all;
}

// Yes after the preview keeps the mode: nvxtest asked the board for class 1, rate index 1 (72 Hz) and
// set VESA mode 101h, and the run wrote the mode.
TEST_F(PreviewInDosBox, PreviewedModeAtItsRateIsKeptWithYes)
{
  open();
  testsupport::BoxWatcher boxes(testsupport::kLookOnly);
  plat::Playback play;
  play.Script(ToThePreview() + "key Y\n");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();

  const plat::DosBoxReport run = nvxtestRun();
  EXPECT_EQ(run.program, "C:\\NORVO\\NVXTEST.EXE");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(Logged(run.boardLog, "RATE BH=01 CX=0001 AL=12")) << Joined(run.boardLog);
  EXPECT_TRUE(Logged(run.boardLog, "MODE AX=4F02 BX=0101")) << Joined(run.boardLog);

  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes().front(),
            (testsupport::ShownBox{"Please confirm your choice:",
                                   std::string(kRow640x256) + "\r\n at Refresh Rate: 72 Hz." + kPreviewed,
                                   {"Yes", "No"}}))
      << testsupport::Describe(boxes.boxes());
  ASSERT_FALSE(m_owner->notices().empty());
  EXPECT_EQ(m_owner->notices().back(), (selecttest::Notice{WM_COMMAND, 159, 1, true}));
  EXPECT_EQ(profile("boot", "display.drv"), "NVX8.DRV");
  EXPECT_EQ(profile("Norvo", "refresh640"), "72");
  EXPECT_FALSE(fileExists("C:\\@_@SETUP.TMY"));
  EXPECT_FALSE(fileExists("C:\\@_@SETUP.TMN"));
}

// No after the preview writes nothing but the row put to confirmation; the mode list stays.
TEST_F(PreviewInDosBox, PreviewedModeIsNotKeptWithNo)
{
  const auto before = DriveFiles(root());
  open();
  plat::Playback play;
  play.Script(ToThePreview() + "key N\n");
  play.Then([this] {
    const plat::DosBoxReport run = nvxtestRun();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Logged(run.boardLog, "MODE AX=4F02 BX=0101")) << Joined(run.boardLog);
    EXPECT_EQ(profile("Norvo", "DisplayIndex"), "2");
    EXPECT_EQ(profile("boot", "display.drv"), "NVX4.DRV");
    EXPECT_EQ(profile("Norvo", "refresh640"), "72");
    EXPECT_TRUE(plat::screen::FindWindow(kDialog).has_value());
  });
  play.Script(std::string("expect window \"") + kDialog + "\"\nkey ESC\n");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();

  WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_EQ(profile("Norvo", "DisplayIndex"), "2");
  const auto after = DriveFiles(root());
  EXPECT_TRUE(WithoutDisplayIndex(after) == WithoutDisplayIndex(before)) << "a file of the drive changed";
  // The configuration was kept before the confirmation's first write, and no apply began.
  EXPECT_EQ(SavedSetState(after), "saved");
}

// A board that does not support 72 Hz at 640 pixels: nvxtest reports 1007, the person is told that the
// BIOS cannot show the mode, and nothing is written.
class PreviewOnABoardWithoutTheRate : public PreviewInDosBox {
protected:
  void SetUp() override
  {
    m_board.classes[1] = static_cast<uint8_t>(m_board.classes[1] & ~(1u << 1));
    PreviewInDosBox::SetUp();
  }
};

TEST_F(PreviewOnABoardWithoutTheRate, RefusedRateGives1065AndWritesNothing)
{
  open();
  testsupport::BoxWatcher boxes(testsupport::kLookOnly);
  plat::Playback play;
  play.Script(ToThePreview() + "expect messagebox \"" + kBiosRefused + "\"\nkey ENTER\n");
  play.Then([this] {
    const plat::DosBoxReport run = nvxtestRun();
    EXPECT_EQ(run.exitCode, 1007 & 0xFF);
    EXPECT_TRUE(Logged(run.boardLog, "RATE BH=01 CX=0001 AL=00")) << Joined(run.boardLog);
    EXPECT_FALSE(std::any_of(run.boardLog.begin(), run.boardLog.end(),
                             [](const std::string& line) { return line.starts_with("MODE AX=4F02"); }))
        << Joined(run.boardLog);
    EXPECT_FALSE(fileExists("C:\\@_@SETUP.TMY"));
    EXPECT_FALSE(fileExists("C:\\@_@SETUP.TMN"));
    EXPECT_EQ(profile("boot", "display.drv"), "NVX4.DRV");
  });
  play.Script(std::string("expect window \"") + kDialog + "\"\nkey ESC\n");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(profile("Norvo", "refresh640"), "72");
  EXPECT_EQ(profile("boot", "display.drv"), "NVX4.DRV");
}

// A [TRYDISPLAYS] value is never a command: whatever it holds reaches nvxtest as its command tail and
// nothing else runs. nvxtest refuses the class "B" (1004) at once, so each case is short.
TEST_F(PreviewInDosBox, AValueWithCommandCharactersOnlyReachesNvxtest)
{
  const std::string texts[] = {
      ">C:\\WINDOWS\\WIN.INI", "<C:\\WINDOWS\\SYSTEM.INI", "|DEL C:\\WINDOWS\\WIN.INI", "&DEL C:\\WINDOWS\\WIN.INI",
      "%COMSPEC% /C DEL C:\\WINDOWS\\WIN.INI", "\" >C:\\OUT.TXT \"",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string value = "B 4F 02 01 01 1F " + text;
    WritePrivateProfileString("TRYDISPLAYS", "640_8", value.c_str(), "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
    WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
    // Row 1 preselected again, so that Down chooses row 2 in every case.
    WritePrivateProfileString("Norvo", "DisplayIndex", "1", "C:\\WINDOWS\\SYSTEM.INI");
    const auto before = WithoutDisplayIndex(DriveFiles(root()));
    plat::ForgetFinishedDosBoxes();
    m_owner = std::make_unique<selecttest::RecordingOwner>();
    open();

    testsupport::BoxWatcher boxes(testsupport::kLookOnly);
    plat::Playback play;
    play.Script(std::string("expect window \"") + kDialog + "\"\nkey DOWN\nkey ENTER\nexpect window \"" + kPreview +
                "\"\nalt P\nkey ENTER\nexpect window \"" + kDialog + "\"\nkey ESC\n");
    runToResult();
    EXPECT_TRUE(play.Finished()) << play.LastStep();
    ASSERT_FALSE(m_owner->notices().empty());
    EXPECT_EQ(m_owner->notices().back(), (selecttest::Notice{WM_COMMAND, 159, 1040, true}));

    const plat::DosBoxReport run = nvxtestRun();
    EXPECT_EQ(run.program, "C:\\NORVO\\NVXTEST.EXE");
    EXPECT_EQ(run.tail, " C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  -1 " + value + "  ");
    EXPECT_EQ(run.exitCode, 1004 & 0xFF);
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_NE(boxes.boxes().front().text.find("is not in the correct format"), std::string::npos)
        << testsupport::Describe(boxes.boxes());
    WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\WINDOWS\\SYSTEM.INI");
    EXPECT_TRUE(WithoutDisplayIndex(DriveFiles(root())) == before) << "a file of the drive changed";
    m_run = nullptr;
  }
}

}  // namespace
