// The real NVXSAFE.EXE in DOSBox on a copy of the demo drive: the demo's files as the saved set, the files
// of another mode in place.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dosbox_runner.h"
#include "saved_set.h"
#include "support/temp_drive.h"

namespace nvx::dos::testing_support {
namespace {

namespace fs = std::filesystem;

// The four files the saved set holds. Each is kept as it stood on the demo drive.
constexpr const char* kSystem = "C:\\WINDOWS\\SYSTEM.INI";
constexpr const char* kWin = "C:\\WINDOWS\\WIN.INI";
constexpr const char* kWork = "C:\\WINDOWS\\NVXWORK.INI";   // a work section's INI file
constexpr const char* kWinCom = "C:\\WINDOWS\\WIN.COM";
constexpr const char* kNew = "C:\\WINDOWS\\NVXNEW.INI";     // written by the change; not there before

// Builds a drive whose saved set holds the demo's own files in the "applying" state. It then
// replaces the live files with those of another mode, as an interrupted change would leave them.
class NvxsafeInDosbox : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dosbox = findDosbox();
    // The skip comes before any copying, so a machine without DOSBox touches no files.
    if (!m_dosbox) GTEST_SKIP() << "DOSBox is not installed";
    fs::copy(NVX_DEMO_DRIVE, root(), fs::copy_options::recursive);
    fs::copy_file(NVXSAFE_IMAGE, root() / "NORVO" / "NVXSAFE.EXE");
    // The work INI is written before the originals are read, so it joins the saved set like the
    // demo's own files.
    WriteHostFile(HostFile(root(), kWork), "[nvxsmall]\r\nsmallfonts=1\r\n");
    for (const char* path : {kSystem, kWin, kWork, kWinCom}) {
      // Each original is kept twice: in m_original as the bytes a restore must bring back, and in
      // the set as the saved copy.
      m_original[path] = *ReadHostFile(HostFile(root(), path));
      m_set.files.push_back({path, m_original[path]});
    }
    // No bytes means the file did not exist when the set was saved, so a restore must remove it.
    m_set.files.push_back({kNew, std::nullopt});
    m_set.state = "applying";
    // The set is written before change() runs. change() starts from m_original, not from the
    // drive, so each file ends up with exactly one edit.
    WriteSavedSet(root(), m_set);
    // The files of 1024x768 in 256 colours, as the interrupted change left them.
    change(kSystem, "display.drv=NVX4.DRV", "display.drv=NVX8.DRV");
    change(kWin, "IconTitleSize=8", "IconTitleSize=10");
    change(kWork, "smallfonts=1", "largefonts=1");
    std::string winCom = m_original[kWinCom];
    // WIN.COM is cut to its first 320 bytes and given a marker, so both its size and its bytes
    // differ from the saved copy.
    WriteHostFile(HostFile(root(), kWinCom), winCom.substr(0, 320) + "NVXLGO8 logo pieces");
    WriteHostFile(HostFile(root(), kNew), "[nvxlarge]\r\n");
  }

  const fs::path& root() const { return m_drive.root(); }

  // Replaces the first occurrence of from with to in the original bytes and writes the result. The
  // ASSERT_NE leaves only this helper, so SetUp carries on after a failed find.
  void change(const char* path, std::string_view from, std::string_view to) {
    std::string bytes = m_original[path];
    size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << path;
    bytes.replace(at, from.size(), to);
    WriteHostFile(HostFile(root(), path), bytes);
  }

  // Failures are reported with EXPECT rather than ASSERT, so the run is still returned and its log
  // can be printed by the caller's own checks.
  DosboxRun run(std::string_view command) {
    DosboxRun r = runCommandInDosbox(*m_dosbox, root(), command);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut) << r.log;
    EXPECT_TRUE(r.errorLevel.has_value()) << "no return code came back\n" << r.log;
    return r;
  }

  std::optional<fs::path> m_dosbox;
  // The drive starts empty; SetUp fills it from the demo drive.
  testsupport::TempDrive m_drive{testsupport::DriveLayout::Empty};
  SavedSet m_set;
  // Keyed by DOS path, so a loop over it visits the files in sorted path order, not the order of
  // the set.
  std::map<std::string, std::string> m_original;
};

