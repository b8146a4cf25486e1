// The apply step's failures on copies of the demo drive: problems the check pass finds write nothing at
// all; failures once writing has begun are reported through the result code and the changed flag, and the
// old win.com survives a failed rebuild.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "select/apply_fixture.h"

namespace {

using applytest::ApplyTest;
using applytest::FileHolder;
using applytest::kDemoInf;
using applytest::kSystemIni;
using applytest::kWinCom;
using applytest::kWinIni;

// One broken drive: a text of OEM0.INF replaced, or a file of the system directory removed.
struct CheckCase {
  const char* name;
  const char* find;        // null: the INF stays as it is
  const char* replace;
  const char* removeFile;  // null: no file is removed
  int16_t position;
  int16_t code;
};

constexpr CheckCase kCheckCases[] = {
    {"an entry beyond the last", nullptr, nullptr, nullptr, 11, 1032},
    {"a missing 386 grabber", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXHI.3GR", 6, 1038},
    {"a missing logo data file", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXLGO8.RLE", 6, 1038},
    {"a missing 286 grabber", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXHI.GR2", 6, 1038},
    {"a missing virtual display device", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\VDDNVX.386", 6, 1038},
    {"a missing logo code file", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXLGO8.LGO", 6, 1038},
    {"a missing font of the mode", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXSYS12.FON", 6, 1038},
    {"a missing grabber font", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXG50.FON", 6, 1038},
    {"an empty font triple", "1024x768 256 colors (Large fonts)\", \"100,120,120\"",
     "1024x768 256 colors (Large fonts)\", ", nullptr, 6, 1032},
    {"a driver field of only a disk prefix", "nvx1024a=1:NVX8.DRV", "nvx1024a=1:", nullptr, 6, 1032},
    {"an entry of eight fields", "1:VDDNVX.386, 1:NVXHI.3GR, , 1:NVXLGO8.RLE, nvxlarge\r\nnvx1024b",
     "1:VDDNVX.386, 1:NVXHI.3GR, \r\nnvx1024b", nullptr, 6, 1032},
    {"a work-section text without \"=\"", "\"iconspacing=100\"", "\"iconspacing\"", nullptr, 6, 1032},
    {"an old text that is neither a key nor the new text", "\"smallfonts=\", \"largefonts=1\"",
     "\"smallfonts\", \"largefonts=1\"", nullptr, 6, 1032},
    {"a missing work section", "[nvxlarge]", "[nvxlargeX]", nullptr, 6, 1032},
    {"a missing font section", "[sysfonts]", "[sysfontsX]", nullptr, 6, 1032},
    {"a driver outside the system directory", "nvx1024a=1:NVX8.DRV", "nvx1024a=1:..\\NVX8.DRV", nullptr, 6, 1032},
    {"a driver on a drive", "nvx1024a=1:NVX8.DRV", "nvx1024a=D:NVX8.DRV", nullptr, 6, 1032},
    {"logo data outside the system directory", "1:NVXLGO8.RLE, nvxtrue", "1:..\\..\\AUTOEXEC.BAT, nvxtrue", nullptr,
     10, 1032},
    {"a work-section INI file outside the Windows directory", "nvx, 1, win.ini, desktop, \"\", \"iconspacing=100\"",
     "nvx, 1, ..\\win.ini, desktop, \"\", \"iconspacing=100\"", nullptr, 6, 1032},
    {"a font file in a subdirectory", "1:NVXSAN12.FON", "1:SUB\\NVXSAN12.FON", nullptr, 6, 1032},
    {"a grabber font outside the system directory", "1:NVXG50.FON, 1:NVXG50I.FON", "1:..\\G.FON, 1:NVXG50I.FON",
     nullptr, 6, 1032},
};

TEST_F(ApplyTest, CheckPassFailuresWriteNothing)
{
  const std::string demoInf = bytes(kDemoInf);
  for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.name);
    copyDemo();
    std::string inf = demoInf;
    if (c.find) {
      const size_t at = inf.find(c.find);
      ASSERT_NE(at, std::string::npos);
      inf.replace(at, strlen(c.find), c.replace);
    }
    writeIni(kDemoInf, inf);
    if (c.removeFile) removeFile(c.removeFile);
    const auto before = snapshot();

    m_busy.clear();
    m_target.resultCode = 0;
    m_target.changed = 1;
    m_target.chosenRateIndex = 1;
    EXPECT_EQ(ApplyEntry(m_target, c.position), c.code);
    EXPECT_EQ(m_target.resultCode, c.code);
    EXPECT_EQ(m_target.changed, 1);   // left as it was
    EXPECT_TRUE(m_busy.empty());
    EXPECT_EQ(snapshot(), before);
  }
}

// A device line cannot be added to an INI file of 30,000 bytes or more: the write pass reports 1043.
TEST_F(ApplyTest, DeviceLineInALargeIniFails)
{
  std::string text = bytes(kSystemIni) + "[Padding]\r\n";
  for (int i = 0; text.size() < 30000; ++i) text += "line" + std::to_string(i) + "=some padding text\r\n";
  writeIni(kSystemIni, text);

  EXPECT_EQ(ApplyEntry(m_target, 10), 0);
  EXPECT_EQ(m_target.resultCode, 1043);
  EXPECT_EQ(m_target.changed, 1);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kSystemIni).find("device=NVXDMA.386"), std::string::npos);
  EXPECT_EQ(Profile("boot", "display.drv"), "NVX24.DRV");   // the earlier writes stay
}

// win.com held by another program: it stays as it was, and the run's result is COPYBUILD's in-use code 13.
TEST_F(ApplyTest, WinComInUseStaysIntact)
{
  const std::string oldWinCom = bytes(kWinCom);
  OFSTRUCT of{};
  const HFILE held = OpenFile(kWinCom, &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(held, HFILE_ERROR);
  const int16_t result = ApplyEntry(m_target, 6);
  _lclose(held);

  EXPECT_EQ(result, 13);
  EXPECT_EQ(m_target.resultCode, 13);
  EXPECT_EQ(m_target.changed, 0);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kWinCom), oldWinCom);
  EXPECT_EQ(Profile("boot", "display.drv"), "NVX8.DRV");   // system.ini was written before the rebuild
}

constexpr char kWorkFile[] = "C:\\WINDOWS\\WIN.CO`";   // where COPYBUILD puts the pieces first

// Each of the three files a mode rewrites, after a failure: as it was, or as a successful apply writes it.
enum class After { Old, New };

struct Files {
  std::string systemIni;
  std::string winIni;
  std::string winCom;
};

class ApplyWriteFailureTest : public ApplyTest {
protected:
  // A fresh copy of the demo drive: whatever an earlier case left (directories in place of files
  // included) is gone, and the profile cache holds nothing of the old files. The demo's own directories
  // stay where they are, as they would on a real drive.
  void freshDemo()
  {
    namespace fs = std::filesystem;
    std::vector<fs::path> strays;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      const fs::path demo = cataloguetest::DemoDrive() / entry.path().lexically_relative(root());
      if (!fs::exists(demo) || fs::is_directory(demo) != entry.is_directory()) strays.push_back(entry.path());
    }
    for (const fs::path& stray : strays) fs::remove_all(stray);
    copyDemo();
    for (const char* ini : {kSystemIni, kWinIni, kDemoInf}) WritePrivateProfileString(nullptr, nullptr, nullptr, ini);
    m_busy.clear();
    m_target.resultCode = 0;
    m_target.changed = 0;
    m_target.chosenRateIndex = -1;
  }

  Files files() const { return Files{bytes(kSystemIni), bytes(kWinIni), bytes(kWinCom)}; }

  // The files as a successful apply of the entry leaves them, on a fresh copy of the demo drive.
  Files applied(int16_t position)
  {
    freshDemo();
    EXPECT_EQ(ApplyEntry(m_target, position), 0);
    EXPECT_EQ(m_target.resultCode, 0);
    Files after = files();
    freshDemo();
    return after;
  }

  void expectFiles(const Files& old, const Files& applied, After systemIni, After winIni, After winCom) const
  {
    EXPECT_EQ(bytes(kSystemIni), systemIni == After::Old ? old.systemIni : applied.systemIni) << "system.ini";
    EXPECT_EQ(bytes(kWinIni), winIni == After::Old ? old.winIni : applied.winIni) << "win.ini";
    EXPECT_EQ(bytes(kWinCom), winCom == After::Old ? old.winCom : applied.winCom) << "win.com";
    EXPECT_FALSE(fileExists(kWorkFile));
  }

  // The new win.com cannot take the old one's place (a directory stands there): `code` (1043, or 1018 on a
  // drive below 6000 free bytes). The write passes are skipped, so only the mode's system.ini entries are
  // written.
  void expectFailedReplace(int16_t code)
  {
    freshDemo();
    removeFile(kWinCom);
    std::filesystem::create_directory(hostPath(kWinCom));
    const Files old = files();
    EXPECT_EQ(ApplyEntry(m_target, 6), code);
    EXPECT_EQ(m_target.resultCode, code);
    EXPECT_EQ(m_target.changed, 0);
    EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Profile("boot", "display.drv"), "NVX8.DRV");
    EXPECT_EQ(Profile("boot.description", "aspect"), "100,120,120");
    EXPECT_EQ(Profile("boot", "fonts.fon"), "NVXSYS96.FON");   // the font pass did not run
    EXPECT_EQ(Profile("NvxDisplay", "smallfonts"), "1");       // nor the work section
    EXPECT_EQ(bytes(kWinIni), old.winIni);
    EXPECT_FALSE(fileExists(kWorkFile));
  }
};

// A file held open by another program while a mode is applied. Which files are written then follows the
// order of the apply step: the check pass opens an INI file that is to get a device line; the system.ini
// entries of the mode are written before win.com is rebuilt; fonts and work sections come after it.
struct HeldCase {
  const char* what;
  const char* file;
  unsigned style;
  int16_t position;
  int16_t result;       // ApplyEntry's answer
  int16_t resultCode;   // the window's result code
  uint16_t changed;
  bool busy;            // the busy notifications 1 and 0 were sent
  After systemIni;
  After winIni;
  After winCom;
};

constexpr unsigned kShareRead = OF_READ | OF_SHARE_DENY_NONE;
constexpr unsigned kDenyWrite = OF_READ | OF_SHARE_DENY_WRITE;
constexpr unsigned kExclusive = OF_READWRITE | OF_SHARE_EXCLUSIVE;

constexpr HeldCase kHeldCases[] = {
    // COPYBUILD finds the old win.com held (its in-use code 13) and keeps it; 13 is the run's result (the
    // program shows 1010, "being used by another program", for it). Every other file is written: the
    // rebuild does not stop the write passes.
    {"win.com read with sharing allowed", kWinCom, kShareRead, 6, 13, 13, 0, true, After::New, After::New,
     After::Old},
    {"win.com read, denying writes", kWinCom, kDenyWrite, 6, 13, 13, 0, true, After::New, After::New, After::Old},
    {"win.com open exclusively", kWinCom, kExclusive, 6, 13, 13, 0, true, After::New, After::New, After::Old},
    // A device line for system.ini, which SHARE keeps from being opened for writing: the check pass stops
    // with 1068 before anything is written, and the busy notifications are never sent.
    {"system.ini for a device line", kSystemIni, kDenyWrite, 10, 1068, 1068, 0, false, After::Old, After::Old,
     After::Old},
    // Without a device line the check pass passes; every profile write to system.ini fails and the run
    // reports 1039. win.ini and win.com are written all the same.
    {"system.ini for the mode's entries", kSystemIni, kDenyWrite, 6, 1039, 1039, 0, true, After::Old, After::New,
     After::New},
    // Only the write passes fail: the mode counts as written, and the font pass's 1039 stays the window's
    // result code.
    {"win.ini for the fonts", kWinIni, kDenyWrite, 6, 0, 1039, 1, true, After::New, After::Old, After::New},
};

TEST_F(ApplyWriteFailureTest, FileHeldByAnotherProgram)
{
  std::map<int16_t, Files> reference;
  for (const HeldCase& c : kHeldCases) {
    if (!reference.count(c.position)) reference[c.position] = applied(c.position);
  }
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    freshDemo();
    const Files old = files();
    {
      const FileHolder holder(root(), c.file, c.style);
      ASSERT_TRUE(holder.holding());
      EXPECT_EQ(ApplyEntry(m_target, c.position), c.result);
    }
    EXPECT_EQ(m_target.resultCode, c.resultCode);
    EXPECT_EQ(m_target.changed, c.changed);
    const std::vector<int32_t> busy = c.busy ? std::vector<int32_t>{1, 0} : std::vector<int32_t>{};
    EXPECT_EQ(m_busy, busy);
    expectFiles(old, reference[c.position], c.systemIni, c.winIni, c.winCom);
  }
}

