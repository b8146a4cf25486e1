// The refresh-rate routines that work on the rate table: key names, the label a rate-list row shows, the
// first offered label, and the test for the maker's virtual display device.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::ResetCatalogue;

// ---- REFRESHKEY -------------------------------------------------------------------------------------------

struct KeyCase {
  int16_t width;
  int32_t colors;
  const char* key;
};

constexpr KeyCase kKeyCases[] = {
    {1024, 256, "refresh1024_8"},
    {1024, 32768, "refresh1024_15"},
    {1024, 0, "refresh1024"},
    {640, 16777216, "refresh640_24"},
    {800, 65536, "refresh800_16"},
    {640, 16, "refresh640_4"},
    {800, 65535, "refresh800_15"},   // MYLOG2 rounds down
    {-1, 0, "refresh-1"},
};

TEST(RatesRefreshKey, NamesWidthAndDepth)
{
  for (const auto& c : kKeyCases) {
    SCOPED_TRACE(c.key);
    char key[kRefreshKeySize];
    memset(key, 'Z', sizeof(key));
    REFRESHKEY(key, c.width, c.colors);
    EXPECT_STREQ(key, c.key);
  }
}

// ---- RATELABELINDEX and FIRSTOFFEREDRATE ------------------------------------------------------------------

// Puts one rate set with the given labels into the table and points mode entry 0 at it.
void OneSet(std::initializer_list<const char*> labels)
{
  ResetCatalogue();
  RateSet& set = g_rateTable[2];
  set.width = 800;
  int k = 0;
  for (const char* label : labels) strcpy(set.labels[k++], label);
  g_rateTable[3].width = -1;
  g_rateSetIndex[0] = 2;
  g_modeCount = 1;
}

struct LabelCase {
  std::initializer_list<const char*> labels;
  int16_t listRow;
  int16_t index;
};

const LabelCase kLabelCases[] = {
    {{"60 Hz", "72 Hz", "75 Hz"}, 0, 0},
    {{"60 Hz", "72 Hz", "75 Hz"}, 2, 2},
    {{"43 Hz", "-60 Hz", "70 Hz"}, 0, 0},
    {{"43 Hz", "-60 Hz", "70 Hz"}, 1, 2},              // the hidden label keeps its index
    {{"-56 Hz", "60 Hz", "70 Hz"}, 0, 1},
    {{"-56 Hz", "60 Hz", "70 Hz"}, 1, 2},
    {{"43 Hz", "60 Hz", "70 Hz", "72 Hz", "-75 Hz"}, 3, 3},
    {{"60 Hz", "72 Hz"}, 5, 5},                        // past the labels: the row itself
    {{"60 Hz", "72 Hz"}, -1, -1},                      // no rate row: no rate chosen
    {{}, 3, 3},                                        // a set without labels answers the row
    {{}, -1, -1},
};

TEST(RatesLabelIndex, ListRowToLabel)
{
  for (const auto& c : kLabelCases) {
    OneSet(c.labels);
    SCOPED_TRACE(std::string(g_rateTable[2].labels[0]) + " list row " + std::to_string(c.listRow));
    EXPECT_EQ(RATELABELINDEX(0, c.listRow), c.index);
  }
  ResetCatalogue();
}

struct FirstCase {
  std::initializer_list<const char*> labels;
  int16_t first;
};

const FirstCase kFirstCases[] = {
    {{"60 Hz", "72 Hz"}, 0},
    {{"-56 Hz", "60 Hz", "70 Hz"}, 1},
    {{"-56 Hz", "-60 Hz", "70 Hz"}, 2},
    {{"-56 Hz", "-60 Hz"}, 0},   // nothing offered
    {{}, 0},
};

TEST(RatesFirstOffered, SkipsHiddenLabels)
{
  for (const auto& c : kFirstCases) {
    OneSet(c.labels);
    SCOPED_TRACE(g_rateTable[2].labels[0]);
    EXPECT_EQ(FIRSTOFFEREDRATE(0), c.first);
  }
  ResetCatalogue();
}

TEST(RatesFirstOffered, EntriesOutsideTheTableHaveNoSet)
{
  OneSet({"-56 Hz", "60 Hz"});
  EXPECT_EQ(FIRSTOFFEREDRATE(-1), 0);
  EXPECT_EQ(FIRSTOFFEREDRATE(kMaxModes), 0);
  EXPECT_EQ(RATELABELINDEX(kMaxModes, 1), 1);
  ResetCatalogue();
}

// ---- OWNVDDACTIVE -----------------------------------------------------------------------------------------

class RatesVddTest : public CatalogueTest {};

TEST_F(RatesVddTest, DisplayDeviceNamesTheMakersDevice)
{
  struct Case {
    const char* ini;   // system.ini content
    int16_t active;
  };
  constexpr Case kCases[] = {
      {"[386enh]\r\ndisplay=vddnvx.386\r\n", 1},
      {"[386enh]\r\ndisplay=VDDNVX.386\r\n", 1},
      {"[386Enh]\r\ndisplay=  VddNvx\r\n", 1},
      {"[386enh]\r\ndisplay=*vddvga\r\n", 0},
      {"[386enh]\r\ndisplay=vddnv\r\n", 0},
      {"[386enh]\r\ndisplay=xvddnvx.386\r\n", 0},
      {"[386enh]\r\ndevice=vddnvx.386\r\n", 0},
      {"[boot]\r\ndisplay.drv=NVX4.DRV\r\n", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ini);
    writeIni(cataloguetest::kSystemIni, c.ini);
    EXPECT_EQ(OWNVDDACTIVE(), c.active);
  }
}

}  // namespace
