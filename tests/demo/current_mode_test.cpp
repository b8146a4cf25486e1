// The Windows directory of the demo drive describes one mode of OEM0.INF as applied: system.ini, win.ini,
// the system's own keys, and win.com.
#include "demo_drive.h"
#include "windows.h"

namespace demo {
namespace {

// The fixture reads the maker's INF once per test, both as raw text for line sections and as
// parsed [display] entries. It then collects the entries that system.ini names as current; each
// test asserts there is exactly one before calling Current().
class CurrentModeTest : public DemoDriveTest {
protected:
  void SetUp() override
  {
    DemoDriveTest::SetUp();
    m_infText = ReadDosFile(kOemInf);
    m_entries = ReadDisplayEntries(kOemInf);
    ASSERT_FALSE(m_entries.empty());
    // An entry is current only when both the driver file and the description match system.ini
    // exactly; a matching driver alone is not enough.
    for (const DisplayEntry& entry : m_entries)
      if (Profile(kSystemIni, "boot", "display.drv") == entry.driver() &&
          Profile(kSystemIni, "boot.description", "display.drv") == entry.description())
        m_current.push_back(entry);
  }

  // at(0) throws when nothing matched, which is why every test checks m_current.size() first.
  const DisplayEntry& Current() const { return m_current.at(0); }

  std::vector<std::string> Lines(std::string_view section) const
  {
    // A missing section yields an empty list rather than a failure, so tests that need lines
    // assert that the list is not empty.
    std::optional<LineSection> lines = ReadLineSection(m_infText, section);
    return lines ? lines->lines : std::vector<std::string>{};
  }