// win.com failures after the pieces are read: the old win.com stays, the changed flag is 0, and every other
// file is written, since only a failed final replace (1043) skips the write passes.
struct RebuildCase {
  const char* what;
  const char* removeFile;   // a piece taken away
  const char* directory;    // a directory made in the way of a file
  int16_t code;
};

constexpr RebuildCase kRebuildCases[] = {
    {"win.cnf is missing", "C:\\WINDOWS\\SYSTEM\\WIN.CNF", nullptr, 1019},
    {"the work file cannot be created", nullptr, kWorkFile, 1015},
};

TEST_F(ApplyWriteFailureTest, RebuildFailureKeepsWinComAndWritesTheRest)
{
  const Files reference = applied(6);
  for (const RebuildCase& c : kRebuildCases) {
    SCOPED_TRACE(c.what);
    freshDemo();
    if (c.removeFile) removeFile(c.removeFile);
    if (c.directory) std::filesystem::create_directory(hostPath(c.directory));
    const Files old = files();
    EXPECT_EQ(ApplyEntry(m_target, 6), c.code);
    EXPECT_EQ(m_target.resultCode, c.code);
    EXPECT_EQ(m_target.changed, 0);
    EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
    if (c.directory) std::filesystem::remove(hostPath(c.directory));
    expectFiles(old, reference, After::New, After::New, After::Old);
  }
}

