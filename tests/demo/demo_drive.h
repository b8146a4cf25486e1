// Test support for the demo drive: a session on a temporary copy of demo/C, and small readers that take the
// drive's INI and INF files the way the video mode utility reads them (key lists and values through the
// private-profile functions, line sections from the whole file text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session_fixture.h"

namespace demo {

inline constexpr const char* kSystemDir = "C:\\WINDOWS\\SYSTEM";
inline constexpr const char* kSystemIni = "C:\\WINDOWS\\SYSTEM.INI";
inline constexpr const char* kWinIni = "C:\\WINDOWS\\WIN.INI";
inline constexpr const char* kControlIni = "C:\\WINDOWS\\CONTROL.INI";
inline constexpr const char* kProgmanIni = "C:\\WINDOWS\\PROGMAN.INI";
inline constexpr const char* kOemInf = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
inline constexpr const char* kOtherInf = "C:\\WINDOWS\\SYSTEM\\OEM1.INF";
inline constexpr const char* kMissing = "~";

// ---- Profile reads through the platform ------------------------------------------------------------------

// GetPrivateProfileString with a 256-byte buffer; `missing` comes back for a missing key.
std::string Profile(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view missing = kMissing);
// The key names of a section in the order the platform lists them; empty when the section is missing.
std::vector<std::string> KeyNames(std::string_view file, std::string_view section);

// ---- Text rules of INF values ----------------------------------------------------------------------------

bool IsBlank(char c);
std::string Trim(std::string_view text);
// Leading spaces and TABs skipped, one pair of enclosing double quotes removed.
std::string QuoteTrim(std::string_view text);
// A trailing ';' comment and the blanks before it cut off (a quoted value is only quote-trimmed).
std::string CommentTrim(std::string_view text);
// Fields split at commas outside double quotes, each trimmed; quotes stay in the field.
std::vector<std::string> SplitFields(std::string_view text);
// A file name with its disk prefix ("1:") removed.
std::string SkipDrive(std::string_view name);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// ---- Whole-file sections ---------------------------------------------------------------------------------

struct LineSection {
  std::vector<std::string> lines;           // logical lines with leading blanks removed, comment lines skipped
  std::vector<std::string> trailingComments;  // lines that carry a ';' comment after other text
};

// The whole text of a file read with the platform's file functions; empty when it cannot be opened.
std::string ReadDosFile(std::string_view dosPath);
// The lines of a section found the way the utility's section reader finds its header in the file text
// (a lower-case letter of the name matches either case, an upper-case letter only itself; a header after a
// ';' on its line does not count; any '[' outside a comment ends the section). Nothing when it is missing.
std::optional<LineSection> ReadLineSection(const std::string& fileText, std::string_view section);

// ---- Modes -----------------------------------------------------------------------------------------------

struct ParsedMode {
  int32_t width = 640;
  int32_t height = 480;
  int32_t colors = 16;
  bool ok = true;
};
// Width, height and colour count from a [display] description ("chip WIDTHxHEIGHT colours ...").
ParsedMode ParseModeText(std::string_view description);

struct Triple {
  int aspect = 0, logPixelsX = 0, logPixelsY = 0;
  bool ok = false;
};
Triple ParseTriple(std::string_view text);
// Whether a font line's triple matches an entry's triple: quotes and blanks do not count.
bool TriplesMatch(std::string_view line, std::string_view entry);
// A font line that serves every mode: the second character of its triple is 'c' or 'C'.
bool IsCommonFontLine(std::string_view triple);

// Bits per pixel of a colour count (the index of its highest set bit).
int Log2(uint32_t value);

// One [display] entry, split into its fields (missing trailing fields are empty).
struct DisplayEntry {
  std::string key;
  std::string value;
  std::vector<std::string> fields;   // 1-based in the text of the data: fields[0] is field 1
  std::string field(size_t number) const { return number >= 1 && number <= fields.size() ? fields[number - 1] : ""; }
  std::string driver() const { return SkipDrive(field(1)); }
  std::string description() const { return QuoteTrim(field(2)); }
};
std::vector<DisplayEntry> ReadDisplayEntries(std::string_view inf);

bool ExistsInSystemDir(std::string_view name);

// One line of [RefreshRates].
struct RateSet {
  int width = 0;
  int32_t colors = 0;       // 0: every colour count
  std::vector<int> rates;   // negative: supported but not offered
};
// The sets of [RefreshRates] lines up to the first line with an empty first field; the bits field gives
// 2 to that power colours (0 or absent: every colour count).
std::vector<RateSet> ParseRateSets(const std::vector<std::string>& lines);
// The first set, in table order, that serves a mode of that width and colour count; null when none does.
const RateSet* FindRateSet(const std::vector<RateSet>& sets, int32_t width, int32_t colors);

// ---- What the drive offers -----------------------------------------------------------------------------

// The modes of OEM0.INF [display], in their order. The 1280x1024 65536-colour driver is the one left out of
// the drive, and 1280x1024 at 256 colours has no preview entry.
struct ExpectedMode {
  const char* key;
  const char* driver;
  int32_t width, height, colors;
  int logPixels;            // 96 small fonts, 120 large fonts
  bool installed;           // the driver file is on the drive
  bool preview;             // [TRYDISPLAYS] has an entry for it
  const char* workSection;
};

inline constexpr ExpectedMode kModes[] = {
    // key        driver        width height  colors    dpi installed preview work section
    {"nvx640a",  "NVX4.DRV",    640,  480,      16,     96, true,  true,  "nvxsmall"},
    {"nvx640b",  "NVX8.DRV",    640,  480,      256,    96, true,  true,  "nvxsmall"},
    {"nvx800a",  "NVX4.DRV",    800,  600,      16,     96, true,  true,  "nvxsmall"},
    {"nvx800b",  "NVX8.DRV",    800,  600,      256,    96, true,  true,  "nvxsmall"},
    {"nvx800c",  "NVX8.DRV",    800,  600,      256,   120, true,  true,  "nvxlarge"},
    {"nvx800d",  "NVX16.DRV",   800,  600,      65536,  96, true,  true,  "nvxsmall"},
    {"nvx1024a", "NVX8.DRV",   1024,  768,      256,   120, true,  true,  "nvxlarge"},
    {"nvx1024b", "NVX15.DRV",  1024,  768,      32768, 120, true,  true,  "nvxlarge"},
    {"nvx1280a", "NVX16H.DRV", 1280, 1024,      65536, 120, false, true,  "nvxlarge"},
    {"nvx1280b", "NVX8.DRV",   1280, 1024,      256,   120, true,  false, "nvxlarge"},
    {"nvx640c",  "NVX24.DRV",   640,  480, 16777216,    96, true,  true,  "nvxtrue"},
};

// ---- The fixture -----------------------------------------------------------------------------------------

// A session whose C: drive is a fresh copy of the checked-in demo drive.
class DemoDriveTest : public testsupport::SessionTest {
protected:
  void SetUp() override;
};

}  // namespace demo
