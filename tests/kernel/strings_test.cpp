// Strings: lstr functions, AnsiUpper/AnsiLower, wsprintf.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "win16/kernel.h"

namespace {

TEST(Strings, CopyConcatenateAndMeasure)
{
  // The 32-byte buffer has room for every string this test copies into it.
  char buffer[32] = "VGA";
  EXPECT_EQ(lstrlen(buffer), 3);
  // A null string counts as length 0.
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcat(buffer, ".DRV"), buffer);
  EXPECT_STREQ(buffer, "VGA.DRV");
  EXPECT_EQ(lstrcpy(buffer, "8514.DRV"), buffer);
  EXPECT_STREQ(buffer, "8514.DRV");
  // With a null argument, lstrcpy and lstrcat return null.
  EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);
  EXPECT_EQ(lstrcat(nullptr, "x"), nullptr);
}

// Both functions are expected to return exactly -1, 0 or 1, not just a value with the right sign.
struct CompareCase {
  const char* a;
  const char* b;
  int exact;
  int ignoringCase;
};

// Lower case sorts after upper case in the exact comparison, so "norvo" against "Norvo" gives 1. A
// longer string sorts after its own prefix, a null string sorts before any string, and two nulls
// are equal.
constexpr CompareCase kCompareCases[] = {
    {"norvo", "Norvo", 1, 0},
    {"ABC", "abd", -1, -1},
    {"abc", "ab", 1, 1},
    {"", "", 0, 0},
    {"\xE9t\xE9", "\xC9T\xC9", 1, 0},   // accented letters fold too
    {nullptr, "a", -1, -1},
    {"a", nullptr, 1, 1},
    {nullptr, nullptr, 0, 0},
};

TEST(Strings, Compare)
{
  for (const CompareCase& c : kCompareCases) {
    // Null sides are shown as "(null)" because a std::string cannot be built from a null pointer.
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(lstrcmp(c.a, c.b), c.exact);
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.ignoringCase);
  }
}

TEST(Strings, AnsiCase)
{
  // The last byte comes back unchanged from both conversions.
  char text[] = "System.ini \xE0\xE9\xFF \xF7";
  EXPECT_EQ(AnsiUpper(text), text);
  EXPECT_STREQ(text, "SYSTEM.INI \xC0\xC9\x9F \xF7");
  EXPECT_EQ(AnsiLower(text), text);
  EXPECT_STREQ(text, "system.ini \xE0\xE9\xFF \xF7");
  // A single character travels in the low byte of the pointer.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{'Q'}))), uintptr_t{'q'});
}

struct FormatCase {
  const char* expected;
  std::string actual;
};

// The buffer is larger than the 1024-byte output limit. The check confirms that the returned count
// equals the string length, with the terminator left out.
std::string Format(const char* format, auto... args)
{
  char buffer[1100];
  int length = wsprintf(buffer, format, args...);
  EXPECT_EQ(length, lstrlen(buffer));
  return buffer;
}

TEST(Wsprintf, Conversions)
{
  const FormatCase cases[] = {
      {"refresh1024_768", Format("refresh%d_%d", 1024, 768)},
      {"-5", Format("%d", -5)},
      {"-1", Format("%d", 0xFFFF)},                        // %d is 16 bits
      {"65535", Format("%u", 0xFFFF)},
      {"70000", Format("%ld", LONG{70000})},
      {"-70000", Format("%li", LONG{-70000})},
      {"4294967295", Format("%lu", DWORD{0xFFFFFFFF})},
      {"4464", Format("%u", 70000)},                        // truncated to 16 bits
      {"ff FF 0xff", Format("%x %X %#x", 255, 255, 255)},
      {"dead", Format("%x", 0x1DEAD)},
      {"1dead", Format("%lx", DWORD{0x1DEAD})},
      {"  42|42  |00042", Format("%4d|%-4d|%05d", 42, 42, 42)},
      {"-0042", Format("%05d", -42)},
      {"007", Format("%.3d", 7)},
      {"[  abc][abc  ][ab]", Format("[%5s][%-5s][%.2s]", "abc", "abc", "abcdef")},
      {"x%y", Format("x%%y")},
      {"A", Format("%c", 'A')},
      {"(null)", Format("%s", static_cast<const char*>(nullptr))},
      {"C:\\WINDOWS\\SYSTEM.INI", Format("%s\\%s", "C:\\WINDOWS", "SYSTEM.INI")},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

// Output stops at 1023 characters plus a terminator, whether the length comes from a long string
// or from a field width.
TEST(Wsprintf, OutputIsBoundedTo1024Bytes)
{
  std::string big(2000, 'x');
  char buffer[1100];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(wsprintf(buffer, "%s", big.c_str()), 1023);
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(buffer[1024], '#');   // nothing past the limit is touched
  EXPECT_EQ(wsprintf(buffer, "%2000d", 1), 1023);
}

}  // namespace
