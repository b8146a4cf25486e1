// LOADCATALOGUE: the rate table from [RefreshRates], the mode table from [display], the rate-set index
// between them, once per library instance, and the failures that end a selection run with 1032.
#include <gtest/gtest.h>

#include <string>

#include "help/pleasewait.h"
#include "support/box_watcher.h"
#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::kSystemIni;

// Both constants name the same file: kDemoInf is used after copyDemo has put the demo drive in
// place, and kInf where a test writes the INF itself.
constexpr char kInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
constexpr char kDemoInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";

// The labels of a set, joined with '|'.
std::string Labels(const RateSet& set)
{
  // Reading stops at the first empty label, so a set without labels gives "". Hidden labels keep
  // their leading '-'.
  std::string joined;
  for (const auto& label : set.labels) {
    if (!label[0]) break;
    if (!joined.empty()) joined += '|';
    joined += label;
  }
  return joined;
}

// An INF with the given [display] lines and [RefreshRates] lines.
std::string Inf(const std::string& display, const std::string& rates)
{
  // Every INF starts with the same [OEM] section. [RefreshRates] is written only when rates is
  // non-empty, so an empty string tests the case of a missing section.
  std::string text = "[OEM]\r\nOEM=A1B23\r\noemmfr=Norvo\r\n[display]\r\n" + display;
  if (!rates.empty()) text += "[RefreshRates]\r\n" + rates;
  return text;
}

// One [display] key: the description gives 640x480 and 256 colours, and the last quoted field
// holds three numbers.
constexpr char kMode640[] = "m1=1:A.DRV, \"B 640x480 256 colors\", \"100,96,96\"\r\n";

class LoadCatalogueTest : public CatalogueTest {
protected:
  void TearDown() override
  {
    // The indicator is reported first and then taken down, so that the next test starts at depth 0
    // even after a failure.
    EXPECT_EQ(nvx::PleaseWaitDepth(), 0) << "the wait indicator is left up";
    while (nvx::PleaseWaitDepth() > 0) PLEASEWAIT(0);
    CatalogueTest::TearDown();
  }
};

// ---- The demo drive ---------------------------------------------------------------------------------------

struct DemoMode {
  int32_t width;
  int32_t height;
  int32_t colors;
  int16_t logPixels;
  const char* labels;   // the labels of its rate set
  // The index of the label whose rate system.ini records for this mode, or 0 when none matches.
  int16_t currentRate;
};

// OEM0.INF of the demo drive, every [display] key in order (nvx1280a, whose driver is missing, included).
constexpr DemoMode kDemoModes[] = {
    {640, 480, 16, 96, "60 Hz|72 Hz|75 Hz", 1},   // refresh640=72 in system.ini
    {640, 480, 256, 96, "60 Hz|72 Hz|75 Hz", 1},
    {800, 600, 16, 96, "56 Hz|60 Hz|72 Hz|75 Hz", 0},
    {800, 600, 256, 96, "56 Hz|60 Hz|72 Hz|75 Hz", 0},
    {800, 600, 256, 120, "56 Hz|60 Hz|72 Hz|75 Hz", 0},
    {800, 600, 65536, 96, "56 Hz|60 Hz|-72 Hz", 0},
    {1024, 768, 256, 120, "43 Hz|60 Hz|70 Hz|72 Hz|-75 Hz", 0},
    {1024, 768, 32768, 120, "43 Hz|60 Hz|-70 Hz", 0},
    {1280, 1024, 65536, 120, "43 Hz|-60 Hz|70 Hz", 0},
    {1280, 1024, 256, 120, "43 Hz|-60 Hz|70 Hz", 0},
    {640, 480, 16777216, 96, "60 Hz|-72 Hz", 0},   // the 24-bit line comes first
};

TEST_F(LoadCatalogueTest, DemoDriveModesAndRates)
{
  copyDemo();
  // With all arguments null, WritePrivateProfileString flushes the cached profile, so the load
  // reads system.ini as it is on the drive.
  WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
  ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
  EXPECT_EQ(g_catalogueLoaded, 1);
  ASSERT_EQ(g_modeCount, static_cast<int16_t>(std::size(kDemoModes)));
  for (int16_t j = 0; j < g_modeCount; ++j) {
    SCOPED_TRACE("entry " + std::to_string(j));
    const auto& want = kDemoModes[j];
    const ModeEntry& mode = g_modeTable[j];
    EXPECT_EQ(mode.width, want.width);
    EXPECT_EQ(mode.height, want.height);
    EXPECT_EQ(mode.colors, want.colors);
    EXPECT_EQ(mode.aspect, 100);
    EXPECT_EQ(mode.logPixelsX, want.logPixels);
    EXPECT_EQ(mode.logPixelsY, want.logPixels);
    // Each mode reaches its set only through g_rateSetIndex. A set colour count of 0 means the
    // line applies to every colour count of that width.
    const RateSet& set = g_rateTable[g_rateSetIndex[j]];
    EXPECT_EQ(set.width, static_cast<int16_t>(want.width));
    EXPECT_TRUE(set.colors == 0 || set.colors == want.colors);
    EXPECT_EQ(Labels(set), want.labels);
    EXPECT_EQ(set.currentRate, want.currentRate);
  }
  // Seven lines of [RefreshRates], then the end record.
  EXPECT_EQ(g_rateTable[7].width, -1);
  // Slots keep the order of the lines in [RefreshRates], so these slot numbers depend on the demo
  // file's line order.
  EXPECT_EQ(g_rateTable[0].colors, 16777216);
  EXPECT_EQ(g_rateTable[2].colors, 65536);
  EXPECT_EQ(g_rateTable[4].colors, 32768);
}

