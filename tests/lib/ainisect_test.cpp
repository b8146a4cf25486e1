// The section reader on small fixture files: both modes, headers in other case, comments, ^Z, the size
// limit, quoted fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <plat/memory.h>

#include "lib_fixture.h"
#include "nvxmoded.h"
#include "support/box_watcher.h"

namespace {

using libtest::LibTest;
using testsupport::BoxWatcher;

constexpr const char* kInf = "C:\\WINDOWS\\SYSTEM\\OEM1.INF";

constexpr const char* kInfText =
    "[OEM]\r\n"
    "OEM=A1B23\r\n"
    "; see [display] below\r\n"
    "[DISPLAY]\r\n"
    "v1=nvx.drv,\"NVX 640x480 (256 colors)\",\"100,96,96\"\r\n"
    "v2=\r\n"
    "v3=  spaced , value \r\n"
    "[refreshrates]\r\n"
    "lower=1\r\n"
    "[RefreshRates]\r\n"
    "; comment\r\n"
    "\r\n"
    "  640, 8 ,60,72\r\n"
    "\t800,\"a;b\",56 ; tail\r\n"
    "\"a,b\", c\r\n"
    "[fonts]\r\n"
    "last line";

// Every line of the section, each as its list of fields.
std::vector<std::vector<std::string>> ReadLines(AINISECT& reader)
{
  std::vector<std::vector<std::string>> lines;
  while (reader.NEXTLINE()) {
    std::vector<std::string> fields;
    for (const char* field = reader.NEXTFIELD(0); field; field = reader.NEXTFIELD(0)) fields.emplace_back(field);
    lines.push_back(fields);
  }
  return lines;
}

using Lines = std::vector<std::vector<std::string>>;

TEST_F(LibTest, WholeFileModeReadsTheLinesOfASection)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "RefreshRates", 0), 1);
  // The comment line and the empty line are skipped; a comment after text ends its line.
  EXPECT_EQ(ReadLines(reader), (Lines{{"640", "8", "60", "72"}, {"800", "\"a;b\"", "56"}, {"\"a,b\"", "c"}}));
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
}

TEST_F(LibTest, HeaderCaseRule)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  // A lower-case name matches a header in capitals ...
  ASSERT_EQ(reader.READ(kInf, "display", 0), 1);
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_STREQ(reader.NEXTFIELD(0), "v1=nvx.drv");
  // ... but an upper-case letter of the name matches only itself: "[refreshrates]" is passed over.
  ASSERT_EQ(reader.READ(kInf, "RefreshRates", 0), 1);
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_STREQ(reader.NEXTFIELD(0), "640");
  EXPECT_EQ(reader.READ(kInf, "REFRESHRATES", 0), 0);
}

TEST_F(LibTest, AHeaderAfterASemicolonIsPassedOver)
{
  writeFile(kInf, "[a]\r\nx=1 ; [b]\r\ny=2\r\n; [b]\r\n[b]\r\nfound\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "b", 0), 1);
  EXPECT_STREQ(reader.NEXTLINE(), "found");
  // The section [a] ends only at the real header: the commented ones do not end it. Its last line, a comment,
  // comes back as a line of blanks.
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"x=1"}, {"y=2"}, {""}}));
}

TEST_F(LibTest, ABracketInAValueEndsTheSection)
{
  writeFile(kInf, "[a]\r\nx=1\r\ny=[z]\r\nw=3\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_STREQ(reader.VALUE(), "x=1");
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_STREQ(reader.VALUE(), "y=");
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
}

struct LastLineCase {
  const char* name;
  const char* text;
  const char* section;
  Lines lines;
  const char* lastValue;   // VALUE after the last line: blanks and line breaks are kept, fields trim them
};

// Blanks and line breaks met at a line's start belong to the line: a comment-only or blank last line of a
// section, which no line follows to take them, comes back as a line of blanks.
TEST_F(LibTest, ABlankOrCommentLastLineOfASectionIsALineOfBlanks)
{
  const LastLineCase cases[] = {
      {"comment line before the next section", "[a]\r\nx\r\n; note\r\n[b]\r\ny\r\n", "a", {{"x"}, {""}}, "\r\n"},
      {"blank line before the next section", "[a]\r\nx\r\n  \r\n[b]\r\ny\r\n", "a", {{"x"}, {""}}, "  \r\n"},
      {"blank and comment lines before the next section", "[a]\r\nx\r\n  \r\n; note\r\n[b]\r\n", "a",
       {{"x"}, {""}}, "  \r\n\r\n"},
      {"comment line at the end of the file", "[b]\r\ny\r\n; last\r\n", "b", {{"y"}, {""}}, "\r\n"},
      {"blank line at the end of the file", "[b]\r\ny\r\n \t\r\n", "b", {{"y"}, {""}}, " \r\n"},
      {"blank line, then a comment without a line break", "[b]\r\ny\r\n \t\r\n; last", "b", {{"y"}, {""}},
       " \r\n"},
      {"a section of one comment line", "[a]\r\n; only\r\n[b]\r\n", "a", {{""}}, "\r\n"},
      // A comment that the end of the file cuts before its line break leaves nothing in the line.
      {"comment without a line break at the end of the file", "[b]\r\ny\r\n; last", "b", {{"y"}}, "y"},
      // Empty lines go with the line break of the line before them.
      {"empty lines before the next section", "[a]\r\nx\r\n\r\n\r\n[b]\r\n", "a", {{"x"}}, "x"},
  };
  for (const LastLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(kInf, c.text);
    AINISECT reader;
    ASSERT_EQ(reader.READ(kInf, c.section, 0), 1);
    Lines lines;
    std::string lastValue;
    while (reader.NEXTLINE()) {
      lastValue = reader.VALUE();
      std::vector<std::string> fields;
      for (const char* field = reader.NEXTFIELD(0); field; field = reader.NEXTFIELD(0)) fields.emplace_back(field);
      lines.push_back(fields);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(lastValue, c.lastValue);
    EXPECT_EQ(reader.NEXTLINE(), nullptr);
  }
}

TEST_F(LibTest, TheLastSectionRunsToTheEndOfTheText)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "fonts", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"last line"}}));
}

