// The string routines: quote and comment trimming, character searches, COPYTOSEP, XATOL, MYLOG2 and
// SETRECTBYSIZE.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "nvxmoded.h"

namespace {

// Pairs an input with the string the routine is expected to return. The input is copied into a
// writable std::string before each call, because a result shorter than the input ("\"abc" gives
// "ab") means the routine writes into the text itself.
struct TrimCase {
  const char* text;
  const char* result;
};

// Leading spaces and TABs are skipped first, then one opening quote and the last character are
// dropped together. "abc\"" has no opening quote, so it comes back whole. A lone "\"" serves as
// both quotes and gives "".
constexpr TrimCase kQuoteTrimCases[] = {
    {"  \"abc\"", "abc"},
    {"\"", ""},
    {"\"abc", "ab"},     // the last character counts as the closing quote, whatever it is
    {"\t abc", "abc"},
    {"abc\"", "abc\""},
    {"\r\"abc\"", "\r\"abc\""},   // only spaces and TABs are skipped
    {"", ""},
    {"\"\"", ""},
};

TEST(QuoteTrim, RemovesLeadingBlanksAndOnePairOfQuotes)
{
  for (const auto& c : kQuoteTrimCases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.text);
    // std::string::data() gives a writable char*, which the routine needs because it edits the
    // buffer in place.
    EXPECT_STREQ(QUOTETRIM(buffer.data()), c.result);
  }
  // A null text returns null rather than being read.
  EXPECT_EQ(QUOTETRIM(nullptr), nullptr);
}

// The text is cut at the first ';' outside quotes, then trailing blanks are dropped ("value  ;
// note" gives "value"). "\x01x;" gives "x", so control bytes such as 0x01 count as blanks at the
// front. CR LF alone trims to "".
constexpr TrimCase kCommentTrimCases[] = {
    {"value  ; note", "value"},
    {"\"a;b\"", "a;b"},          // a quoted value keeps its ';'
    {"A1B23 ; any remark", "A1B23"},
    {"A1B23", "A1B23"},
    {"", ""},
    {"; only a comment", ""},
    {"\r\n", ""},
    {"a b\t;c", "a b"},
    {"  x ; y", "x ; y"},        // leading spaces: QUOTETRIM moved, so the text comes back unchanged
    {"\x01x;", "x"},
};

TEST(CommentTrim, CutsATrailingComment)
{
  for (const auto& c : kCommentTrimCases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.text);
    EXPECT_STREQ(COMMENTTRIM(buffer.data()), c.result);
  }
  // A null text returns null, as QUOTETRIM does.
  EXPECT_EQ(COMMENTTRIM(nullptr), nullptr);
}

TEST(SkipWhite, StopsAtTheFirstNonBlank)
{
  // Offsets 0 to 4 hold space, TAB, CR, LF and 0x01, so the first non-blank is 'x' at offset 5.
  // Control bytes count as blanks here too.
  char text[] = " \t\r\n\x01x y";
  EXPECT_EQ(SKIPWHITE(text), text + 5);
  char blank[] = "  ";
  // An all-blank text returns the position of its terminating NUL (offset 2), not null.
  EXPECT_EQ(SKIPWHITE(blank), blank + 2);
}

TEST(SkipOver, ReturnsThePositionAfterTheCharacter)
{
  char text[] = "key=value";
  // '=' sits at offset 3, and the returned position is one past it, at 4.
  EXPECT_EQ(SKIPOVER(text, '='), text + 4);
  EXPECT_EQ(SKIPOVER(text, ':'), nullptr);
  // Searching for NUL gives null, not the terminator.
  EXPECT_EQ(SKIPOVER(text, '\0'), nullptr);
  // Only the first match counts: the 'e' at offset 1 gives 2, never the later 'e'.
  EXPECT_EQ(SKIPOVER(text, 'e'), text + 2);
}

TEST(LstrChr, FindsTheFirstOccurrence)
{
  char text[] = "a\\b\\c";
  // Unlike strchr, a search for '\0' returns null instead of the terminator.
  EXPECT_EQ(LSTRCHR(text, '\\'), text + 1);
  EXPECT_EQ(LSTRCHR(text, 'a'), text);
  EXPECT_EQ(LSTRCHR(text, 'z'), nullptr);
  EXPECT_EQ(LSTRCHR(text, '\0'), nullptr);
  char empty[] = "";
  EXPECT_EQ(LSTRCHR(empty, 'a'), nullptr);
}

TEST(LstrRchr, FindsTheLastOccurrenceButNeverTheFirstCharacter)
{
  char path[] = "a\\b\\c";
  // The backslashes sit at offsets 1 and 3; the last one, 3, is returned.
  EXPECT_EQ(LSTRRCHR(path, '\\'), path + 3);
  char root[] = "\\abc";
  // The only backslash is at offset 0, and offset 0 is never a candidate, so the result is null.
  EXPECT_EQ(LSTRRCHR(root, '\\'), nullptr);
  char one[] = "x";
  EXPECT_EQ(LSTRRCHR(one, 'x'), nullptr);
  char empty[] = "";
  EXPECT_EQ(LSTRRCHR(empty, 'x'), nullptr);
  char last[] = "ab";
  // A match in the final character is found, as long as it is not also the first one.
  EXPECT_EQ(LSTRRCHR(last, 'b'), last + 1);
}

