// The section reader's text routines: headers, the header match, line steps, trimming and fields.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nvxmoded.h"

namespace {

// The fields of a tokenized buffer, up to the mark.
std::vector<std::string> Fields(const char* buffer, char mark)
{
  // Each field ends at its own NUL. After each NUL the next byte is checked against the mark, and
  // the walk stops when it matches. The buffer must hold at least one field and end with the mark
  // after a field's NUL, or the walk runs on past it.
  std::vector<std::string> fields;
  const char* p = buffer;
  for (;;) {
    fields.emplace_back(p);
    p += strlen(p) + 1;
    if (*p == mark) break;
  }
  return fields;
}

TEST(BracketSect, EnclosesTheNameInBrackets)
{
  // The result is a pointer into storage owned by BRACKETSECT, so callers compare it as a C
  // string.
  EXPECT_STREQ(BRACKETSECT("display"), "[display]");
  EXPECT_STREQ(BRACKETSECT(""), "[]");
}

TEST(BracketSect, ReusesOneBuffer)
{
  // Both calls return the same buffer, so the second call overwrites the first result. A caller
  // must copy a result before calling again.
  char* first = BRACKETSECT("a");
  char* second = BRACKETSECT("bb");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "[bb]");
}

TEST(BracketSect, CutsANameLongerThanTheBufferHolds)
{
  // A name of 81 characters is kept whole. A name of 200 is cut to 81, so the buffer holds at most
  // 81 name characters plus the two brackets.
  const std::string name81(81, 'n');
  EXPECT_EQ(std::string(BRACKETSECT(name81.c_str())), "[" + name81 + "]");
  const std::string name200(200, 'x');
  EXPECT_EQ(std::string(BRACKETSECT(name200.c_str())), "[" + std::string(81, 'x') + "]");
}

struct StrstrCase {
  const char* text;
  const char* pattern;
  // An offset from the start of the text where the match should be found.
  int offset;   // -1: no match
};

// A lower-case letter of the pattern matches both cases; an upper-case letter only itself.
constexpr StrstrCase kStrstrCases[] = {
    {"x [DISPLAY] y", "[display]", 2},
    {"[display]", "[display]", 0},
    {"[Display]", "[display]", 0},
    {"[refreshrates]", "[RefreshRates]", -1},
    {"[REFRESHRATES]", "[RefreshRates]", 0},
    {"[RefreshRates]", "[RefreshRates]", 0},
    {"abc", "abcd", -1},
    {"", "a", -1},
    {"", "", -1},
    {"abc", "", 0},
    {"aaab", "aab", 1},
    {"A[b", "[", 1},
    {"@", "`", -1},     // '`' - '@' is 32, but '@' is not a letter
    {"[", "{", -1},
};

TEST(StrstrHc, MatchesUnderTheCaseRule)
{
  for (const auto& c : kStrstrCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    // Among the cases, an empty pattern matches at the start of a non-empty text but not in an
    // empty one. In "aaab", "aab" is found at offset 1, so the search resumes after a partial
    // match. "[" and "{" also differ by 32 but are not letters, so they do not match.
    const char* found = STRSTRHC(c.text, c.pattern);
    if (c.offset < 0)
      EXPECT_EQ(found, nullptr);
    else
      EXPECT_EQ(found, c.text + c.offset);
  }
}

struct SkipCrlfCase {
  const char* text;
  int start;
  // Offset, from the start of the text, of the end position handed to SKIPCRLF.
  int end;      // offset of the end position; -1: the text's end
  int result;
};

// The rest of the line is skipped, then every CR and LF that follows. From 'b' in "ab\n\n\r\ncd"
// all four line-end bytes are passed, landing on 'c' at offset 6. The scan never passes the end
// position or a NUL.
constexpr SkipCrlfCase kSkipCrlfCases[] = {
    {"ab\r\ncd", 0, -1, 4},
    {"ab\n\n\r\ncd", 1, -1, 6},
    {"ab", 0, -1, 2},          // stops at the NUL
    {"abc\r\ndef", 0, 2, 2},   // stops at the end position
    {"\r\nx", 0, -1, 2},
    {"a\r\n", 0, -1, 3},
};

TEST(SkipCrlf, FindsTheStartOfTheNextLine)
{
  for (const auto& c : kSkipCrlfCases) {
    SCOPED_TRACE(c.text);
    // A negative end means the text's own NUL.
    const char* end = c.end < 0 ? c.text + strlen(c.text) : c.text + c.end;
    EXPECT_EQ(SKIPCRLF(c.text + c.start, end), c.text + c.result);
  }
}

struct TrimCase {
  const char* text;
  const char* result;
};

// Control bytes such as 0x01 and 0x1f are cut as blanks at both ends. An all-blank text trims to
// "".
constexpr TrimCase kTrimCases[] = {
    {"  abc  ", "abc"},
    {"\t\r\nabc\r\n", "abc"},
    {"abc", "abc"},
    {"   ", ""},
    {"", ""},
    {"a b", "a b"},
    {"\x01" "a\x1f", "a"},
    {" \xe9t\xe9 ", "\xe9t\xe9"},   // accented letters are text, not blanks
};

TEST(Trim, CutsBlanksOnBothEnds)
{
  for (const auto& c : kTrimCases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.text);
    EXPECT_STREQ(TRIM(buffer.data()), c.result);
  }
  // A null text returns null.
  EXPECT_EQ(TRIM(nullptr), nullptr);
}

struct TokenizeCase {
  const char* text;
  std::vector<std::string> fields;
};

TEST(Tokenize, CutsAtCommasOutsideQuotes)
{
  // Blanks are kept inside fields (" 8 "). A comma inside quotes does not cut, and the quotes
  // stay. An unclosed quote takes the rest of the text as one field. "" gives one empty field, and
  // "," gives two.
  const TokenizeCase cases[] = {
      {"640, 8 ,60,72", {"640", " 8 ", "60", "72"}},
      {"\"a,b\", c", {"\"a,b\"", " c"}},
      {"", {""}},
      {"abc", {"abc"}},
      {",", {"", ""}},
      {"a,,b", {"a", "", "b"}},
      {"x,\"open, quote", {"x", "\"open, quote"}},
      {"d.drv,\"Desc, here\",\"1,2,3\"", {"d.drv", "\"Desc, here\"", "\"1,2,3\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[64];
    // The 'Z' fill shows that TOKENIZE writes the mark itself. Each comma becomes a NUL, so the
    // text keeps its length, and the mark lands one byte past the original terminator.
    memset(buffer, 'Z', sizeof buffer);
    strcpy(buffer, c.text);
    TOKENIZE(buffer, '\x01');
    EXPECT_EQ(buffer[strlen(c.text) + 1], '\x01');
    EXPECT_EQ(Fields(buffer, '\x01'), c.fields);
  }
}

}  // namespace
