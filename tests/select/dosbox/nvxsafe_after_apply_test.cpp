// The way back from DOS after a whole run: the utility, run under `win` on a copy of the demo drive set up
// as scripts/run-demo sets it up, applies 1024x768 256 colours and restarts Windows in it; the real
// NVXSAFE.EXE, run in DOSBox on the same drive, then puts the demo's configuration back byte for byte, and
// `win` started again boots in 640x480, 16 colours. The boot shell records the screen of every boot as
// GetSystemMetrics and GetDeviceCaps report it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "dosbox_runner.h"
#include "select/lastgood_fixture.h"
#include "select/win_run.h"
#include "support/session_fixture.h"

namespace fs = std::filesystem;

namespace {

using nvx::dos::testing_support::DosboxRun;

constexpr int kRow1024 = 6;   // NVR-24 1024x768 256 colors (Large fonts), whose work section is nvxlarge
constexpr char kMode1024[] = "NVR-24 1024x768 256 colors (Large fonts)";
constexpr char kDialog[] = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
// The demo's large-fonts work section touches only win.ini and system.ini; the copy's adds a key to a work
// INI file that exists (VDDNVX.INI) and one to a work INI file that the apply creates (NVXFONT.INI).
constexpr char kWorkLines[] = "nvx, 3, vddnvx.ini, Display, \"\", \"mode=large\"\r\n"
                              "nvx, 4, nvxfont.ini, Fonts, \"\", \"dpi=120\"\r\n";
constexpr char kWorkIni[] = "[Display]\r\nmode=vga\r\n";
// The configuration files the apply writes and the restore puts back, relative to the drive.
constexpr const char* kConfiguration[] = {"WINDOWS/SYSTEM.INI", "WINDOWS/WIN.INI", "WINDOWS/VDDNVX.INI",
                                          "WINDOWS/WIN.COM"};
constexpr char kCreated[] = "WINDOWS/NVXFONT.INI";

class NvxsafeAfterApply : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_dosbox = nvx::dos::testing_support::findDosbox();
    if (!m_dosbox) GTEST_SKIP() << "DOSBox is not installed";
  }

  // A fresh copy of the demo drive with NVXMODE.EXE, NVXMODED.DLL, NVXTEST.EXE and NVXSAFE.EXE in C:\NORVO,
  // the boot shell in C:\NVX and the two work lines in the large-fonts work section.
  void install()
  {
    wintest::InstallUtility(drive());
    fs::copy_file(NVXTEST_IMAGE, drive() / "NORVO" / "NVXTEST.EXE");
    fs::copy_file(NVXSAFE_IMAGE, drive() / "NORVO" / "NVXSAFE.EXE");
    fs::create_directories(drive() / "NVX");
    fs::copy_file(NVX_BOOT_SHELL, drive() / "NVX" / "BOOTSH.EXE");
    const fs::path inf = drive() / "WINDOWS" / "SYSTEM" / "OEM0.INF";
    std::string text = applytest::ReadBytes(inf);
    const std::string header = "[nvxlarge]\r\n";
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + header.size(), kWorkLines);
    std::ofstream(inf, std::ios::binary) << text;
    std::ofstream(drive() / "WINDOWS" / "VDDNVX.INI", std::ios::binary) << kWorkIni;
  }

  // Starts `win` headless on the drive with the boot shell, which starts `program` (when given); `steps`
  // are played into the first boot.
  wintest::WinRun boot(const std::string& steps, const std::string& program)
  {
    std::vector<std::string> args{"--headless", "--drive", "C=" + drive().string()};
    if (!steps.empty()) {
      const fs::path script = m_work.root() / "play.txt";
      std::ofstream(script) << steps;
      args.insert(args.end(), {"--script", script.string()});
    }
    args.push_back("C:\\NVX\\BOOTSH.EXE");
    if (!program.empty()) args.push_back(program);
    return wintest::RunWin(args, 0, errors());
  }

  std::map<std::string, std::string> configuration() const
  {
    std::map<std::string, std::string> files;
    for (const char* name : kConfiguration) files[name] = applytest::ReadBytes(drive() / name);
    return files;
  }

  std::string systemIniValue(const std::string& section, const std::string& key) const
  {
    return wintest::ProfileValue(applytest::ReadBytes(drive() / "WINDOWS" / "SYSTEM.INI"), section, key);
  }

  fs::path drive() const { return m_work.root() / "C"; }
  fs::path errors() const { return m_work.root() / "errors.txt"; }
  std::string errorText() const { return applytest::ReadBytes(errors()); }

  std::optional<fs::path> m_dosbox;
  testsupport::TempDrive m_work;   // the drive, the scripts and win's error output
};