struct CopyCase {
  const char* source;
  char separator;
  int16_t maximum;
  const char* copied;
  // The returned position is the separator itself, or the NUL when there is none. It is never the
  // byte after the separator.
  int stop;   // offset in the source of the returned position
};

// Copying stops at the maximum, but scanning still runs on to the separator: "abcdef,g" with a
// maximum of 3 copies "abc" and returns offset 6, the ','. A zero or negative maximum copies
// nothing yet still returns the end of the text.
constexpr CopyCase kCopyCases[] = {
    {"abcdef,g", ',', 3, "abc", 6},
    {"abc,def", ',', 10, "abc", 3},
    {"abcdef", ',', 10, "abcdef", 6},
    {"abcdef", ',', 0, "", 6},
    {"abcdef", ',', -5, "", 6},
    {",x", ',', 5, "", 0},
    {"", ',', 5, "", 0},
};

TEST(CopyToSep, CopiesUpToTheSeparatorOrTheMaximum)
{
  for (const auto& c : kCopyCases) {
    SCOPED_TRACE(c.source);
    char destination[16];
    // The 'Z' fill makes EXPECT_STREQ prove that COPYTOSEP writes the terminating NUL itself, even
    // when it copies nothing.
    memset(destination, 'Z', sizeof destination);
    EXPECT_EQ(COPYTOSEP(destination, c.source, c.separator, c.maximum), c.source + c.stop);
    EXPECT_STREQ(destination, c.copied);
  }
}

struct XatolCase {
  const char* text;
  int32_t value;
};

// Leading blanks are skipped. A hex prefix may be "0x", "x" or "X". A leading 0 does not mean
// octal ("012" is 12). '+' is refused (gives 0). Reading stops at the first byte that is not a
// digit ("60 Hz" gives 60, "12abc" gives 12). Overflow wraps in 32 bits: 4294967297 is 2^32+1 and
// gives 1, and 0x100000000 is 2^32 and gives 0.
constexpr XatolCase kXatolCases[] = {
    {"42", 42},
    {"  -17", -17},
    {"0x1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"-0x10", -16},
    {"012", 12},
    {"+5", 0},
    {"60 Hz", 60},
    {"0", 0},
    {"", 0},
    {"\x01" "5", 0},     // the end mark of a field list reads as 0
    {"   ", 0},
    {"\t7", 7},
    {"00x10", 0},        // only one '0' is skipped
    {"0xG", 0},
    {"-", 0},
    {"2147483647", 2147483647},
    {"2147483648", INT32_MIN},   // 32-bit arithmetic wraps
    {"4294967297", 1},
    {"0xFFFFFFFF", -1},
    {"0x100000000", 0},
    {"-2147483648", INT32_MIN},
    {"12abc", 12},
};

TEST(Xatol, ReadsDecimalAndHexadecimal)
{
  for (const auto& c : kXatolCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XATOL(c.text), c.value);
  }
  // A null text reads as 0.
  EXPECT_EQ(XATOL(nullptr), 0);
}

struct Log2Case {
  uint32_t value;
  int16_t log;
};

// 0 gives the same result as 1. Otherwise the result is the index of the top set bit: 32767 has
// bit 14 as its highest and gives 14, while 65535 gives 15.
constexpr Log2Case kLog2Cases[] = {
    {0, 0}, {1, 0}, {2, 1}, {3, 1}, {16, 4}, {256, 8}, {32767, 14}, {32768, 15}, {65535, 15},
    {65536, 16}, {16777216, 24}, {0x80000000u, 31}, {0xFFFFFFFFu, 31},
};

TEST(MyLog2, GivesTheIndexOfTheHighestSetBit)
{
  for (const auto& c : kLog2Cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MYLOG2(c.value), c.log);
  }
}

TEST(SetRectBySize, SetsEdgesFromOriginAndSize)
{
  RECT rect{};
  // The edges are right = left + width and bottom = top + height, so 10+100 gives 110 and 20+50
  // gives 70.
  SETRECTBYSIZE(&rect, 10, 20, 100, 50);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 110);
  EXPECT_EQ(rect.bottom, 70);
  // 16-bit arithmetic wraps.
  SETRECTBYSIZE(&rect, 32000, -5, 1000, -10);
  // 32000+1000 = 33000 does not fit in 16 bits and wraps to 33000-65536 = -32536.
  EXPECT_EQ(rect.right, static_cast<int16_t>(-32536));
  // A negative height is taken as given: -5 + -10 = -15.
  EXPECT_EQ(rect.bottom, -15);
}

}  // namespace
