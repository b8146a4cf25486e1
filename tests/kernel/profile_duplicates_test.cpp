// A key written more than once in a section: the first line is the one read, and a write with a null value
// deletes that one line, so the next line of the same name is read from then on.
#include <gtest/gtest.h>

#include <string>

#include "session_fixture.h"
#include "win16/kernel.h"

namespace {

using ProfileDuplicates = testsupport::SessionTest;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM.INI";

TEST_F(ProfileDuplicates, EachDeleteRemovesOnlyTheFirstLineOfTheKey)
{
  writeFile(kIni,
            "[boot]\r\nshell=progman.exe\r\n\r\n"
            "[386Enh]\r\ndevice=*vpicd\r\nkeyboard=*vkd\r\nDEVICE=nvxvdd.386\r\ndevice = *vtd\r\n\r\n"
            "[other]\r\ndevice=kept\r\n");
  struct Step {
    const char* readAfter;   // what the key reads as after this delete
    const char* section386;  // the [386Enh] section's lines after this delete
  };
  const Step steps[] = {
      {"nvxvdd.386", "keyboard=*vkd\r\nDEVICE=nvxvdd.386\r\ndevice = *vtd\r\n"},
      {"*vtd", "keyboard=*vkd\r\ndevice = *vtd\r\n"},
      {"~", "keyboard=*vkd\r\n"},
      {"~", "keyboard=*vkd\r\n"},   // nothing left to delete: the file stays as it is
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.readAfter);
    EXPECT_NE(WritePrivateProfileString("386enh", "Device", nullptr, kIni), FALSE);
    char value[32] = {};
    GetPrivateProfileString("386Enh", "device", "~", value, sizeof value, kIni);
    EXPECT_STREQ(value, step.readAfter);
    EXPECT_EQ(readFile(kIni), std::string("[boot]\r\nshell=progman.exe\r\n\r\n[386Enh]\r\n") + step.section386 +
                                  "\r\n[other]\r\ndevice=kept\r\n");
  }
}

}  // namespace
