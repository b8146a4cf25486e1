// The sections that applying a mode reads from OEM0.INF: font sections, grabber font sections and work
// sections, and the files they name.
#include <map>
#include <set>

#include "demo_drive.h"

namespace demo {
namespace {

class SectionsTest : public DemoDriveTest {
protected:
  // The base fixture's SetUp runs first so the demo drive is in place before OEM0.INF is read; an
  // ASSERT here ends the test before its body runs.
  void SetUp() override
  {
    DemoDriveTest::SetUp();
    m_infText = ReadDosFile(kOemInf);
    ASSERT_FALSE(m_infText.empty());
    m_entries = ReadDisplayEntries(kOemInf);
    ASSERT_FALSE(m_entries.empty());
  }

  // Reports a missing section as a non-fatal failure and returns an empty section, so callers'
  // loops over its lines run zero times instead of crashing.
  LineSection Section(std::string_view name) const
  {
    std::optional<LineSection> section = ReadLineSection(m_infText, name);
    EXPECT_TRUE(section.has_value()) << "[" << name << "] is missing";
    if (!section)
      return {};
    EXPECT_TRUE(section->trailingComments.empty()) << "[" << name << "] has a comment after a line's text";
    return *section;
  }

  std::string m_infText;
  std::vector<DisplayEntry> m_entries;
};

// The four font sections applying a mode reads; each test below loops over all of them.
constexpr const char* kFontSections[] = {"oemfonts", "fixedfonts", "sysfonts", "fonts"};

TEST_F(SectionsTest, FontSectionLinesNameInstalledFiles)
{
  for (const char* name : kFontSections) {
    SCOPED_TRACE(name);
    const LineSection section = Section(name);
    EXPECT_FALSE(section.lines.empty());
    for (const std::string& line : section.lines) {
      SCOPED_TRACE(line);
      const std::vector<std::string> fields = SplitFields(line);
      // Each font line has three fields: a file with a disk prefix, a quoted name and a resolution
      // triple.
      ASSERT_EQ(fields.size(), 3u);
      // Checks only that the second character is a colon; the drive is skipped before the file is
      // looked up.
      EXPECT_EQ(fields[0].substr(1, 1), ":") << "a font file carries a disk prefix";
      EXPECT_TRUE(ExistsInSystemDir(SkipDrive(fields[0])));
      EXPECT_FALSE(QuoteTrim(QuoteTrim(fields[1])).empty());
      // The third field is either the common line that serves every mode or a triple that parses.
      EXPECT_TRUE(IsCommonFontLine(fields[2]) || ParseTriple(fields[2]).ok) << "triple " << fields[2];
    }
  }
}

TEST_F(SectionsTest, EveryModeFindsItsFonts)
{
  for (const DisplayEntry& entry : m_entries) {
    SCOPED_TRACE(entry.key);
    for (const char* name : kFontSections) {
      SCOPED_TRACE(name);
      int matching = 0;
      for (const std::string& line : Section(name).lines) {
        const std::string triple = SplitFields(line).at(2);
        // The conditional operator binds looser than ||, so a line counts once if it matches the
        // entry's own triple or is common.
        matching += TriplesMatch(triple, entry.field(3)) || IsCommonFontLine(triple) ? 1 : 0;
      }
      EXPECT_GE(matching, 1);
    }
  }
}

TEST_F(SectionsTest, TriplesMatchWhateverTheirQuotesAndBlanks)
{
  // [fixedfonts] writes its triples with blanks after the commas; they still serve the entries.
  const LineSection fixed = Section("fixedfonts");
  ASSERT_FALSE(fixed.lines.empty());
  const std::string triple = SplitFields(fixed.lines.front()).at(2);
  // The ", " proves this triple has blanks, yet it still equals the unspaced triple below and
  // differs from a triple with other numbers.
  EXPECT_NE(triple.find(", "), std::string::npos);
  EXPECT_TRUE(TriplesMatch(triple, "\"100,96,96\""));
  EXPECT_FALSE(TriplesMatch(triple, "\"100,120,120\""));
}

TEST_F(SectionsTest, CommonFontLinesServeEveryMode)
{
  // The OEM font and one [fonts] entry are the same for every resolution.
  for (const char* name : {"oemfonts", "fonts"}) {
    SCOPED_TRACE(name);
    int common = 0;
    for (const std::string& line : Section(name).lines)
      common += IsCommonFontLine(SplitFields(line).at(2)) ? 1 : 0;
    // Exactly one common line, not merely at least one.
    EXPECT_EQ(common, 1);
  }
  // The sections that take only their first matching line have no common line before a resolution's line.
  for (const char* name : {"fixedfonts", "sysfonts"})
    for (const std::string& line : Section(name).lines)
      EXPECT_FALSE(IsCommonFontLine(SplitFields(line).at(2))) << name << ": " << line;
}

TEST_F(SectionsTest, GrabberFontSectionsNameBothFontsOfEachLine)
{
  // A set removes duplicates, so a grabber shared by several entries is checked once.
  std::set<std::string> grabbers, withoutSection;
  for (const DisplayEntry& entry : m_entries)
    grabbers.insert(SkipDrive(entry.field(7)));
  for (const std::string& grabber : grabbers) {
    SCOPED_TRACE(grabber);
    std::optional<LineSection> section = ReadLineSection(m_infText, grabber);
    if (!section) {
      withoutSection.insert(grabber);
      continue;
    }
    EXPECT_TRUE(section->trailingComments.empty());
    EXPECT_FALSE(section->lines.empty());
    for (const std::string& line : section->lines) {
      SCOPED_TRACE(line);
      const std::vector<std::string> fields = SplitFields(line);
      // Each grabber line names two files, and both must carry a disk prefix and exist in the
      // system directory.
      ASSERT_EQ(fields.size(), 2u);
      for (const std::string& field : fields) {
        EXPECT_EQ(field.substr(1, 1), ":");
        EXPECT_TRUE(ExistsInSystemDir(SkipDrive(field))) << field;
      }
    }
  }
  // The section is optional: the true-colour grabber has none.
  EXPECT_EQ(withoutSection, std::set<std::string>{"NVXTC.3GR"});
  // Together with the set above, this pins the three distinct grabbers and which one lacks a
  // section.
  EXPECT_EQ(grabbers.size(), 3u);
}

enum class WorkKind { SetKey, DeleteAndSet, EnsureLine };

// How applying a mode treats a work-section line; nothing when the line is not one of the three kinds.
std::optional<WorkKind> KindOf(const std::string& oldText, const std::string& newText)
{
  // An empty text does not count as starting with an uppercase letter.
  auto upper = [](const std::string& t) { return !t.empty() && t.front() >= 'A' && t.front() <= 'Z'; };
  // The new text must be non-empty, must not start with A–Z and must contain '='; otherwise the
  // line is of no kind.
  if (newText.empty() || upper(newText) || newText.find('=') == std::string::npos)
    return std::nullopt;
  // Trailing blanks are removed from the old text, so an old text of only blanks counts as empty
  // and yields SetKey.
  std::string old = oldText;
  while (!old.empty() && old.back() == ' ')
    old.pop_back();
  if (old.empty())
    return WorkKind::SetKey;
  // Example: old "key=" with new "key=1" ends in '=' and starts lowercase, so it gives
  // DeleteAndSet.
  if (old.back() == '=' && !upper(old))
    return WorkKind::DeleteAndSet;
  // The old text equals the new one apart from case, so the line is only ensured present.
  if (EqualsIgnoringCase(old, newText))
    return WorkKind::EnsureLine;
  return std::nullopt;
}

TEST_F(SectionsTest, WorkSectionsAreWellFormed)
{
  std::set<std::string> names;
  for (const DisplayEntry& entry : m_entries)
    names.insert(entry.field(10));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const LineSection section = Section(name);
    EXPECT_FALSE(section.lines.empty());
    for (const std::string& line : section.lines) {
      SCOPED_TRACE(line);
      const std::vector<std::string> fields = SplitFields(line);
      // Field 2 is an INI file in C:\WINDOWS, field 3 its section, and fields 4 and 5 the old and
      // new texts.
      ASSERT_EQ(fields.size(), 6u);
      EXPECT_TRUE(testsupport::FileExists("C:\\WINDOWS\\" + fields[2])) << "INI file " << fields[2];
      EXPECT_FALSE(fields[3].empty());
      EXPECT_TRUE(KindOf(QuoteTrim(fields[4]), QuoteTrim(fields[5])).has_value());
    }
  }
}

TEST_F(SectionsTest, WorkSectionsSetDeleteAndAddDeviceLines)
{
  // operator[] inserts a zero count, so a kind never seen fails the checks at the end rather than
  // being missed.
  std::map<WorkKind, int> kinds;
  int deviceLines = 0;
  for (const char* name : {"nvxsmall", "nvxlarge", "nvxtrue"}) {
    for (const std::string& line : Section(name).lines) {
      const std::vector<std::string> fields = SplitFields(line);
      ASSERT_EQ(fields.size(), 6u);
      const std::string oldText = QuoteTrim(fields[4]), newText = QuoteTrim(fields[5]);
      const std::optional<WorkKind> kind = KindOf(oldText, newText);
      ASSERT_TRUE(kind.has_value()) << line;
      ++kinds[*kind];
      if (!StartsWithIgnoringCase(newText, "device="))
        continue;
      ++deviceLines;
      // The line joins the "device=" lines already in the section, and is not among them yet.
      std::optional<LineSection> target = ReadLineSection(ReadDosFile("C:\\WINDOWS\\" + fields[2]), fields[3]);
      ASSERT_TRUE(target.has_value()) << fields[2] << " [" << fields[3] << "]";
      int existing = 0;
      for (const std::string& present : target->lines) {
        existing += StartsWithIgnoringCase(present, "device=") ? 1 : 0;
        // No existing line already begins with the new text.
        EXPECT_NE(present.substr(0, newText.size()), newText);
      }
      EXPECT_GE(existing, 2);
      // substr(7) skips the seven characters of "device=" to reach the file name.
      EXPECT_TRUE(ExistsInSystemDir(newText.substr(7))) << newText;
    }
  }
  EXPECT_GE(kinds[WorkKind::SetKey], 1);
  EXPECT_GE(kinds[WorkKind::DeleteAndSet], 1);
  EXPECT_GE(kinds[WorkKind::EnsureLine], 1);
  // Only one device line exists across all three work sections.
  EXPECT_EQ(deviceLines, 1);
}

}  // namespace
}  // namespace demo