TEST_F(LibTest, TrailingCtrlZReadAsTheEndOfTheFile)
{
  writeFile(kInf, "[a]\r\nline one\r\nline two\x1a\x1a\x1a");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"line one"}, {"line two"}}));
}

TEST_F(LibTest, ACtrlZInsideASectionEndsIt)
{
  writeFile(kInf, "[a]\r\nx\r\ny\x1az\r\nw\r\n[b]\r\n\x1a\r\nv\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"x"}, {"y"}}));
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  ASSERT_EQ(reader.READ(kInf, "b", 0), 1);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
}

TEST_F(LibTest, LeadingTabsAreDroppedAndSpacesKept)
{
  writeFile(kInf, "[a]\r\n\t\tx\r\n  y  \r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_STREQ(reader.NEXTLINE(), "x");
  EXPECT_STREQ(reader.NEXTLINE(), "  y  ");
  EXPECT_STREQ(reader.NEXTFIELD(0), "y");
}

TEST_F(LibTest, AQuoteDoesNotHoldALineBreak)
{
  writeFile(kInf, "[a]\r\n\"open, quote\r\nnext\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"\"open, quote"}, {"next"}}));
}

TEST_F(LibTest, ALineLongerThanTheValueBufferIsCut)
{
  const std::string longLine(300, 'L');
  writeFile(kInf, "[a]\r\n" + longLine + "\r\nshort\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(std::string(reader.NEXTLINE()), std::string(255, 'L'));
  EXPECT_STREQ(reader.NEXTLINE(), "short");
}

TEST_F(LibTest, FieldsOfAModeValue)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "display", 1), 1);
  ASSERT_STREQ(reader.NEXTNAME(), "v1");
  EXPECT_STREQ(reader.NEXTFIELD(1), "\"NVX 640x480 (256 colors)\"");
  EXPECT_STREQ(reader.NEXTFIELD(0), "\"100,96,96\"");
  EXPECT_EQ(reader.NEXTFIELD(0), nullptr);
  EXPECT_EQ(reader.NEXTFIELD(0), nullptr);
}

TEST_F(LibTest, KeyListModeWalksNamesAndValues)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "display", 1), 1);
  std::vector<std::string> names;
  std::vector<std::string> firstFields;
  for (const char* name = reader.NEXTNAME(); name; name = reader.NEXTNAME()) {
    names.emplace_back(name);
    const char* field = reader.NEXTFIELD(0);
    ASSERT_NE(field, nullptr);
    firstFields.emplace_back(field);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"v1", "v2", "v3"}));
  // A key with an empty value gives one empty field.
  EXPECT_EQ(firstFields, (std::vector<std::string>{"nvx.drv", "", "spaced"}));
  // After the end the walk starts again with the first name.
  EXPECT_STREQ(reader.NEXTNAME(), "v1");
}

TEST_F(LibTest, AnEmptyValueGivesOneEmptyFieldThenNull)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "display", 1), 1);
  reader.NEXTNAME();
  ASSERT_STREQ(reader.NEXTNAME(), "v2");
  EXPECT_STREQ(reader.VALUE(), "");
  EXPECT_STREQ(reader.NEXTFIELD(0), "");
  EXPECT_EQ(reader.NEXTFIELD(0), nullptr);
}

