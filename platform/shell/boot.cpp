/*
 * Reads a SYSTEM.INI text line by line and tracks whether the current line lies in
 * [boot.description]. Within it, the display.drv value goes to ApplyDescription and the aspect
 * value to ApplyAspect. Each of these overwrites only the fields of the mode it can read, so the
 * rest keep the fallback's values. The file variant reads a host file whole and parses its text
 * the same way.
 */
#include "boot.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace plat::shell {

namespace {

std::string Lower(std::string_view text)
{
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined behaviour.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Reads a decimal number at `pos`; advances past it. -1 when there is none or it is too large.
long Number(std::string_view text, std::size_t& pos)
{
  long value = 0;
  const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() + pos)
    return -1;
  pos = static_cast<std::size_t>(end - text.data());
  return value;
}

// "640x480 16 colors": resolution and colours of a display description.
void ApplyDescription(std::string_view description, ScreenMode& mode)
{
  const std::string text = Lower(description);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A number starts only at a digit not preceded by a letter or digit, so in "vga3 640x480" the
    // 3 is skipped and scanning starts at 640.
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || (i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))))
      continue;
    std::size_t pos = i;
    const long width = Number(text, pos);
    // A number without a following 'x' is no resolution; the scan moves on to the next character.
    if (pos >= text.size() || text[pos] != 'x')
      continue;
    ++pos;
    const long height = Number(text, pos);
    // A size out of range leaves the mode's size as it was, but the colours after it are still
    // read.
    if (width >= 320 && width <= 4096 && height >= 200 && height <= 4096) {
      mode.width = static_cast<int>(width);
      mode.height = static_cast<int>(height);
    }
    // The colours follow: "16", "256", "32k", "64k", "16m", or a count of colours.
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    const long colours = Number(text, pos);
    const char unit = pos < text.size() ? text[pos] : '\0';
    // Example "800x600 64k colors": colours is 64 and unit 'k', so count is 65536 and the mode
    // gets 16 bits; "16m" gives 16777216, which means 24 bits.
    long count = colours;
    if (unit == 'k')
      count = colours * 1024;
    else if (unit == 'm')
      count = colours * 1024 * 1024;
    if (count == 16)
      mode.bitsPerPixel = 4;
    else if (count == 256)
      mode.bitsPerPixel = 8;
    else if (count == 32 * 1024 || count == 32768)
      mode.bitsPerPixel = 15;
    else if (count == 64 * 1024 || count == 65536)
      mode.bitsPerPixel = 16;
    else if (count >= 16 * 1000 * 1000)
      mode.bitsPerPixel = 24;
    // Only the first resolution found counts, even when no colour count follows it.
    return;
  }
}

// "100,96,96" or "\"100,120,120\"": the second number is the logical pixels per inch.
void ApplyAspect(std::string_view aspect, ScreenMode& mode)
{
  std::string text(Trim(aspect));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  const auto comma = text.find(',');
  if (comma == std::string::npos)
    return;
  std::size_t pos = comma + 1;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  const long perInch = Number(text, pos);
  // Example "100,96,96": the comma is at index 3, the number is read from index 4, and 96 becomes
  // logPixels.
  if (perInch >= 48 && perInch <= 480)
    mode.logPixels = static_cast<int>(perInch);
}

}  // namespace

ScreenMode ScreenModeFromSystemIni(std::string_view text, ScreenMode fallback)
{
  ScreenMode mode = fallback;
  bool inSection = false;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::string_view l = Trim(line);
    if (!l.empty() && l.front() == '[') {
      const auto close = l.find(']');
      // A header without ']' also ends the section.
      inSection = close != std::string_view::npos && Lower(Trim(l.substr(1, close - 1))) == "boot.description";
      continue;
    }
    if (!inSection)
      continue;
    const auto equals = l.find('=');
    if (equals == std::string_view::npos)
      continue;
    const std::string key = Lower(Trim(l.substr(0, equals)));
    const std::string_view value = Trim(l.substr(equals + 1));
    // A key repeated in the section applies over the earlier one, so the last readable value wins.
    if (key == "display.drv")
      ApplyDescription(value, mode);
    else if (key == "aspect")
      ApplyAspect(value, mode);
  }
  return mode;
}

ScreenMode ScreenModeFromSystemIniFile(const std::filesystem::path& file, ScreenMode fallback)
{
  // The file is read in binary, so CRLF lines keep their '\r', which Trim then drops.
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return fallback;
  std::ostringstream text;
  text << in.rdbuf();
  return ScreenModeFromSystemIni(text.str(), fallback);
}

}  // namespace plat::shell
