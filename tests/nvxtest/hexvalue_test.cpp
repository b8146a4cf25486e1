// nvxtest's small routines: HEXVALUE, the command-tail split and the DOS clock in seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "nvxtest.h"

namespace nvx::dos {
namespace {

struct HexCase {
  const char* arg;
  int16_t value;
};

constexpr HexCase kHexCases[] = {
    {"0", 0},
    {"A", 10},
    {"a", 10},
    {"f", 15},
    {"10", 16},          // hexadecimal, so argument 3 given as 10 is 16
    {"-1", -1},
    {"7fff", 32767},
    {"FFFF", -1},        // the low 16 bits read as a signed number
    {"-8000", -32768},   // negating -32768 stays -32768 in 16 bits
    {"12345", 0x2345},   // 32 bits are read, the low 16 kept
    {"ffffffff1", -15},  // digits shifted out of 32 bits are lost: fffffff1
    {"1G", 1},           // reading stops at the first other character
    {"1x2", 1},
    {"-", 0},            // no digits
    {"--1", 0},
    {"+5", 0},           // only "-" is a sign
    {" 5", 0},           // a leading blank stops at once
    {"", 0},             // first character 0
    {"\x01" "5", 0},     // first character 1
    {"\x80" "5", 0},     // first character negative as a signed byte
    {"\xff", 0},
    {"\x02" "5", 0},     // 2 passes the first test but is no digit: no digits read
};

TEST(HexValue, ReadsArgumentsAsTheProgramDoes) {
  for (const HexCase& c : kHexCases) {
    SCOPED_TRACE(testing::Message() << "argument \"" << c.arg << "\"");
    EXPECT_EQ(HEXVALUE(c.arg), c.value);
  }
}

TEST(HexValue, AbsentArgumentIsZero) {
  EXPECT_EQ(HEXVALUE(nullptr), 0);
}

struct SplitCase {
  const char* tail;
  uint16_t length;
  uint16_t argc;
  const char* joined;   // the arguments joined with "|"
};

constexpr SplitCase kSplitCases[] = {
    {"", 0, 0, ""},
    {"   ", 3, 0, ""},
    {" a b c", 6, 3, "a|b|c"},
    {"  a\t\tb  c  ", 11, 3, "a|b|c"},
    {" a b\rc d", 8, 2, "a|b"},                    // the tail ends at its carriage return
    {" a b c d", 4, 2, "a|b"},                     // and at its length
    {" 1 2 3 4 5 6 7 8 9 10 11", 24, 9, "1|2|3|4|5|6|7|8|9"},   // beyond 9 ignored
    // The library's own command line: double blanks before the rate and at the end.
    {" C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  -1 0 0 12  ", 45, 6, "C:\\@_@SETUP.TMY|C:\\@_@SETUP.TMN|-1|0|0|12"},
};

TEST(SplitTail, SplitsAtBlanksAndTabs) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(testing::Message() << "tail \"" << c.tail << "\"");
    CommandTail args;
    SPLITTAIL(args, c.tail, c.length);
    EXPECT_EQ(args.argc, c.argc);
    EXPECT_EQ(args.argv[0], nullptr);
    std::string joined;
    for (uint16_t i = 1; i <= args.argc; ++i) {
      ASSERT_NE(args.argv[i], nullptr);
      if (i > 1) joined += '|';
      joined += args.argv[i];
    }
    EXPECT_EQ(joined, c.joined);
    for (uint16_t i = static_cast<uint16_t>(args.argc + 1); i <= MAX_ARGUMENTS; ++i) {
      EXPECT_EQ(args.argv[i], nullptr);
    }
  }
}

TEST(SplitTail, KeepsAtMost127Characters) {
  std::string tail(200, 'x');
  tail[0] = ' ';
  CommandTail args;
  SPLITTAIL(args, tail.c_str(), static_cast<uint16_t>(tail.size()));
  ASSERT_EQ(args.argc, 1);
  EXPECT_EQ(std::strlen(args.argv[1]), TAIL_CHARS - 1u);
}

// Every day DOS can hold, against the calendar of the standard library.
TEST(DosSeconds, CountsDaysSince1980LikeTheCalendar) {
  using namespace std::chrono;
  constexpr sys_days epoch = year{1980} / 1 / 1;
  for (sys_days day = epoch; day <= sys_days{year{2107} / 12 / 31}; day += days{1}) {
    year_month_day ymd{day};
    DosDate date{static_cast<uint16_t>(static_cast<int>(ymd.year())),
                 static_cast<uint8_t>(static_cast<unsigned>(ymd.month())),
                 static_cast<uint8_t>(static_cast<unsigned>(ymd.day()))};
    uint32_t expected = static_cast<uint32_t>((day - epoch).count()) * 86400u;
    ASSERT_EQ(DOSSECONDS(date, DosTime{}), expected)
        << date.year << "-" << int{date.month} << "-" << int{date.day};
  }
}

TEST(DosSeconds, AddsTheTimeOfDayAndIgnoresHundredths) {
  DosDate date{2026, 12, 12};
  uint32_t midnight = DOSSECONDS(date, DosTime{0, 0, 0, 0});
  EXPECT_EQ(DOSSECONDS(date, DosTime{23, 59, 59, 99}) - midnight, 86399u);
  EXPECT_EQ(DOSSECONDS(date, DosTime{1, 2, 3, 50}) - midnight, 3723u);
  // The last second of a day and the first of the next are one second apart.
  EXPECT_EQ(DOSSECONDS(DosDate{2027, 1, 1}, DosTime{}) - DOSSECONDS(DosDate{2026, 12, 31}, DosTime{23, 59, 59, 0}),
            1u);
}

TEST(Decimal, WritesSixteenBitNumbers) {
  constexpr struct {
    uint16_t value;
    const char* text;
  } kCases[] = {{0, "0"}, {7, "7"}, {1001, "1001"}, {1007, "1007"}, {65535, "65535"}};
  for (const auto& c : kCases) {
    char out[6] = {};
    uint16_t n = DECIMAL(c.value, out);
    EXPECT_EQ(std::string(out, n), c.text);
  }
}

}  // namespace
}  // namespace nvx::dos