TEST_F(LibTest, AValueOf255CharactersKeepsItsEndMark)
{
  const std::string value(255, 'v');
  writeFile(kInf, "[a]\r\nk=" + value + ",\r\nk2=x\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 1), 1);
  ASSERT_STREQ(reader.NEXTNAME(), "k");
  EXPECT_EQ(std::string(reader.NEXTFIELD(0)), value.substr(0, 255));
  EXPECT_EQ(reader.NEXTFIELD(0), nullptr);
  ASSERT_STREQ(reader.NEXTNAME(), "k2");
  EXPECT_STREQ(reader.NEXTFIELD(0), "x");
}

TEST_F(LibTest, AMissingSectionReadsNothingInBothModes)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  EXPECT_EQ(reader.READ(kInf, "nothere", 1), 0);
  EXPECT_EQ(reader.NEXTNAME(), nullptr);
  EXPECT_EQ(reader.READ(kInf, "nothere", 0), 0);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  EXPECT_EQ(reader.NEXTNAME(), nullptr);
}

TEST_F(LibTest, ASectionNameTooLongForAHeaderIsNotFound)
{
  const std::string name(81, 's');
  const std::string longer(90, 's');
  writeFile(kInf, "[" + name + "]\r\nshort\r\n[" + longer + "]\r\nlong\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, name.c_str(), 0), 1);
  EXPECT_STREQ(reader.NEXTLINE(), "short");
  EXPECT_EQ(reader.READ(kInf, longer.c_str(), 0), 0);
}

TEST_F(LibTest, TheModesDoNotReadEachOthersState)
{
  writeFile(kInf, kInfText);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "display", 1), 1);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  ASSERT_EQ(reader.READ(kInf, "display", 0), 1);
  EXPECT_EQ(reader.NEXTNAME(), nullptr);
  EXPECT_NE(reader.NEXTLINE(), nullptr);
}

TEST_F(LibTest, AnObjectLoadsItsFileOnce)
{
  writeFile(kInf, "[a]\r\nfirst\r\n[b]\r\nsecond\r\n");
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  writeFile(kInf, "[a]\r\nchanged\r\n[b]\r\nchanged\r\n");
  ASSERT_EQ(reader.READ(kInf, "b", 0), 1);
  EXPECT_STREQ(reader.NEXTLINE(), "second");
  // A new object sees the new text.
  AINISECT fresh;
  ASSERT_EQ(fresh.READ(kInf, "b", 0), 1);
  EXPECT_STREQ(fresh.NEXTLINE(), "changed");
}

TEST_F(LibTest, AFileOf64000BytesIsRead)
{
  std::string text = "[a]\r\nfirst\r\n";
  text += std::string(64000 - text.size() - 6, ';');
  text += "\r\nlast";
  ASSERT_EQ(text.size(), 64000u);
  writeFile(kInf, text);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(ReadLines(reader), (Lines{{"first"}, {"last"}}));
}

// The box says what is wrong with the file: its size, not its format.
TEST_F(LibTest, AFileOf64001BytesIsTooLarge)
{
  std::string text = "[a]\r\nfirst\r\n";
  text += std::string(64001 - text.size(), ';');
  writeFile(kInf, text);
  BoxWatcher watch;
  AINISECT reader;
  EXPECT_EQ(reader.READ(kInf, "a", 0), 0);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  ASSERT_EQ(watch.boxes().size(), 1u);
  EXPECT_EQ(watch.boxes()[0].text,
            std::string("The file {") + kInf + "} is larger than 64,000 bytes, more than this SETUP program can read.");
}

TEST_F(LibTest, AFileThatCannotBeOpenedIsNotInTheCorrectFormat)
{
  constexpr const char* kMissing = "C:\\NOTHERE.INF";
  BoxWatcher watch;
  AINISECT reader;
  EXPECT_EQ(reader.READ(kMissing, "a", 0), 0);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  ASSERT_EQ(watch.boxes().size(), 1u);
  EXPECT_EQ(watch.boxes()[0].text,
            std::string("the file {") + kMissing + "} is not in the correct format for this SETUP program.");
  // Key-list mode lists through the profile functions and shows nothing.
  EXPECT_EQ(reader.READ(kMissing, "a", 1), 0);
  EXPECT_EQ(watch.boxes().size(), 1u);
}

TEST_F(LibTest, ReaderReleasesItsBlocks)
{
  writeFile(kInf, kInfText);
  const unsigned before = plat::GlobalBlockCount();
  {
    AINISECT reader;
    reader.READ(kInf, "display", 1);
    reader.READ(kInf, "RefreshRates", 0);
    reader.READ(kInf, "display", 1);
    EXPECT_GT(plat::GlobalBlockCount(), before);
  }
  EXPECT_EQ(plat::GlobalBlockCount(), before);
}

}  // namespace
