// The mode catalogue of the demo drive: the OEMn.INF files, the marker, and the [display] entries with the
// files they name.
#include <set>

#include "demo_drive.h"

namespace demo {
namespace {

using CatalogueTest = DemoDriveTest;

std::string OemInfPath(int number) { return std::string(kSystemDir) + "\\OEM" + std::to_string(number) + ".INF"; }

bool CarriesMarker(const std::string& path) { return CommentTrim(Profile(path, "OEM", "OEM")) == "A1B23"; }

TEST_F(CatalogueTest, OnlyTheSystemsOwnInfCarriesTheMarker)
{
  // The utility enumerates OEM0.INF, OEM1.INF, ... up to the first gap and keeps the last file with the
  // marker; the other maker's file must be seen and passed over.
  std::vector<std::string> found;
  for (int n = 0; testsupport::FileExists(OemInfPath(n)); ++n)
    found.push_back(OemInfPath(n));
  ASSERT_EQ(found.size(), 2u);

  std::string chosen;
  for (const std::string& path : found)
    if (CarriesMarker(path))
      chosen = path;
  EXPECT_EQ(chosen, kOemInf);
  EXPECT_FALSE(CarriesMarker(kOtherInf));
  EXPECT_NE(Profile(kOtherInf, "OEM", "OEM"), kMissing) << "the other maker's file has a marker of its own";

  // The maker text is compared without a comment trim on one side, so it must carry none.
  EXPECT_EQ(Profile(kOemInf, "OEM", "oemmfr"), "Norvo");
  EXPECT_NE(Profile(kOtherInf, "OEM", "oemmfr"), "Norvo");
}

TEST_F(CatalogueTest, MarkerValueCarriesACommentThatTheTrimRemoves)
{
  const std::string raw = Profile(kOemInf, "OEM", "OEM");
  EXPECT_NE(raw, "A1B23");
  EXPECT_NE(raw.find(';'), std::string::npos);
  EXPECT_EQ(CommentTrim(raw), "A1B23");
}

TEST_F(CatalogueTest, DisplayEntriesAreTheExpectedModes)
{
  const std::vector<DisplayEntry> entries = ReadDisplayEntries(kOemInf);
  ASSERT_EQ(entries.size(), std::size(kModes));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ExpectedMode& expected = kModes[i];
    const DisplayEntry& entry = entries[i];
    SCOPED_TRACE(entry.key + "=" + entry.value);
    EXPECT_EQ(entry.key, expected.key);
    EXPECT_EQ(entry.driver(), expected.driver);

    const std::string description = entry.field(2);
    ASSERT_GE(description.size(), 2u);
    EXPECT_EQ(description.front(), '"');
    EXPECT_EQ(description.back(), '"');
    const ParsedMode mode = ParseModeText(description);
    EXPECT_TRUE(mode.ok);
    EXPECT_EQ(mode.width, expected.width);
    EXPECT_EQ(mode.height, expected.height);
    EXPECT_EQ(mode.colors, expected.colors);

    const Triple triple = ParseTriple(entry.field(3));
    EXPECT_TRUE(triple.ok);
    EXPECT_EQ(triple.aspect, 100);
    EXPECT_EQ(triple.logPixelsX, expected.logPixels);
    EXPECT_EQ(triple.logPixelsY, expected.logPixels);

    EXPECT_EQ(entry.field(10), expected.workSection);
  }
}

TEST_F(CatalogueTest, ModesSpanTheResolutionsAndColourDepths)
{
  std::set<int32_t> colours, widths;
  std::set<int> fonts;
  for (const DisplayEntry& entry : ReadDisplayEntries(kOemInf)) {
    const ParsedMode mode = ParseModeText(entry.field(2));
    colours.insert(mode.colors);
    widths.insert(mode.width);
    fonts.insert(ParseTriple(entry.field(3)).logPixelsY);
  }
  EXPECT_EQ(colours, (std::set<int32_t>{16, 256, 32768, 65536, 16777216}));
  EXPECT_EQ(widths, (std::set<int32_t>{640, 800, 1024, 1280}));
  EXPECT_EQ(fonts, (std::set<int>{96, 120}));
}

TEST_F(CatalogueTest, EntriesHaveEveryRequiredFieldAndFitTheReader)
{
  const std::vector<std::string> keys = KeyNames(kOemInf, "display");
  size_t listBytes = 1;
  for (const std::string& key : keys)
    listBytes += key.size() + 1;
  EXPECT_LT(listBytes, 2998u) << "the key list must fit the section reader's buffer";

  for (const DisplayEntry& entry : ReadDisplayEntries(kOemInf)) {
    SCOPED_TRACE(entry.key);
    EXPECT_LE(entry.value.size(), 255u);
    EXPECT_EQ(entry.fields.size(), 10u);
    for (size_t field : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u})
      EXPECT_FALSE(entry.field(field).empty()) << "field " << field;
    // Every file field carries a disk prefix, which the utility removes.
    for (size_t field : {1u, 4u, 5u, 6u, 7u, 9u})
      EXPECT_EQ(entry.field(field).substr(1, 1), ":") << "field " << field;
  }
}