TEST_F(LoadCatalogueTest, LoadedOnceWhateverTheInfPath)
{
  copyDemo();
  // Eleven entries and an 800-wide entry 2 come from the demo file; OEM5.INF would have given a
  // single 640 entry.
  ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
  // Another file, or the same one changed: the tables of the first load stay.
  writeIni("C:\\WINDOWS\\SYSTEM\\OEM5.INF", Inf(kMode640, "640, 0, 15\r\n"));
  EXPECT_EQ(LoadCatalogueFrom("C:\\WINDOWS\\SYSTEM\\OEM5.INF"), 0);
  EXPECT_EQ(g_modeCount, 11);
  EXPECT_EQ(g_modeTable[2].width, 800);
}

TEST_F(LoadCatalogueTest, AFailedLoadIsReadAgainNextTime)
{
  writeIni(kInf, Inf(kMode640, "640, 0, 15\r\n"));
  // A rate of 15 is below 20, so the load fails. The flag stays 0, which is why the second call
  // reads the file again.
  EXPECT_EQ(LoadCatalogueFrom(kInf), 1032);
  EXPECT_EQ(g_catalogueLoaded, 0);
  writeIni(kInf, Inf(kMode640, "640, 0, 60\r\n"));
  EXPECT_EQ(LoadCatalogueFrom(kInf), 0);
  EXPECT_EQ(g_catalogueLoaded, 1);
  EXPECT_EQ(g_modeCount, 1);
  EXPECT_EQ(Labels(g_rateTable[g_rateSetIndex[0]]), "60 Hz");
}

TEST_F(LoadCatalogueTest, RecordedRateIsTheCurrentLabel)
{
  struct Case {
    const char* ini;
    const char* rates;
    int16_t currentRate;
  };
  // The key looked up is built from the width and, when the line gives bits, the depth: a line
  // with bits 8 reads refresh640_8, and bits 0 reads refresh640. A currentRate of 0 is given both
  // when the first label matches and when no label matches.
  constexpr Case kCases[] = {
      {"[Norvo]\r\nrefresh640_8=72\r\n", "640, 8, 60, 72\r\n", 1},
      {"[Norvo]\r\nrefresh640=75\r\n", "640, 0, 60, 72, 75\r\n", 2},
      {"[Norvo]\r\nrefresh640=72\r\n", "640, 8, 60, 72\r\n", 0},      // another key's rate
      {"[Norvo]\r\nrefresh640_8=50\r\n", "640, 8, 60, 72\r\n", 0},    // no label has it
      {"[Norvo]\r\nrefresh640_8=72\r\n", "640, 8, 72, 60, 72\r\n", 0},   // the first match counts
      {"[Norvo]\r\nrefresh640_8=-72\r\n", "640, 8, 60, -72\r\n", 1},  // a hidden label can be current
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.ini) + c.rates);
    // Without a reset the first load would stay and later cases would read nothing.
    cataloguetest::ResetCatalogue();
    writeIni(kSystemIni, c.ini);
    writeIni(kInf, Inf(kMode640, c.rates));
    ASSERT_EQ(LoadCatalogueFrom(kInf), 0);
    EXPECT_EQ(g_rateTable[g_rateSetIndex[0]].currentRate, c.currentRate);
  }
}

// ---- Lines of [RefreshRates] and keys of [display] --------------------------------------------------------

