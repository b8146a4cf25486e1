// Booting: the screen mode a session starts in comes from SYSTEM.INI's [boot.description].
#include <gtest/gtest.h>

#include "shell/boot.h"

namespace {

TEST(Boot, ScreenModeFromBootDescription)
{
  struct Case {
    const char* ini;
    int width, height, bits, logPixels;
  };
  constexpr Case cases[] = {
      {"[boot.description]\r\ndisplay.drv=NVR-24 640x480 16 colors (Small fonts)\r\naspect=100,96,96\r\n", 640, 480, 4, 96},
      {"[Boot.Description]\ndisplay.drv = Card 1024x768 256 colors (Large fonts)\naspect=\"100,120,120\"\n", 1024, 768, 8, 120},
      {"[boot.description]\ndisplay.drv=Card 800x600 64K colors\n", 800, 600, 16, 96},
      {"[boot.description]\ndisplay.drv=Card 800x600 32K colors\n", 800, 600, 15, 96},
      {"[boot.description]\ndisplay.drv=Card 1280x1024 16M colors\n", 1280, 1024, 24, 96},
      // The [boot] section's driver file name and other sections do not count.
      {"[boot]\ndisplay.drv=X 800x600 256 colors\n[boot.description]\nkeyboard.typ=1024x768\n", 640, 480, 4, 96},
      // Unreadable values keep the defaults.
      {"[boot.description]\ndisplay.drv=no mode here\naspect=100\n", 640, 480, 4, 96},
      {"[boot.description]\ndisplay.drv=Card 99999x768 16 colors\naspect=100,9999,9999\n", 640, 480, 4, 96},
      {"", 640, 480, 4, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const plat::ScreenMode mode = plat::shell::ScreenModeFromSystemIni(c.ini);
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    EXPECT_EQ(mode.bitsPerPixel, c.bits);
    EXPECT_EQ(mode.logPixels, c.logPixels);
  }
}

}  // namespace
