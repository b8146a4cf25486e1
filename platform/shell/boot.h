// Booting a session the way WIN.COM does: the screen mode comes from the Windows directory's SYSTEM.INI.
#pragma once

#include <filesystem>
#include <string_view>

#include "plat/session.h"

namespace plat::shell {

// The screen mode that [boot.description] of a SYSTEM.INI text names: "display.drv" gives the resolution
// ("... 800x600 256 colors ...") and the colours (16, 256, 32K, 64K, 16M or a number of colours), "aspect"
// the logical pixels per inch (its second number). What is missing or unreadable keeps `fallback`'s value.
ScreenMode ScreenModeFromSystemIni(std::string_view text, ScreenMode fallback = {});

// The same for a host file; a missing file gives `fallback`.
ScreenMode ScreenModeFromSystemIniFile(const std::filesystem::path& file, ScreenMode fallback = {});

}  // namespace plat::shell
