// The profile routines: the missing-value convention, the OEMn.INF marker test and the OEMn.INF names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib_fixture.h"
#include "nvxmoded.h"

namespace {

using libtest::LibTest;

constexpr const char* kIni = "C:\\WINDOWS\\TEST.INI";

struct ProfileCase {
  const char* key;
  const char* value;   // null: READPROFILESTRING gives null
};

TEST_F(LibTest, ReadProfileStringTreatsTildeAndEmptyAsMissing)
{
  // "~" and an empty value count as missing and give null, while "~~" is kept literally. Keys
  // match in any case, and spaces around a value are trimmed.
  writeFile(kIni, "[s]\r\ntilde=~\r\ntwo=~~\r\nempty=\r\nplain=value\r\nspaced=  a b  \r\n");
  const ProfileCase cases[] = {
      {"tilde", nullptr}, {"two", "~~"},   {"empty", nullptr},   {"plain", "value"},
      {"PLAIN", "value"}, {"nothere", nullptr}, {"spaced", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const char* value = READPROFILESTRING(kIni, "s", c.key);
    if (!c.value)
      EXPECT_EQ(value, nullptr);
    else
      EXPECT_STREQ(value, c.value);
  }
  // A missing section or a missing file also gives null.
  EXPECT_EQ(READPROFILESTRING(kIni, "nosection", "plain"), nullptr);
  EXPECT_EQ(READPROFILESTRING("C:\\NOFILE.INI", "s", "plain"), nullptr);
}

TEST_F(LibTest, ReadProfileStringReusesOneBuffer)
{
  writeFile(kIni, "[s]\r\na=1\r\nb=2\r\n");
  // Both calls return the same buffer, so the second value overwrites the first. A caller must
  // copy a value it wants to keep.
  const char* first = READPROFILESTRING(kIni, "s", "a");
  const char* second = READPROFILESTRING(kIni, "s", "b");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "2");
}

TEST_F(LibTest, IniLineIsComparesWithCase)
{
  writeFile(kIni, "[boot]\r\ndisplay.drv=nvx.drv\r\n");
  // Section and key match in any case, but the value must match exactly.
  EXPECT_EQ(INILINEIS(kIni, "boot", "display.drv", "nvx.drv"), 1);
  EXPECT_EQ(INILINEIS(kIni, "BOOT", "DISPLAY.DRV", "nvx.drv"), 1);
  EXPECT_EQ(INILINEIS(kIni, "boot", "display.drv", "NVX.DRV"), 0);
  EXPECT_EQ(INILINEIS(kIni, "boot", "nothere", "nvx.drv"), 0);
}

struct ValidateCase {
  const char* text;
  const char* maker;
  int16_t expected;
};

TEST_F(LibTest, ValidateInfChecksMarkerAndMaker)
{
  // The marker value is compared with its case, and a trailing "; remark" is ignored. The section
  // name matches in any case. A non-null maker must equal the oemmfr value exactly, and a missing
  // oemmfr line fails.
  const ValidateCase cases[] = {
      {"[OEM]\r\nOEM=A1B23 ; any remark\r\n", nullptr, 1},
      {"[OEM]\r\nOEM=A1B23\r\n", nullptr, 1},
      {"[oem]\r\noem=A1B23\r\n", nullptr, 1},
      {"[OEM]\r\nOEM=a1b23\r\n", nullptr, 0},
      {"[OTHER]\r\nOEM=A1B23\r\n", nullptr, 0},
      {"[OEM]\r\nOEM=\r\n", nullptr, 0},
      {"[OEM]\r\nOEM=A1B23\r\noemmfr=Norvo\r\n", "Norvo", 1},
      {"[OEM]\r\nOEM=A1B23\r\noemmfr=Norvo ; maker\r\n", "Norvo", 1},
      {"[OEM]\r\nOEM=A1B23\r\noemmfr=norvo\r\n", "Norvo", 0},
      {"[OEM]\r\nOEM=A1B23\r\n", "Norvo", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(kIni, c.text);
    EXPECT_EQ(VALIDATEINF(kIni, "OEM", "A1B23", c.maker), c.expected);
  }
}

TEST_F(LibTest, OemNamesStopAtTheFirstGap)
{
  // OEM1.INF is missing. NAMEOEMNEXT returns 0 at the first gap but still leaves that missing name
  // in the buffer.
  writeFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF", "[OEM]\r\n");
  writeFile("C:\\WINDOWS\\SYSTEM\\OEM2.INF", "[OEM]\r\n");
  char buffer[256];
  ASSERT_EQ(NAMEOEMFIRST(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
  EXPECT_EQ(NAMEOEMNEXT(buffer), 0);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM\\OEM1.INF");
}

TEST_F(LibTest, OemNamesRunInOrder)
{
  for (const char* name : {"OEM0.INF", "OEM1.INF", "OEM2.INF"}) writeFile(std::string("C:\\WINDOWS\\SYSTEM\\") + name, "x");
  char buffer[256];
  std::vector<std::string> names;
  // NAMEOEMFIRST starts the run and each NAMEOEMNEXT advances it, until a call returns 0.
  for (int16_t found = NAMEOEMFIRST(buffer, sizeof buffer); found; found = NAMEOEMNEXT(buffer)) names.emplace_back(buffer);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\WINDOWS\\SYSTEM\\OEM0.INF", "C:\\WINDOWS\\SYSTEM\\OEM1.INF",
                                             "C:\\WINDOWS\\SYSTEM\\OEM2.INF"}));
  // A new first call starts again.
  EXPECT_EQ(NAMEOEMFIRST(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
}

TEST_F(LibTest, OemNamesNeverOverrunASmallBuffer)
{
  writeFile("C:\\WINDOWS\\SYSTEM\\OEM0.INF", "x");
  // "C:\WINDOWS\SYSTEM" is 17 characters; the name needs 17 + 12 and a NUL.
  char buffer[40];
  memset(buffer, 'Z', sizeof buffer);
  // 25 is less than the 30 the name needs, so the call gives 0. The byte at index 25 keeps its
  // 'Z', and so does the following NAMEOEMNEXT.
  EXPECT_EQ(NAMEOEMFIRST(buffer, 25), 0);
  EXPECT_EQ(buffer[24 + 1], 'Z');
  EXPECT_EQ(NAMEOEMNEXT(buffer), 0);
  EXPECT_EQ(buffer[24 + 1], 'Z');
  // A size of 30 is exactly enough for the name and its NUL.
  EXPECT_EQ(NAMEOEMFIRST(buffer, 30), 1);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
}

}  // namespace
