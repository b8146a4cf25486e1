// Fonts as objects, text metrics and extents, TextOut, TabbedTextOut, and DrawText (USER in Windows).
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "font.h"
#include "raster.h"

using namespace plat::gdi;

namespace {

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

std::string_view TextOf(LPCSTR text, int count)
{
  if (!text)
    return {};
  if (count < 0)
    return {text, std::strlen(text)};
  return {text, static_cast<size_t>(count)};
}

// The realised font selected into a context; the system font when that one cannot be realised.
FontInstance* CurrentFont(State& s, Dc& dc)
{
  for (uint16_t h : {dc.attr.font, s.Stock(SYSTEM_FONT)}) {
    auto* font = s.Get<Font>(h, Kind::Font);
    if (!font)
      continue;
    // A font realised for another screen resolution is realised again: the raster sizes differ.
    if (!font->instance || font->instance->logPixels() != s.logPixels())
      font->instance = FontInstance::Realise(font->log, s.logPixels());
    if (font->instance)
      return font->instance.get();
  }
  return nullptr;
}

// Where tabs go: explicit stops (pixels from the origin), one repeated distance, or every eight average
// character widths.
struct Tabs {
  std::vector<int> stops;
  int every = 0;
  int origin = 0;
  bool expand = false;

  int Next(int x) const
  {
    if (stops.empty()) {
      if (every <= 0)
        return x;
      const int rel = x - origin;
      return origin + (rel / every + 1) * every;
    }
    for (int stop : stops)
      if (origin + stop > x)
        return origin + stop;
    return -1;   // past the last stop
  }
};

Tabs MakeTabs(const FontInstance& font, int count, const int16_t* stops, int origin)
{
  Tabs tabs;
  tabs.expand = true;
  tabs.origin = origin;
  if (count <= 0 || !stops)
    tabs.every = 8 * font.metrics().tmAveCharWidth;
  else if (count == 1)
    tabs.every = stops[0];
  else
    tabs.stops.assign(stops, stops + count);
  return tabs;
}

// The x after each character of `text` drawn from `x`.
std::vector<int> Layout(FontInstance& font, std::string_view text, int x, const Tabs* tabs)
{
  std::vector<int> ends;
  ends.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\t' && tabs && tabs->expand) {
      const int next = tabs->Next(x);
      x = next < 0 ? x + font.advance(' ') : next;
    } else {
      x += font.advance(c);
    }
    ends.push_back(x);
  }
  return ends;
}

int RunWidth(FontInstance& font, std::string_view text, const Tabs* tabs)
{
  const auto ends = Layout(font, text, 0, tabs);
  return ends.empty() ? 0 : ends.back();
}

// Draws a run of text with its top-left cell corner at device (dx, dy): an opaque background under the
// cells first when asked, then the glyphs, then underline and strike-out. Returns the width.
int DrawRun(Target& t, FontInstance& font, int dx, int dy, std::string_view text, const Tabs* tabs,
            bool opaque, int underlineIndex = -1)
{
  const auto ends = Layout(font, text, dx, tabs);
  const int width = ends.empty() ? 0 : ends.back() - dx;
  const TEXTMETRIC& tm = font.metrics();
  if (opaque && width > 0) {
    Paint bk;
    bk.none = false;
    bk.value = t.Device(t.dc->attr.bkColor);
    FillDevice(t, RECT{Clamp16(dx), Clamp16(dy), Clamp16(dx + width), Clamp16(dy + tm.tmHeight)}, bk, 0xF0);
  }
  const uint32_t ink = t.Device(t.dc->attr.textColor);
  const int baseline = dy + tm.tmAscent;
  int penX = dx;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!(c == '\t' && tabs && tabs->expand)) {
      const Glyph& g = font.glyph(c);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
          if (g.bits[static_cast<size_t>(y * g.width + x)]) {
            const int px = penX + g.left + x;
            const int py = baseline - g.top + y;
            if (t.Visible(px, py))
              t.Write(px, py, ink);
          }
    }
    penX = ends[i];
  }
  auto line = [&](int from, int to, int y) {
    for (int row = 0; row < font.lineThickness(); ++row)
      for (int x = from; x < to; ++x)
        if (t.Visible(x, y + row))
          t.Write(x, y + row, ink);
  };
  if (font.underline())
    line(dx, dx + width, baseline + font.underlinePosition());
  if (font.strikeOut())
    line(dx, dx + width, baseline - font.strikeOutPosition());
  // The mnemonic of DrawText: the character after '&' is underlined.
  if (underlineIndex >= 0 && static_cast<size_t>(underlineIndex) < text.size()) {
    const int from = underlineIndex == 0 ? dx : ends[static_cast<size_t>(underlineIndex) - 1];
    line(from, ends[static_cast<size_t>(underlineIndex)], baseline + font.underlinePosition());
  }
  t.Changed();
  return width;
}