TEST_F(CatalogueTest, EveryFileAnEntryNamesExistsExceptOneDriver)
{
  std::vector<std::string> missingDrivers;
  const std::vector<DisplayEntry> entries = ReadDisplayEntries(kOemInf);
  ASSERT_EQ(entries.size(), std::size(kModes));
  for (size_t i = 0; i < entries.size(); ++i) {
    const DisplayEntry& entry = entries[i];
    SCOPED_TRACE(entry.key);
    // 286 grabber, logo code, virtual display device, 386 grabber, logo data, and field 8 when it names one.
    for (size_t field : {4u, 5u, 6u, 7u, 8u, 9u}) {
      const std::string name = SkipDrive(entry.field(field));
      if (field == 8 && name.empty())
        continue;
      EXPECT_TRUE(ExistsInSystemDir(name)) << "field " << field << ": " << name;
    }
    EXPECT_EQ(ExistsInSystemDir(entry.driver()), kModes[i].installed) << entry.driver();
    if (!ExistsInSystemDir(entry.driver()))
      missingDrivers.push_back(entry.driver());
  }
  EXPECT_EQ(missingDrivers, std::vector<std::string>{"NVX16H.DRV"});
}

TEST_F(CatalogueTest, OfferedRowsLeaveOutTheMissingDriverBeforeTheLastEntry)
{
  // The list offers the entries whose drivers exist; the missing one stands before others, so that the rows
  // after it are not the [display] positions of their entries.
  const std::vector<DisplayEntry> entries = ReadDisplayEntries(kOemInf);
  std::vector<std::string> rows;
  size_t missingAt = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (ExistsInSystemDir(entries[i].driver()))
      rows.push_back(entries[i].key);
    else
      missingAt = i;
  }
  ASSERT_LT(missingAt, entries.size());
  EXPECT_LT(missingAt + 1, entries.size());
  EXPECT_EQ(rows.size(), entries.size() - 1);
  EXPECT_EQ(rows.at(missingAt), entries.at(missingAt + 1).key);
}

TEST_F(CatalogueTest, OtherMakersInfHasModesOfItsOwn)
{
  const std::vector<DisplayEntry> entries = ReadDisplayEntries(kOtherInf);
  ASSERT_FALSE(entries.empty());
  for (const DisplayEntry& entry : entries) {
    SCOPED_TRACE(entry.key);
    EXPECT_TRUE(ParseModeText(entry.field(2)).ok);
    EXPECT_FALSE(ExistsInSystemDir(entry.driver())) << "its drivers were never installed on this drive";
  }
}

}  // namespace
}  // namespace demo