TEST_F(NvxsafeAfterApply, RestorePutsTheDemoConfigurationBackAndWindowsBootsIn640x480x16)
{
  install();
  std::map<std::string, std::string> original = configuration();
  for (const char* name : {"WINDOWS/SYSTEM.INI", "WINDOWS/WIN.INI", "WINDOWS/WIN.COM"})
    ASSERT_EQ(original.at(name), applytest::ReadBytes(fs::path(NVX_DEMO_DRIVE) / name)) << name;
  ASSERT_EQ(original.at("WINDOWS/VDDNVX.INI"), kWorkIni);
  ASSERT_FALSE(fs::exists(drive() / kCreated));

  // The whole run: 1024x768 chosen, the preview declined (Confirm), and Yes to the restart; Windows boots
  // again in the new mode and the boot shell starts the utility again.
  const std::string dialog = "\"" + std::string(kDialog) + "\"";
  const wintest::WinRun apply = boot("expect window \"Video Select\"\n"
                                     "click " + dialog + " #106 row " + std::to_string(kRow1024) + "\n"
                                     "click " + dialog + " OK\n"
                                     "expect window \"Preview or Confirm your choice\"\n"
                                     "alt C\n"
                                     "expect window \"Set Video Mode\"\n"
                                     "key Y\n",
                                     "C:\\NORVO\\NVXMODE.EXE");
  ASSERT_EQ(apply.status, 0) << errorText();
  ASSERT_EQ(applytest::ReadBytes(drive() / "BOOTS.TXT"), "640 480 1 4 96\n1024 768 8 1 120\nrun window\n");
  ASSERT_EQ(systemIniValue("boot.description", "display.drv"), kMode1024);
  ASSERT_EQ(systemIniValue("boot", "display.drv"), "NVX8.DRV");
  const auto applied = configuration();
  for (const char* name : kConfiguration) ASSERT_NE(applied.at(name), original.at(name)) << name;
  ASSERT_TRUE(fs::exists(drive() / kCreated));
  lastgoodtest::ReadSet set = lastgoodtest::ReadSavedSet(drive() / "NORVO" / "LASTGOOD");
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "applied");
  EXPECT_EQ(set.key("MODE"), lastgoodtest::kMode640x16);
  EXPECT_EQ(set.key("APPLYING"), kMode1024);

  // At the DOS prompt.
  const DosboxRun r = nvx::dos::testing_support::runCommandInDosbox(*m_dosbox, drive(), "C:\\NORVO\\NVXSAFE /R");
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timedOut) << r.log;
  EXPECT_EQ(r.errorLevel, 0) << r.output << r.log;
  EXPECT_EQ(r.output,
            "Restored C:\\WINDOWS\\SYSTEM.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.COM\r\n"
            "Restored C:\\WINDOWS\\VDDNVX.INI\r\n"
            "Removed  C:\\WINDOWS\\NVXFONT.INI\r\n"
            "The last good configuration (NVR-24 640x480 16 colors (Small fonts)) is back in place. Type WIN to "
            "start Windows.\r\n");
  const auto restored = configuration();
  for (const char* name : kConfiguration) EXPECT_EQ(restored.at(name), original.at(name)) << name;
  EXPECT_FALSE(fs::exists(drive() / kCreated));
  EXPECT_FALSE(fs::exists(drive() / "WINDOWS" / "NVXSAFE.$$$"));
  set = lastgoodtest::ReadSavedSet(drive() / "NORVO" / "LASTGOOD");
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "restored");

  // Windows again: the boot reads the restored system.ini, and the utility offers the demo's mode as the
  // one in place.
  fs::remove(drive() / "BOOTS.TXT");
  const wintest::WinRun again = boot("expect window \"Video Select\"\n"
                                     "expect selection " + dialog + " #106 0\n"
                                     "click " + dialog + " Cancel\n"
                                     "expect messagebox \"The video mode will not be changed.\"\n"
                                     "key ENTER\n",
                                     "C:\\NORVO\\NVXMODE.EXE");
  EXPECT_EQ(again.status, 0) << errorText();
  EXPECT_EQ(applytest::ReadBytes(drive() / "BOOTS.TXT"), "640 480 1 4 96\n");
  EXPECT_EQ(configuration(), original);
}

}  // namespace