DWORD PackExtent(int cx, int cy)
{
  return static_cast<DWORD>(static_cast<uint16_t>(Clamp16(cx))) |
         (static_cast<DWORD>(static_cast<uint16_t>(Clamp16(cy))) << 16);
}

// One line of DrawText: the characters shown (mnemonic '&'s removed) and the one to underline.
struct Line {
  std::string text;
  int underline = -1;
};

Line StripPrefix(std::string_view text, bool noPrefix)
{
  Line line;
  if (noPrefix) {
    line.text = text;
    return line;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 >= text.size())
        break;   // a lone '&' at the end shows nothing
      ++i;
      if (text[i] != '&' && line.underline < 0)
        line.underline = static_cast<int>(line.text.size());
    }
    line.text.push_back(text[i]);
  }
  return line;
}

// Breaks one line into lines no wider than `limit` at blanks; a word wider than the limit stays whole.
std::vector<Line> WrapLine(FontInstance& font, const Line& line, int limit, const Tabs* tabs)
{
  std::vector<Line> out;
  const std::string& text = line.text;
  size_t start = 0;
  while (true) {
    const std::string_view rest(text.data() + start, text.size() - start);
    const auto ends = Layout(font, rest, 0, tabs);
    size_t cut = rest.size();
    if (!ends.empty() && ends.back() > limit) {
      // Break at the last blank before which the text fits; when even the first word does not fit, it
      // gets a line of its own.
      size_t best = std::string_view::npos;
      size_t firstWordEnd = std::string_view::npos;
      bool seenWord = false;
      for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != ' ') {
          seenWord = true;
          continue;
        }
        if (!seenWord)
          continue;
        if (firstWordEnd == std::string_view::npos)
          firstWordEnd = i;
        if (ends[i - 1] > limit)
          break;
        best = i;
      }
      cut = best != std::string_view::npos ? best : firstWordEnd != std::string_view::npos ? firstWordEnd : rest.size();
    }
    Line piece;
    size_t shown = cut;
    while (shown > 0 && rest[shown - 1] == ' ')
      --shown;
    piece.text = std::string(rest.substr(0, shown));
    if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(start + shown))
      piece.underline = line.underline - static_cast<int>(start);
    out.push_back(std::move(piece));
    size_t next = start + cut;
    while (next < text.size() && text[next] == ' ')
      ++next;
    if (next >= text.size())
      break;
    start = next;
  }
  return out;
}

}  // namespace

extern "C" {

// CreateFontIndirect (GDI): the face is found when the font is first used.
HFONT CreateFontIndirect(const LOGFONT* log)
{
  if (!log)
    return nullptr;
  auto [lock, s] = Enter();
  auto f = std::make_unique<Font>();
  f->log = *log;
  f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return ToHandle<HFONT>(s.Add(std::move(f)));
}

// CreateFont (GDI)
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR faceName)
{
  LOGFONT log{};
  log.lfHeight = Clamp16(height);
  log.lfWidth = Clamp16(width);
  log.lfEscapement = Clamp16(escapement);
  log.lfOrientation = Clamp16(orientation);
  log.lfWeight = Clamp16(weight);
  log.lfItalic = italic;
  log.lfUnderline = underline;
  log.lfStrikeOut = strikeOut;
  log.lfCharSet = charSet;
  log.lfOutPrecision = outPrecision;
  log.lfClipPrecision = clipPrecision;
  log.lfQuality = quality;
  log.lfPitchAndFamily = pitchAndFamily;
  if (faceName)
    std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&log);
}