  std::string m_infText;
  std::vector<DisplayEntry> m_entries;
  std::vector<DisplayEntry> m_current;   // the entries whose driver and description system.ini names
};

TEST_F(CurrentModeTest, SystemIniNamesExactlyOneEntry)
{
  // Both texts are compared exactly, as the utility does when it sees that a mode is already current.
  ASSERT_EQ(m_current.size(), 1u);
  const DisplayEntry& entry = Current();
  EXPECT_EQ(entry.key, "nvx640a");
  const ParsedMode mode = ParseModeText(entry.field(2));
  EXPECT_EQ(mode.width, 640);
  EXPECT_EQ(mode.height, 480);
  EXPECT_EQ(mode.colors, 16);
  const Triple aspect = ParseTriple(Profile(kSystemIni, "boot.description", "aspect"));
  EXPECT_TRUE(aspect.ok);
  EXPECT_EQ(aspect.logPixelsX, 96);
  EXPECT_EQ(aspect.logPixelsY, 96);
}

TEST_F(CurrentModeTest, SystemIniHoldsTheEntrysFiles)
{
  ASSERT_EQ(m_current.size(), 1u);
  const DisplayEntry& entry = Current();
  // Entry fields map onto system.ini keys as follows: field 3 is the aspect triple, with its
  // quotes trimmed; field 4 is the 286 grabber, field 6 the virtual display device and field 7 the
  // 386 grabber, each without its drive prefix.
  EXPECT_EQ(Profile(kSystemIni, "boot.description", "aspect"), QuoteTrim(entry.field(3)));
  EXPECT_EQ(Profile(kSystemIni, "boot", "286grabber"), SkipDrive(entry.field(4)));
  EXPECT_EQ(Profile(kSystemIni, "boot", "386grabber"), SkipDrive(entry.field(7)));
  EXPECT_EQ(Profile(kSystemIni, "386enh", "display"), SkipDrive(entry.field(6)));
  // The preview is offered only while the maker's virtual display device is Windows' display device.
  EXPECT_TRUE(StartsWithIgnoringCase(Profile(kSystemIni, "386enh", "display"), "vddnvx"));
}

TEST_F(CurrentModeTest, SystemsOwnKeysPointAtTheCurrentMode)
{
  ASSERT_EQ(m_current.size(), 1u);
  EXPECT_EQ(Profile(kSystemIni, "boot.description", "DisplayInf"), "OEM0.INF");
  EXPECT_EQ(Profile(kSystemIni, "Norvo", "DisplayInf"), "OEM0.INF");
  // The section is written "Norvo" and "norvo"; both name it.
  EXPECT_EQ(Profile(kSystemIni, "norvo", "vidselect"), "C:\\NORVO\\NVXMODE.EXE");

  // DisplayIndex is the 1-based row of the list, which offers only the entries whose drivers exist.
  const int index = static_cast<int>(GetPrivateProfileInt("Norvo", "DisplayIndex", 0, kSystemIni));
  // Rows are rebuilt the way the list offers them. Given entries A, B and C where B's driver is
  // absent, C is row 2, so DisplayIndex=2 must name C.
  std::vector<std::string> rows;
  for (const DisplayEntry& entry : m_entries)
    if (ExistsInSystemDir(entry.driver()))
      rows.push_back(entry.key);
  ASSERT_GE(index, 1);
  ASSERT_LE(static_cast<size_t>(index), rows.size());
  EXPECT_EQ(rows[static_cast<size_t>(index - 1)], Current().key);
}

TEST_F(CurrentModeTest, RecordedRefreshRateIsOfferedForTheCurrentMode)
{
  ASSERT_EQ(m_current.size(), 1u);
  const std::vector<RateSet> sets = ParseRateSets(Lines("RefreshRates"));
  const ParsedMode mode = ParseModeText(Current().field(2));
  const RateSet* set = FindRateSet(sets, mode.width, mode.colors);
  ASSERT_NE(set, nullptr);
  // The key is "refresh" plus the width, plus "_" and Log2 of the colour count when the set has
  // one. A 640-wide set for 16 colours, whose Log2 is 4, gives refresh640_4; a set with colors 0
  // gives plain refresh640.
  const std::string key = set->colors == 0 ? "refresh" + std::to_string(set->width)
                                           : "refresh" + std::to_string(set->width) + "_" +
                                                 std::to_string(Log2(static_cast<uint32_t>(set->colors)));
  const int rate = static_cast<int>(GetPrivateProfileInt("Norvo", key.c_str(), 0, kSystemIni));
  // label becomes the 0-based position of the recorded rate in the set. For rates {60, 72, 75} and
  // a recorded 72, frequency must read "1".
  size_t label = 0;
  while (label < set->rates.size() && set->rates[label] != rate)
    ++label;
  ASSERT_LT(label, set->rates.size()) << key << "=" << rate << " is not a rate of the set";
  EXPECT_GT(rate, 0) << "a hidden rate is never chosen";
  EXPECT_EQ(Profile(kSystemIni, "Norvo", "frequency"), std::to_string(label));

  // Every recorded refresh key names a set of the table.
  for (const std::string& name : KeyNames(kSystemIni, "Norvo")) {
    // Only keys beginning with "refresh", matched in any case, are checked against the table.
    if (!StartsWithIgnoringCase(name, "refresh"))
      continue;
    SCOPED_TRACE(name);
    bool known = false;
    for (const RateSet& candidate : sets) {
      std::string candidateKey = "refresh" + std::to_string(candidate.width);
      if (candidate.colors != 0)
        candidateKey += "_" + std::to_string(Log2(static_cast<uint32_t>(candidate.colors)));
      known = known || EqualsIgnoringCase(name, candidateKey);
    }
    EXPECT_TRUE(known);
  }
}

TEST_F(CurrentModeTest, FontsOfTheCurrentModeAreInstalled)
{
  ASSERT_EQ(m_current.size(), 1u);
  const std::string triple = Current().field(3);
  struct BootFont {
    const char* section;
    const char* key;
  };
  constexpr BootFont kBootFonts[] = {
      {"oemfonts", "oemfonts.fon"}, {"fixedfonts", "fixedfon.fon"}, {"sysfonts", "fonts.fon"}};
  // Each boot font key must name the first line of its section whose triple matches the current
  // entry or which is common to every mode. The break stops at that first line, so later matching
  // lines do not count.
  for (const BootFont& font : kBootFonts) {
    SCOPED_TRACE(font.section);
    std::string first;
    for (const std::string& line : Lines(font.section)) {
      const std::vector<std::string> fields = SplitFields(line);
      if (TriplesMatch(fields.at(2), triple) || IsCommonFontLine(fields.at(2))) {
        first = SkipDrive(fields[0]);
        break;
      }
    }
    EXPECT_EQ(Profile(kSystemIni, "boot", font.key), first);
  }

  // win.ini [fonts] holds every matching line of [fonts] and none of the others.
  int installed = 0;
  for (const std::string& line : Lines("fonts")) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = SplitFields(line);
    const std::string description = QuoteTrim(QuoteTrim(fields.at(1)));
    if (TriplesMatch(fields.at(2), triple) || IsCommonFontLine(fields.at(2))) {
      EXPECT_EQ(Profile(kWinIni, "fonts", description), SkipDrive(fields[0]));
      ++installed;
    } else {
      EXPECT_EQ(Profile(kWinIni, "fonts", description), kMissing);
    }
  }
  // Matched lines must account for every key in win.ini [fonts], so that section holds nothing
  // beyond them.
  EXPECT_EQ(static_cast<size_t>(installed), KeyNames(kWinIni, "fonts").size());
}

TEST_F(CurrentModeTest, GrabberFontsOfTheCodePageAreInstalled)
{
  ASSERT_EQ(m_current.size(), 1u);
  // The code page defaults to 437 when the key is absent. With 437, each grabber font key maps to
  // itself; otherwise it maps to field 1 of its line.
  const int codePage = static_cast<int>(GetPrivateProfileInt("boot.description", "codepage", 437, kSystemIni));
  // The section that lists the grabber fonts is named after the 386 grabber file, without its
  // drive.
  const std::vector<std::string> lines = Lines(SkipDrive(Current().field(7)));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = SplitFields(line);
    const std::string key = SkipDrive(fields.at(0));
    EXPECT_EQ(Profile(kSystemIni, "386enh", key), codePage == 437 ? key : SkipDrive(fields.at(1)));
  }
}

