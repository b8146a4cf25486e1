// Power cuts and the last good configuration: the whole program runs under `win` on a copy of the demo drive
// with the utility in C:\NORVO, ended by the platform's kill point at a chosen file change. An apply cut after
// some of its writes is reported at the next start, and Yes (a key on the message box) puts system.ini,
// win.ini, the work INI file and win.com back byte for byte; choosing the same mode then writes every file.
// A cut at any file change while the set is being written leaves one whole set: the previous one, or the new.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "select/lastgood_fixture.h"
#include "select/win_run.h"
#include "support/session_fixture.h"

namespace fs = std::filesystem;

namespace {

using wintest::kKilledStatus;
using wintest::ProfileValue;
using wintest::WinRun;

constexpr int kRow1024 = 6;   // NVR-24 1024x768 256 colors (Large fonts), whose work section is nvxlarge
constexpr int kRow640x256 = 1;
constexpr char kMode1024[] = "NVR-24 1024x768 256 colors (Large fonts)";
constexpr char kSetDir[] = "NORVO/LASTGOOD";
// The configuration files an apply of the large-fonts modes writes, relative to the drive.
constexpr const char* kConfiguration[] = {"WINDOWS/SYSTEM.INI", "WINDOWS/WIN.INI", "WINDOWS/VDDNVX.INI",
                                          "WINDOWS/WIN.COM"};

class LastGoodKillTest : public ::testing::Test {
protected:
  // A fresh copy of the demo drive with the utility in C:\NORVO; the large-fonts modes also set a key in
  // VDDNVX.INI, a work INI file that exists.
  static void Install(const fs::path& drive)
  {
    wintest::InstallUtility(drive);
    const fs::path inf = drive / "WINDOWS" / "SYSTEM" / "OEM0.INF";
    std::string text = applytest::ReadBytes(inf);
    const std::string header = "[nvxlarge]\r\n";
    text.insert(text.find(header) + header.size(), "nvx, 3, vddnvx.ini, Display, \"\", \"mode=large\"\r\n");
    std::ofstream(inf, std::ios::binary) << text;
    std::ofstream(drive / "WINDOWS" / "VDDNVX.INI", std::ios::binary) << "[Display]\r\nmode=vga\r\n";
  }

  static std::string CurrentMode(const fs::path& drive)
  {
    return ProfileValue(applytest::ReadBytes(drive / "WINDOWS" / "SYSTEM.INI"), "boot.description", "display.drv");
  }

  // Runs the utility on `drive` with the script's steps; `killAt` ends it at that file change.
  WinRun Run(const fs::path& drive, const std::string& steps, unsigned killAt)
  {
    const fs::path script = m_work.root() / "play.txt";
    std::ofstream(script) << steps;
    return wintest::RunUtility(drive, script, killAt, errors());
  }

  // Chooses `row`, confirms it without a preview and declines the restart.
  WinRun Apply(const fs::path& drive, int row, unsigned killAt)
  {
    const std::string dialog = "\"Change Video Mode from: " + CurrentMode(drive) + "\"";
    return Run(drive,
               "expect window \"Video Select\"\nclick " + dialog + " #106 row " + std::to_string(row) + "\nclick " +
                   dialog + " OK\nexpect window \"Preview or Confirm your choice\"\nalt C\n" +
                   "expect window \"Set Video Mode\"\nkey N\n",
               killAt);
  }

  static std::map<std::string, std::string> Configuration(const fs::path& drive)
  {
    std::map<std::string, std::string> files;
    for (const char* name : kConfiguration) files[name] = applytest::ReadBytes(drive / name);
    return files;
  }

  fs::path errors() const { return m_work.root() / "errors.txt"; }
  std::string errorText() const { return applytest::ReadBytes(errors()); }

