// The rows of the mode list: installed modes only, their row texts, the map from rows to entries of the
// mode table, and the row preselected from [Norvo] DisplayIndex.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::kSystemIni;

constexpr char kDemoInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";

class ModeListTest : public CatalogueTest {
protected:
  // Gathers every row text passed to the callback, and checks that the returned count, the rows
  // actually delivered and g_rowCount all agree, so each test that lists also checks the global
  // row count.
  std::vector<std::string> list(const char* inf)
  {
    std::vector<std::string> rows;
    const int16_t count = ListModeRows(inf, [&rows](const char* row) { rows.emplace_back(row); });
    EXPECT_EQ(count, static_cast<int16_t>(rows.size()));
    EXPECT_EQ(g_rowCount, count);
    return rows;
  }
};

TEST_F(ModeListTest, DemoDriveRowsSkipTheMissingDriver)
{
  copyDemo();
  // The catalogue must be loaded before ListModeRows can build rows and the row map.
  ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
  const std::vector<std::string> rows = list(kDemoInf);
  const std::vector<std::string> expected = {
      "NVR-24\t640x480\t16 colors\t(Small fonts)",
      "NVR-24\t640x480\t256 colors\t(Small fonts)",
      "NVR-24\t800x600\t16 colors\t(Small fonts)",
      "NVR-24\t800x600\t256 colors\t(Small fonts)",
      "NVR-24\t800x600\t256 colors\t(Large fonts)",
      "NVR-24\t800x600\t65535 col.\t(Small fonts)",
      "NVR-24\t1024x768\t256 colors\t(Large fonts)",
      "NVR-24\t1024x768\t32768 colors\t(Large fonts)",
      "NVR-24\t1280x1024\t256 colors\t(Large fonts)",
      "NVR-24\t640x480\t16 million colors\t(Small fonts)",
  };
  EXPECT_EQ(rows, expected);

  // nvx1280a (position 8) has no row: rows 8 and 9 show positions 9 and 10.
  constexpr int16_t kEntries[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
  // Each row is checked both ways, so EntryOfRow and RowOfEntry stay exact inverses over all ten
  // rows.
  for (int16_t row = 0; row < 10; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(EntryOfRow(ModeRow{row}).value, kEntries[row]);
    EXPECT_EQ(RowOfEntry(DisplayEntry{kEntries[row]}).value, row);
  }
  // Rows before the first or past the last (10 rows here) map to no entry.
  EXPECT_EQ(EntryOfRow(ModeRow{-1}).value, -1);
  EXPECT_EQ(EntryOfRow(ModeRow{10}).value, -1);
  // Entry 8 exists in the table but was skipped for its missing driver, so it has no row.
  EXPECT_EQ(RowOfEntry(DisplayEntry{8}).value, -1);
  // The entry of a row is the mode the row text describes.
  EXPECT_EQ(g_modeTable[EntryOfRow(ModeRow{8}).value].colors, 256);
  EXPECT_EQ(g_modeTable[EntryOfRow(ModeRow{8}).value].width, 1280);
}

TEST_F(ModeListTest, NoDriverInstalledGivesNoRows)
{
  copyDemo();
  ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
  // With every driver of the demo modes gone, no mode is installed and the list is empty.
  for (const char* driver : {"NVX4.DRV", "NVX8.DRV", "NVX15.DRV", "NVX16.DRV", "NVX24.DRV"})
    removeFile(std::string("C:\\WINDOWS\\SYSTEM\\") + driver);
  EXPECT_TRUE(list(kDemoInf).empty());
}

TEST_F(ModeListTest, DriverNamesStayInTheSystemDirectory)
{
  // Files outside the system directory that the names below would reach.
  writeFile("C:\\WINDOWS\\OUT.DRV", "x");
  writeFile("C:\\OUT.DRV", "x");
  writeFile("C:\\WINDOWS\\SYSTEM\\IN.DRV", "x");
  // All six keys share this mode text and differ only in the driver name; they are entries 0 to 5
  // in key order.
  const std::string mode = "\"B 640x480 256 colors\", \"100,96,96\"\r\n";
  writeIni("C:\\WINDOWS\\SYSTEM\\OEM0.INF",
           "[display]\r\n"
           "a=1:..\\OUT.DRV, " + mode +
           "b=C:\\OUT.DRV, " + mode +
           "c=2:\\OUT.DRV, " + mode +
           "d=2:IN.DRV, " + mode +
           "e=in.drv, " + mode +
           "f=1:.., " + mode +
           "[RefreshRates]\r\n640, 0, 60\r\n");
  ASSERT_EQ(LoadCatalogueFrom("C:\\WINDOWS\\SYSTEM\\OEM0.INF"), 0);
  // Only d and e (entries 3 and 4) are listed: each names a file in the system directory, and the
  // lower-case "in.drv" still counts; names with a drive, a leading backslash or ".." are not
  // listed.
  EXPECT_EQ(list("C:\\WINDOWS\\SYSTEM\\OEM0.INF").size(), 2u);
  EXPECT_EQ(EntryOfRow(ModeRow{0}).value, 3);
  EXPECT_EQ(EntryOfRow(ModeRow{1}).value, 4);
}

TEST_F(ModeListTest, OnlyKeysWithAModeEntryAreListed)
{
  std::string display = "[display]\r\n";
  // Seventy keys, all with the same installed driver, so only the kMaxModes cap can limit the
  // rows.
  for (int i = 0; i < 70; ++i)
    display += "m" + std::to_string(i) + "=1:A.DRV, \"B 640x480 256 colors\", \"100,96,96\"\r\n";
  writeFile("C:\\WINDOWS\\SYSTEM\\A.DRV", "x");
  writeIni("C:\\WINDOWS\\SYSTEM\\OEM0.INF", display + "[RefreshRates]\r\n640, 0, 60\r\n");
  ASSERT_EQ(LoadCatalogueFrom("C:\\WINDOWS\\SYSTEM\\OEM0.INF"), 0);
  EXPECT_EQ(list("C:\\WINDOWS\\SYSTEM\\OEM0.INF").size(), static_cast<size_t>(kMaxModes));
  // No key is skipped, so the last row maps to the entry with the same number.
  EXPECT_EQ(EntryOfRow(ModeRow{kMaxModes - 1}).value, kMaxModes - 1);
}

TEST_F(ModeListTest, PreselectedRowFromDisplayIndex)
{
  copyDemo();
  ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
  // Listing builds the row map that PreselectedRow reads.
  list(kDemoInf);
  struct Case {
    const char* displayIndex;   // null: no key
    uint16_t rateSelection;
    int16_t row;
  };
  // DisplayIndex counts entries from 1: "10" is entry 9, shown at row 8. With rateSelection 1, a
  // missing, zero or negative index falls back to row 0, but an index naming an unlisted entry
  // still gives -1.
  constexpr Case kCases[] = {
      {"1", 0, 0},
      {"3", 0, 2},
      {"8", 1, 7},
      {"10", 0, 8},      // entry 9 is shown at row 8
      {"11", 0, 9},
      {"9", 0, -1},      // entry 8, whose driver is missing, selects nothing
      {"9", 1, -1},
      {"12", 0, -1},     // larger than the catalogue
      {"0", 0, -1},
      {"0", 1, 0},       // choosing a rate: the first row
      {nullptr, 0, -1},
      {nullptr, 1, 0},
      {"-1", 1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.displayIndex ? c.displayIndex : "(none)") + " rate " +
                 std::to_string(c.rateSelection));
    // A null value deletes the key, which gives the "no key" cases.
    WritePrivateProfileString("Norvo", "DisplayIndex", c.displayIndex, kSystemIni);
    EXPECT_EQ(PreselectedRow(c.rateSelection).value, c.row);
  }
}

}  // namespace
