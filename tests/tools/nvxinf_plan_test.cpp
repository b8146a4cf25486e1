// nvxinf plan, run as a person runs it on a copy of the demo drive: what applying a row of the mode list
// would change, through the utility's own confirmation and apply step, with the drive itself untouched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadBytes;
using tooltest::RunTool;
using tooltest::Snapshot;
using tooltest::TempDir;
using tooltest::ToolResult;

// The plan's output as "FILE [section]" (or "FILE") → its change lines, in order.
using Changes = std::map<std::string, std::vector<std::string>>;

Changes ParsePlan(const std::string& out)
{
  Changes changes;
  std::istringstream lines(out);
  std::string line;
  std::string file;
  std::string where;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] != ' ') {
      if (line.rfind("Applying", 0) == 0) continue;
      file = line;
      where = line;
    } else if (line.rfind("  [", 0) == 0) {
      where = file + " " + line.substr(2);
    } else if (!line.empty()) {
      changes[where].push_back(line.substr(2));
    }
  }
  return changes;
}

class NvxinfPlan : public ::testing::Test {
protected:
  void SetUp() override
  {
    fs::copy(NVX_DEMO_DRIVE, m_drive, fs::copy_options::recursive);
    m_before = Snapshot(m_drive);
  }

  // Runs the tool with its scratch area in a directory of the test, so that what it leaves there is seen.
  ToolResult plan(const std::vector<std::string>& args)
  {
    std::vector<std::string> all{"plan", "--drive", m_drive.string()};
    all.insert(all.end(), args.begin(), args.end());
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", m_scratch.c_str(), 1);
    ToolResult result = RunTool(NVXINF, all);
    if (old)
      setenv("TMPDIR", saved.c_str(), 1);
    else
      unsetenv("TMPDIR");
    return result;
  }

  void expectDriveUntouched()
  {
    EXPECT_EQ(Snapshot(m_drive), m_before);
    EXPECT_TRUE(fs::is_empty(m_scratch)) << "the scratch copy is left behind";
  }

  TempDir m_dir;
  fs::path m_drive = m_dir.root() / "C";
  fs::path m_scratch = (fs::create_directories(m_dir.root() / "tmp"), m_dir.root() / "tmp");
  std::map<std::string, std::string> m_before;
};

