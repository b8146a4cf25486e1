// The apply step's failures on copies of the demo drive: problems the check pass finds write nothing at
// all; failures once writing has begun are reported through the result code and the changed flag, and the
// old win.com survives a failed rebuild.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "select/apply_fixture.h"

namespace {

using applytest::ApplyTest;
using applytest::kDemoInf;
using applytest::kSystemIni;
using applytest::kWinCom;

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
    {"a missing font of the mode", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXSYS12.FON", 6, 1038},
    {"a missing grabber font", nullptr, nullptr, "C:\\WINDOWS\\SYSTEM\\NVXG50.FON", 6, 1038},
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
    EXPECT_EQ(APPLYENTRY(m_target, c.position), c.code);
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

  EXPECT_EQ(APPLYENTRY(m_target, 10), 0);
  EXPECT_EQ(m_target.resultCode, 1043);
  EXPECT_EQ(m_target.changed, 1);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kSystemIni).find("device=NVXDMA.386"), std::string::npos);
  EXPECT_EQ(Profile("boot", "display.drv"), "NVX24.DRV");   // the earlier writes stay
}

// win.com held by another program: it stays as it was, and the user is told it is in use.
TEST_F(ApplyTest, WinComInUseStaysIntact)
{
  const std::string oldWinCom = bytes(kWinCom);
  OFSTRUCT of{};
  const HFILE held = OpenFile(kWinCom, &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(held, HFILE_ERROR);
  const int16_t result = APPLYENTRY(m_target, 6);
  _lclose(held);

  EXPECT_EQ(result, 1010);
  EXPECT_EQ(m_target.resultCode, 1010);
  EXPECT_EQ(m_target.changed, 0);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kWinCom), oldWinCom);
  EXPECT_EQ(Profile("boot", "display.drv"), "NVX8.DRV");   // system.ini was written before the rebuild
}

// A drive that fills up during the rebuild keeps the old win.com.
class ApplyFullDriveTest : public ApplyTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    std::uintmax_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cataloguetest::DemoDrive())) {
      if (entry.is_regular_file()) used += entry.file_size();
    }
    // Room for system.ini to grow a little, not for a second win.com.
    settings.drives[0].sizeLimit = used + 200;
  }
};

TEST_F(ApplyFullDriveTest, RebuildFailsAndOldWinComStays)
{
  const std::string oldWinCom = bytes(kWinCom);
  const int16_t result = APPLYENTRY(m_target, 6);
  EXPECT_TRUE(result == 1018 || result == 1043 || result == 1015) << result;
  EXPECT_EQ(m_target.resultCode, result);
  EXPECT_EQ(m_target.changed, 0);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(bytes(kWinCom), oldWinCom);
}

}  // namespace