// GetTextMetrics (GDI)
BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  FontInstance* font = dc ? CurrentFont(s, *dc) : nullptr;
  if (!font || !metrics)
    return FALSE;
  *metrics = font->metrics();
  return TRUE;
}

// GetTextFace (GDI): the face name the font was asked for ("System" for the stock system font).
int GetTextFace(HDC handle, int size, LPSTR faceName)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  auto* font = dc ? s.Get<Font>(dc->attr.font, Kind::Font) : nullptr;
  if (!font || !faceName || size <= 0)
    return 0;
  const size_t n = std::min(static_cast<size_t>(size - 1), strnlen(font->log.lfFaceName, LF_FACESIZE));
  std::memcpy(faceName, font->log.lfFaceName, n);
  faceName[n] = '\0';
  return static_cast<int>(n);
}

// GetTextExtent (GDI): width in the low word, height in the high word.
DWORD GetTextExtent(HDC handle, LPCSTR text, int count)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  FontInstance* font = dc ? CurrentFont(s, *dc) : nullptr;
  if (!font)
    return 0;
  return PackExtent(font->width(TextOf(text, count)), font->metrics().tmHeight);
}

// GetTextExtentPoint (GDI)
BOOL GetTextExtentPoint(HDC handle, LPCSTR text, int count, SIZE* size)
{
  if (!size)
    return FALSE;
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  FontInstance* font = dc ? CurrentFont(s, *dc) : nullptr;
  if (!font)
    return FALSE;
  *size = {Clamp16(font->width(TextOf(text, count))), font->metrics().tmHeight};
  return TRUE;
}

// TextOut (GDI): (x, y) is placed by the text alignment; the current position is used and moved with
// TA_UPDATECP.
BOOL TextOut(HDC handle, int x, int y, LPCSTR text, int count)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, handle);
  if (!t)
    return FALSE;
  FontInstance* font = CurrentFont(s, *t->dc);
  if (!font)
    return FALSE;
  const std::string_view str = TextOf(text, count);
  const UINT align = t->dc->attr.textAlign;
  if (align & TA_UPDATECP) {
    x = t->dc->attr.position.x;
    y = t->dc->attr.position.y;
  }
  const int width = font->width(str);
  const TEXTMETRIC& tm = font->metrics();
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER)
    left = x - width / 2;
  else if (align & TA_RIGHT)
    left = x - width;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top = y - tm.tmAscent;
  else if (align & TA_BOTTOM)
    top = y - tm.tmHeight;
  DrawRun(*t, *font, left + t->origin.x, top + t->origin.y, str, nullptr, t->dc->attr.bkMode == OPAQUE);
  if (align & TA_UPDATECP) {
    const int nx = (align & TA_CENTER) == TA_CENTER ? x : (align & TA_RIGHT) ? left : left + width;
    t->dc->attr.position.x = Clamp16(nx);
  }
  return TRUE;
}

// TabbedTextOut (USER)
LONG TabbedTextOut(HDC handle, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabStops,
                   int tabOrigin)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, handle);
  if (!t)
    return 0;
  FontInstance* font = CurrentFont(s, *t->dc);
  if (!font)
    return 0;
  const Tabs tabs = MakeTabs(*font, tabCount, tabStops, tabOrigin + t->origin.x);
  const int width =
      DrawRun(*t, *font, x + t->origin.x, y + t->origin.y, TextOf(text, count), &tabs, t->dc->attr.bkMode == OPAQUE);
  return static_cast<LONG>(PackExtent(width, font->metrics().tmHeight));
}

// GetTabbedTextExtent (USER)
DWORD GetTabbedTextExtent(HDC handle, LPCSTR text, int count, int tabCount, const int16_t* tabStops)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  FontInstance* font = dc ? CurrentFont(s, *dc) : nullptr;
  if (!font)
    return 0;
  const Tabs tabs = MakeTabs(*font, tabCount, tabStops, 0);
  return PackExtent(RunWidth(*font, TextOf(text, count), &tabs), font->metrics().tmHeight);
}