// A drive with room for only so many bytes more than the demo drive holds.
class ApplyLimitedDriveTest : public ApplyWriteFailureTest {
protected:
  virtual std::uintmax_t room() const = 0;
  void adjustSettings(plat::SessionSettings& settings) override
  {
    std::uintmax_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cataloguetest::DemoDrive())) {
      if (entry.is_regular_file()) used += entry.file_size();
    }
    settings.drives[0].sizeLimit = used + room();
  }
};

// Room for system.ini to grow a little, not for a second win.com.
class ApplyFullDriveTest : public ApplyLimitedDriveTest {
protected:
  std::uintmax_t room() const override { return 200; }
};

// A drive that fills up while the new win.com is written: lack of disk space (1018), and the old win.com
// stays. The entries of the mode were written into system.ini before the rebuild.
TEST_F(ApplyFullDriveTest, RebuildFailsWithLackOfSpaceAndOldWinComStays)
{
  const std::string oldWinCom = bytes(kWinCom);
  EXPECT_EQ(ApplyEntry(m_target, 6), 1018);
  EXPECT_EQ(m_target.resultCode, 1018);
  EXPECT_EQ(m_target.changed, 0);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kWinCom), oldWinCom);
  EXPECT_FALSE(fileExists(kWorkFile));
  EXPECT_EQ(Profile("boot", "display.drv"), "NVX8.DRV");
  EXPECT_EQ(Profile("boot.description", "display.drv"), "NVR-24 1024x768 256 colors (Large fonts)");
}

// Room for the new win.com, but less than 6000 bytes left after it.
class ApplyLowSpaceDriveTest : public ApplyLimitedDriveTest {
protected:
  std::uintmax_t room() const override { return 2000; }
};

TEST_F(ApplyWriteFailureTest, FailedReplaceSkipsTheWritePasses) { expectFailedReplace(1043); }

TEST_F(ApplyLowSpaceDriveTest, FailedReplaceOnANearlyFullDriveIsLackOfSpace) { expectFailedReplace(1018); }

}  // namespace