std::string Lines(const char* line, int count)
{
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

struct LoadCase {
  const char* name;
  std::string display;
  std::string rates;
  int16_t result;
  int16_t modeCount;
  const char* labels;   // labels of entry 0's set when the load succeeds
};

// A modeCount of 1 with result 1032 shows that entries read before a failing [display] key stay
// counted. In the last case the count of 0 shows that [RefreshRates] is read, and fails, before
// [display]. Bits 264 taken modulo 256 give 8, which is 256 colours. Bits of 32 or more match
// every count.
const LoadCase kLoadCases[] = {
    {"a rate below 20", kMode640, "640, 0, 60, 15\r\n", 1032, 0, ""},
    {"a rate of 0", kMode640, "640, 0, 0\r\n", 1032, 0, ""},
    {"a rate above 250", kMode640, "640, 0, 300\r\n", 1032, 0, ""},
    {"the edges 20 and 250", kMode640, "640, 0, 20, 250\r\n", 0, 1, "20 Hz|250 Hz"},
    {"a negative rate is hidden, not wrong", kMode640, "640, 0, -56, 60\r\n", 0, 1, "-56 Hz|60 Hz"},
    {"nine rates keep the first eight", kMode640, "640, 0, 60, 61, 62, 63, 64, 65, 66, 67, 68\r\n", 0, 1,
     "60 Hz|61 Hz|62 Hz|63 Hz|64 Hz|65 Hz|66 Hz|67 Hz"},
    {"an empty field ends the rates", kMode640, "640, 0, 60, , 72\r\n", 0, 1, "60 Hz"},
    {"bits absent: every colour count", kMode640, "640\r\n", 0, 1, ""},
    {"bits for another colour count", kMode640, "640, 24, 60\r\n", 1032, 0, ""},
    {"bits 8 apply to 256 colours", kMode640, "640, 4, 56\r\n640, 8, 60\r\n", 0, 1, "60 Hz"},
    {"bits of 32 or more: every colour count", kMode640, "640, 40, 60\r\n", 0, 1, "60 Hz"},
    {"bits taken modulo 256", kMode640, "640, 264, 60\r\n", 0, 1, "60 Hz"},
    {"table order decides", kMode640, "640, 0, 56\r\n640, 8, 60\r\n", 0, 1, "56 Hz"},
    {"an empty first field ends the list", kMode640, ", 0, 56\r\n640, 0, 60\r\n", 1032, 0, ""},
    {"comments and blank lines are skipped", kMode640, "; rates\r\n\r\n640, 0, 60\r\n", 0, 1, "60 Hz"},
    {"the sixteenth line is read", kMode640, Lines("320, 0, 60\r\n", 15) + "640, 0, 70\r\n", 0, 1, "70 Hz"},
    {"a seventeenth line is not", kMode640, Lines("320, 0, 60\r\n", 16) + "640, 0, 70\r\n", 1032, 0, ""},
    {"no [RefreshRates] section", kMode640, "", 1032, 0, ""},
    {"a mode without a set stops the reading", std::string(kMode640) + "m2=1:A.DRV, \"B 800x600 256 colors\", \"100,96,96\"\r\n",
     "640, 0, 60\r\n", 1032, 1, ""},
    {"a description that does not parse", std::string(kMode640) + "m2=1:A.DRV, \"B 640 480 256 colors\", \"100,96,96\"\r\n",
     "640, 0, 60\r\n", 1032, 1, ""},
    {"a triple that does not parse", std::string(kMode640) + "m2=1:A.DRV, \"B 640x480 16 colors\", \"100,96\"\r\n",
     "640, 0, 60\r\n", 1032, 1, ""},
    {"a key without a description", std::string(kMode640) + "m2=1:A.DRV\r\n", "640, 0, 60\r\n", 1032, 1, ""},
    {"a rate error stops before the modes", kMode640, "640, 0, 60\r\n800, 0, 10\r\n", 1032, 0, ""},
};

TEST_F(LoadCatalogueTest, SectionsAndTheirFailures)
{
  for (const auto& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    cataloguetest::ResetCatalogue();
    writeIni(kInf, Inf(c.display, c.rates));
    EXPECT_EQ(LoadCatalogueFrom(kInf), c.result);
    EXPECT_EQ(g_modeCount, c.modeCount);
    // The flag is set only by a load that succeeds.
    EXPECT_EQ(g_catalogueLoaded, c.result == 0 ? 1 : 0);
    if (c.result == 0) {
      EXPECT_EQ(Labels(g_rateTable[g_rateSetIndex[0]]), c.labels);
    }
  }
}

TEST_F(LoadCatalogueTest, SixtyFourModesAtMost)
{
  std::string display;
  // Seventy keys go in, and only kMaxModes of them are kept; the extra keys do not make the load
  // fail.
  for (int i = 0; i < 70; ++i)
    display += "m" + std::to_string(i) + "=1:A.DRV, \"B 640x480 256 colors\", \"100,96,96\"\r\n";
  writeIni(kInf, Inf(display, "640, 0, 60\r\n"));
  EXPECT_EQ(LoadCatalogueFrom(kInf), 0);
  EXPECT_EQ(g_modeCount, kMaxModes);
}

TEST_F(LoadCatalogueTest, UnreadableInfIsReportedAndNotKept)
{
  // The watcher answers the message box the load shows and records its text.
  testsupport::BoxWatcher answerer;
  // A file that cannot be read still returns 0; the failure shows only in the box and in the empty
  // tables.
  EXPECT_EQ(LoadCatalogueFrom("C:\\WINDOWS\\SYSTEM\\OEM7.INF"), 0);
  ASSERT_EQ(answerer.boxes().size(), 1u);
  EXPECT_NE(answerer.boxes()[0].text.find("OEM7.INF"), std::string::npos) << answerer.boxes()[0].text;
  EXPECT_NE(answerer.boxes()[0].text.find("not in the correct format"), std::string::npos);
  EXPECT_EQ(g_modeCount, 0);
  // A width of -1 in slot 0 is the end record in the first slot, so the rate table is empty.
  EXPECT_EQ(g_rateTable[0].width, -1);
  // Nothing was loaded, so the next run reads again.
  EXPECT_EQ(g_catalogueLoaded, 0);
}

}  // namespace