// Row 7 of the demo's mode list is nvx1024a (the 1280x1024 16-bit mode before it has no driver, so it is the
// seventh listed and the seventh entry alike); 72 Hz is its fourth offered rate, label 3.
TEST_F(NvxinfPlan, LargeFontModeAt72HzShowsEveryChangeTheApplyStepMakes)
{
  const ToolResult result = plan({"7", "--rate", "72"});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("Applying row 7: NVR-24 1024x768 256 colors (Large fonts) at 72 Hz"), std::string::npos)
      << result.out;

  const auto size = [this](const char* name) { return std::to_string(fs::file_size(m_drive / "WINDOWS" / "SYSTEM" / name)); };
  const Changes expected{
      {"SYSTEM.INI [boot]",
       {"~ display.drv=NVX4.DRV  ->  display.drv=NVX8.DRV", "~ 286grabber=NVXVGA.GR2  ->  286grabber=NVXHI.GR2",
        "~ 386grabber=NVXVGA.3GR  ->  386grabber=NVXHI.3GR", "~ fixedfon.fon=NVXFIX96.FON  ->  fixedfon.fon=NVXFIX12.FON",
        "~ fonts.fon=NVXSYS96.FON  ->  fonts.fon=NVXSYS12.FON"}},
      {"SYSTEM.INI [boot.description]",
       {"~ display.drv=NVR-24 640x480 16 colors (Small fonts)  ->  display.drv=NVR-24 1024x768 256 colors (Large fonts)",
        "~ aspect=100,96,96  ->  aspect=100,120,120"}},
      {"SYSTEM.INI [386enh]", {"+ NVXG50.FON=NVXG50.FON"}},
      {"SYSTEM.INI [NvxDisplay]", {"+ largefonts=1", "- smallfonts=1"}},
      {"SYSTEM.INI [Norvo]", {"~ DisplayIndex=1  ->  DisplayIndex=7", "~ frequency=1  ->  frequency=3", "+ refresh1024=72"}},
      {"WIN.INI [Desktop]", {"~ IconSpacing=75  ->  iconspacing=100"}},
      {"WIN.INI [fonts]",
       {"+ Norvo Sans 8,10,12,14,18,24 (120 dpi)=NVXSAN12.FON", "+ Norvo Serif 8,10,12,14,18,24 (120 dpi)=NVXSER12.FON",
        "- Norvo Sans 8,10,12,14,18,24 (96 dpi)=NVXSAN96.FON", "- Norvo Serif 8,10,12,14,18,24 (96 dpi)=NVXSER96.FON"}},
      {"WIN.COM",
       {"rebuilt from WIN.CNF (" + size("WIN.CNF") + " bytes) + NVXLGO8.LGO (" + size("NVXLGO8.LGO") +
            " bytes) + NVXLGO8.RLE (" + size("NVXLGO8.RLE") + " bytes)",
        "size " +
            std::to_string(fs::file_size(m_drive / "WINDOWS" / "SYSTEM" / "WIN.CNF") +
                           fs::file_size(m_drive / "WINDOWS" / "SYSTEM" / "NVXLGO8.LGO") +
                           fs::file_size(m_drive / "WINDOWS" / "SYSTEM" / "NVXLGO8.RLE")) +
            " bytes, was " + std::to_string(fs::file_size(m_drive / "WINDOWS" / "WIN.COM")) + " bytes"}},
  };
  EXPECT_EQ(ParsePlan(result.out), expected) << result.out;
  expectDriveUntouched();
}

// The 640x480 16-colour mode Windows runs in now, chosen again without a rate: nothing to write but the
// record of the row, which the confirmation keeps as it was.
TEST_F(NvxinfPlan, TheCurrentModeWithoutARateChangesNothing)
{
  const ToolResult result = plan({"1"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("the apply step writes nothing"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("No file changes"), std::string::npos) << result.out;
  expectDriveUntouched();
}

TEST_F(NvxinfPlan, ARefusedApplyIsReportedWithItsMessage)
{
  fs::remove(m_drive / "WINDOWS" / "SYSTEM" / "NVXHI.3GR");
  m_before = Snapshot(m_drive);
  const ToolResult result = plan({"7"});
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("The apply step stops with message 1038: Some needed files are not installed."),
            std::string::npos)
      << result.out;
  // The confirmation's record of the row is all that was written, on the scratch copy.
  EXPECT_EQ(ParsePlan(result.out), (Changes{{"SYSTEM.INI [Norvo]", {"~ DisplayIndex=1  ->  DisplayIndex=7", "~ frequency=1  ->  frequency=0"}}}))
      << result.out;
  expectDriveUntouched();
}

TEST_F(NvxinfPlan, ARowOrRateTheListDoesNotOfferIsRefused)
{
  const ToolResult row = plan({"11"});
  EXPECT_EQ(row.status, 2);
  EXPECT_EQ(row.out, "");
  // The list shows ten rows: nvx1280a's driver is not installed.
  EXPECT_NE(row.err.find("10  NVR-24 640x480 16 million colors"), std::string::npos) << row.err;

  // 75 Hz is listed for 1024 pixels but not offered.
  const ToolResult rate = plan({"7", "--rate", "75"});
  EXPECT_EQ(rate.status, 2);
  EXPECT_NE(rate.err.find("it offers 43 Hz, 60 Hz, 70 Hz, 72 Hz"), std::string::npos) << rate.err;
  expectDriveUntouched();
}

}  // namespace