TEST_F(CurrentModeTest, WorkSectionOfTheCurrentModeIsInEffect)
{
  ASSERT_EQ(m_current.size(), 1u);
  const std::vector<std::string> lines = Lines(Current().field(10));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = SplitFields(line);
    ASSERT_EQ(fields.size(), 6u);
    // Fields of a work line: [2] is the INI file in C:\WINDOWS, [3] the section, [4] the old
    // "key=" text and [5] the new "key=value" text. For example, old "a=" with new "b= 1" expects
    // a to be gone and b to read the trimmed "1".
    const std::string ini = "C:\\WINDOWS\\" + fields[2];
    const std::string oldText = QuoteTrim(fields[4]), newText = QuoteTrim(fields[5]);
    const size_t equals = newText.find('=');
    ASSERT_NE(equals, std::string::npos);
    if (!oldText.empty() && oldText.back() == '=') {
      EXPECT_EQ(Profile(ini, fields[3], oldText.substr(0, oldText.size() - 1)), kMissing) << "deleted key";
    }
    EXPECT_EQ(Profile(ini, fields[3], newText.substr(0, equals)), Trim(newText.substr(equals + 1)));
  }
}

TEST_F(CurrentModeTest, WinComIsTheLoaderWithTheCurrentLogo)
{
  // win.com is rebuilt from pieces that all come from the system directory: win.cnf, logo code, logo data.
  ASSERT_EQ(m_current.size(), 1u);
  // The expected WIN.COM is exactly the loader, then the logo code from field 5, then the logo
  // data from field 9, in that order.
  const std::string loader = ReadDosFile(std::string(kSystemDir) + "\\WIN.CNF");
  const std::string code = ReadDosFile(std::string(kSystemDir) + "\\" + SkipDrive(Current().field(5)));
  const std::string data = ReadDosFile(std::string(kSystemDir) + "\\" + SkipDrive(Current().field(9)));
  ASSERT_FALSE(loader.empty());
  ASSERT_FALSE(code.empty());
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(ReadDosFile("C:\\WINDOWS\\WIN.COM"), loader + code + data);
}

TEST_F(CurrentModeTest, EveryModesWinComPiecesCanBeRead)
{
  // A piece is read in one read of at most 65,535 bytes.
  const std::string loader = ReadDosFile(std::string(kSystemDir) + "\\WIN.CNF");
  EXPECT_FALSE(loader.empty());
  // A size of 65,536 or more could not be read in the single read, so every piece must stay below
  // it.
  EXPECT_LT(loader.size(), 65536u);
  for (const DisplayEntry& entry : m_entries) {
    SCOPED_TRACE(entry.key);
    for (size_t field : {5u, 9u}) {
      const std::string piece = ReadDosFile(std::string(kSystemDir) + "\\" + SkipDrive(entry.field(field)));
      EXPECT_FALSE(piece.empty()) << "field " << field;
      EXPECT_LT(piece.size(), 65536u) << "field " << field;
    }
  }
}

TEST_F(CurrentModeTest, OtherSettingsTheUtilityReads)
{
  // Icon titles of the left preview pane.
  EXPECT_NE(Profile(kWinIni, "desktop", "IconTitleSize"), kMissing);
  // GetPrivateProfileInt returns an unsigned value, hence the comparison with 8u.
  EXPECT_EQ(GetPrivateProfileInt("desktop", "IconTitleSize", 0, kWinIni), 8u);
  // Control Panel finds the library through [MMCPL].
  bool named = false;
  // Any key of [MMCPL] may name the library; the value is compared without regard to case.
  for (const std::string& key : KeyNames(kControlIni, "MMCPL"))
    named = named || EqualsIgnoringCase(Profile(kControlIni, "MMCPL", key), "C:\\NORVO\\NVXMODED.DLL");
  EXPECT_TRUE(named);
  EXPECT_FALSE(KeyNames(kProgmanIni, "Settings").empty());
  EXPECT_TRUE(testsupport::FileExists("C:\\NORVO\\README.TXT"));
}

}  // namespace
}  // namespace demo