  testsupport::TempDrive m_work;   // the drives, scripts and win's error output
};

TEST_F(LastGoodKillTest, ApplyCutAfterSomeWritesIsReportedAndPutBackOnYes)
{
  const fs::path drive = m_work.root() / "C";
  Install(drive);
  const auto original = Configuration(drive);
  ASSERT_EQ(Apply(drive, kRow1024, 0).status, 0) << errorText();
  const auto applied = Configuration(drive);
  for (const char* name : kConfiguration) ASSERT_NE(applied.at(name), original.at(name)) << name;

  // The first cut after the mode's driver and description reached system.ini: the mode looks current,
  // while win.com is still the old one.
  unsigned n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 400u) << "no cut leaves the mode looking current";
    Install(drive);
    ASSERT_EQ(Apply(drive, kRow1024, n).status, kKilledStatus) << errorText();
    if (CurrentMode(drive) == kMode1024) break;
  }
  SCOPED_TRACE("cut at file change " + std::to_string(n));
  EXPECT_EQ(Configuration(drive).at("WINDOWS/WIN.COM"), original.at("WINDOWS/WIN.COM"));
  lastgoodtest::ReadSet set = lastgoodtest::ReadSavedSet(drive / kSetDir);
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "applying");
  EXPECT_EQ(set.key("APPLYING"), kMode1024);

  // The next start says that the last change was interrupted; Yes puts the set back, and the mode list
  // then shows the restored mode, preselected.
  const std::string restoredDialog = "\"Change Video Mode from: " + std::string(lastgoodtest::kMode640x16) + "\"";
  const WinRun restore =
      Run(drive,
          "expect messagebox \"The last change of the video mode (to " + std::string(kMode1024) +
              ") was interrupted, so Windows may not start properly. Put the last good configuration back?\"\n"
              "key Y\n"
              "expect selection " + restoredDialog + " #106 0\n"
              "click " + restoredDialog + " Cancel\n"
              "expect messagebox \"The video mode will not be changed.\"\n"
              "key ENTER\n",
          0);
  ASSERT_EQ(restore.status, 0) << errorText();
  const auto restored = Configuration(drive);
  for (const char* name : kConfiguration) EXPECT_EQ(restored.at(name), original.at(name)) << name;
  EXPECT_FALSE(fs::exists(drive / "WINDOWS" / "NVXSAFE.$$$"));
  set = lastgoodtest::ReadSavedSet(drive / kSetDir);
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "restored");

  // Choosing the interrupted mode again writes every file as an uninterrupted apply does.
  ASSERT_EQ(Apply(drive, kRow1024, 0).status, 0) << errorText();
  EXPECT_EQ(Configuration(drive), applied);
  set = lastgoodtest::ReadSavedSet(drive / kSetDir);
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "applied");
}

TEST_F(LastGoodKillTest, CutWhileTheSetIsWrittenLeavesOneWholeSet)
{
  // A drive with the set of an earlier run in slot A.
  const fs::path base = m_work.root() / "base";
  Install(base);
  ASSERT_EQ(Apply(base, kRow640x256, 0).status, 0) << errorText();
  const lastgoodtest::ReadSet earlier = lastgoodtest::ReadSavedSet(base / kSetDir);
  ASSERT_TRUE(earlier.whole) << earlier.problem;
  ASSERT_EQ(earlier.key("SLOT"), "A");
  const std::string earlierManifest = applytest::ReadBytes(base / kSetDir / "SET.INI");
  const auto before = Configuration(base);

  const fs::path drive = m_work.root() / "C";
  unsigned cuts = 0;
  unsigned switched = 0;
  for (unsigned n = 1;; ++n) {
    SCOPED_TRACE("cut at file change " + std::to_string(n));
    ASSERT_LT(n, 400u);
    fs::remove_all(drive);
    fs::copy(base, drive, fs::copy_options::recursive);
    ASSERT_EQ(Apply(drive, kRow1024, n).status, kKilledStatus) << errorText();
    const lastgoodtest::ReadSet set = lastgoodtest::ReadSavedSet(drive / kSetDir);
    ASSERT_TRUE(set.whole) << set.problem;
    if (set.key("SLOT") == "A") {
      // Cut before the switch: the earlier set, untouched and in effect.
      EXPECT_EQ(applytest::ReadBytes(drive / kSetDir / "SET.INI"), earlierManifest);
      ASSERT_EQ(set.files.size(), earlier.files.size());
      for (size_t i = 0; i < set.files.size(); ++i) EXPECT_EQ(set.files[i].saved, earlier.files[i].saved);
    } else {
      // Cut after it: the new set, of the files as the earlier run left them.
      ++switched;
      EXPECT_EQ(set.key("MODE"), lastgoodtest::kMode640x256);
      for (const auto& file : set.files) {
        std::string relative = file.path.substr(3);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        EXPECT_EQ(file.saved, before.at(relative)) << file.path;
      }
    }
    // From here on the cuts fall into the apply's own writes (the crash sweep's ground).
    if (set.key("STATE") == "applying") break;
    ++cuts;
  }
  // The copies of four files and the manifest were cut, and cuts came after the switch too.
  EXPECT_GE(cuts, 6u);
  EXPECT_GE(switched, 1u);
}

}  // namespace