TEST_F(NvxsafeInDosbox, RestorePutsTheDemoFilesBackByteForByte) {
  DosboxRun r = run("C:\\NORVO\\NVXSAFE /R");
  // The /R run must end with error level 0, the return code for a finished restore.
  EXPECT_EQ(r.errorLevel, 0) << r.output << r.log;
  for (const auto& [path, bytes] : m_original) {
    SCOPED_TRACE(path);
    // Every file the set holds must be back exactly as the demo drive had it.
    EXPECT_EQ(ReadHostFile(HostFile(root(), path)), bytes);
  }
  // NVXNEW.INI was absent when the set was saved, so the restore removes it. The work file
  // NVXSAFE.$$$ must be gone as well.
  EXPECT_FALSE(fs::exists(HostFile(root(), kNew)));
  EXPECT_FALSE(fs::exists(HostFile(root(), "C:\\WINDOWS\\NVXSAFE.$$$")));
  EXPECT_EQ(r.output,
            "Restored C:\\WINDOWS\\SYSTEM.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.INI\r\n"
            "Restored C:\\WINDOWS\\NVXWORK.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.COM\r\n"
            "Removed  C:\\WINDOWS\\NVXNEW.INI\r\n"
            "The last good configuration (640x480 16 colors (Small fonts)) is back in place. Type WIN to start "
            "Windows.\r\n");
  // Only the state line may differ in the rewritten SET.INI.
  SavedSet after = m_set;
  after.state = "restored";
  EXPECT_EQ(ReadHostFile(SetDir(root(), m_set) / "SET.INI"), Manifest(after));
}

// A copy of the program in another directory finds the set beside itself, from the path DOS puts after
// its environment; the listing tells of the interrupted change.
TEST_F(NvxsafeInDosbox, ListingFromTheProgramsOwnDirectory) {
  // The set is moved out of C:\NORVO into TOOLS\LASTGOOD, so only the program's own directory can
  // lead NVXSAFE to it.
  fs::create_directories(root() / "TOOLS");
  fs::rename(SetDir(root(), m_set), root() / "TOOLS" / "LASTGOOD");
  fs::copy_file(NVXSAFE_IMAGE, root() / "TOOLS" / "NVXSAFE.EXE");
  DosboxRun r = run("C:\\TOOLS\\NVXSAFE");
  EXPECT_EQ(r.errorLevel, 0) << r.output << r.log;
  EXPECT_EQ(r.output,
            "The last good configuration, saved in C:\\TOOLS\\LASTGOOD\r\n"
            "  Mode:  640x480 16 colors (Small fonts)\r\n"
            "  Saved: 1992-06-01 14:05\r\n"
            "The last change, to 1024x768 256 colors (Large fonts), was interrupted: the files in place may be "
            "mixed.\r\n"
            "\r\n"
            "  C:\\WINDOWS\\SYSTEM.INI  changed since it was saved\r\n"
            "  C:\\WINDOWS\\WIN.INI  changed since it was saved\r\n"
            "  C:\\WINDOWS\\NVXWORK.INI  changed since it was saved\r\n"
            "  C:\\WINDOWS\\WIN.COM  changed since it was saved\r\n"
            "  C:\\WINDOWS\\NVXNEW.INI  did not exist when saved: a restore removes it\r\n"
            "\r\n"
            "To put these files back, type C:\\TOOLS\\NVXSAFE /R\r\n");
}

TEST_F(NvxsafeInDosbox, DamagedCopyRestoresNothing) {
  // Index 3 is WIN.COM, the fourth file pushed in SetUp, saved as F4.SAV. Cutting the copy to 100
  // bytes makes its check fail.
  WriteHostFile(SavedCopy(root(), m_set, 3), m_original[kWinCom].substr(0, 100));
  std::string systemNow = *ReadHostFile(HostFile(root(), kSystem));
  DosboxRun r = run("C:\\NORVO\\NVXSAFE /R");
  EXPECT_EQ(r.errorLevel, 2) << r.output << r.log;
  EXPECT_EQ(r.output,
            "The saved copy of C:\\WINDOWS\\WIN.COM (C:\\NORVO\\LASTGOOD\\A\\F4.SAV) is damaged.\r\n"
            "Nothing was restored.\r\n");
  // The refusal comes before any write: SYSTEM.INI keeps its changed bytes and NVXNEW.INI stays.
  EXPECT_EQ(ReadHostFile(HostFile(root(), kSystem)), systemNow);
  EXPECT_TRUE(fs::exists(HostFile(root(), kNew)));
}

}  // namespace
}  // namespace nvx::dos::testing_support