// DrawText (USER): lines broken at CR LF (and at blanks with DT_WORDBREAK), aligned in the rectangle and
// clipped to it unless DT_NOCLIP; '&' marks the mnemonic unless DT_NOPREFIX. Returns the text's height.
int DrawText(HDC handle, LPCSTR text, int count, RECT* rect, UINT format)
{
  if (!rect)
    return 0;
  auto [lock, s] = Enter();
  auto t = Prepare(s, handle);
  Dc* dc = t ? t->dc : FindDc(s, handle);
  if (!dc)
    return 0;
  FontInstance* font = CurrentFont(s, *dc);
  if (!font)
    return 0;
  const TEXTMETRIC& tm = font->metrics();
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const bool single = (format & DT_SINGLELINE) != 0;

  // With DT_TABSTOP the high byte of the format is the number of characters between tab stops.
  Tabs tabs;
  tabs.expand = (format & DT_EXPANDTABS) != 0;
  const int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
  tabs.every = (tabChars > 0 ? tabChars : 8) * tm.tmAveCharWidth;
  const Tabs* tabsPtr = tabs.expand ? &tabs : nullptr;
  // Flags that share the high byte with DT_TABSTOP's count do not apply with it.
  const UINT flags = (format & DT_TABSTOP) ? (format & 0xFF) : format;

  const std::string_view str = TextOf(text, count);
  std::vector<Line> lines;
  const int limit = rect->right - rect->left;
  auto addLine = [&](std::string_view piece) {
    Line line = StripPrefix(piece, (flags & DT_NOPREFIX) != 0);
    if ((flags & DT_WORDBREAK) && !single) {
      for (Line& l : WrapLine(*font, line, limit, tabsPtr))
        lines.push_back(std::move(l));
    } else {
      lines.push_back(std::move(line));
    }
  };
  if (single) {
    addLine(str);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= str.size(); ++i) {
      if (i == str.size() || str[i] == '\r' || str[i] == '\n') {
        addLine(str.substr(start, i - start));
        if (i < str.size() && str[i] == '\r' && i + 1 < str.size() && str[i + 1] == '\n')
          ++i;
        start = i + 1;
      }
    }
  }

  int widest = 0;
  std::vector<int> widths;
  for (const Line& l : lines) {
    widths.push_back(RunWidth(*font, l.text, tabsPtr));
    widest = std::max(widest, widths.back());
  }
  const int total = lineHeight * static_cast<int>(lines.size());
  if (flags & DT_CALCRECT) {
    rect->right = Clamp16(rect->left + widest);
    rect->bottom = Clamp16(rect->top + total);
    return total;
  }
  if (!t)
    return total;

  int y = rect->top;
  if (single && (flags & DT_VCENTER))
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (flags & DT_BOTTOM))
    y = rect->bottom - lineHeight;

  Target target = *t;
  if (!(flags & DT_NOCLIP)) {
    const RECT bounds{Clamp16(rect->left + t->origin.x), Clamp16(rect->top + t->origin.y),
                      Clamp16(rect->right + t->origin.x), Clamp16(rect->bottom + t->origin.y)};
    std::vector<RECT> clip;
    for (const RECT& c : t->clip)
      if (const RECT i = Intersect(c, bounds); !IsEmpty(i))
        clip.push_back(i);
    target.clip = std::move(clip);
  }
  const bool opaque = dc->attr.bkMode == OPAQUE;
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = rect->left;
    if (flags & DT_CENTER)
      x = rect->left + (limit - widths[i]) / 2;
    else if (flags & DT_RIGHT)
      x = rect->right - widths[i];
    tabs.origin = x + t->origin.x;
    DrawRun(target, *font, x + t->origin.x, y + t->origin.y, lines[i].text, tabsPtr, opaque, lines[i].underline);
    y += lineHeight;
  }
  return total;
}

}  // extern "C"
