// Fonts from FreeType: the raster faces of Windows 3.1 from bitmap strikes (the 75 and 100 dpi PCF fonts),
// every other face and size from outlines found through fontconfig with the face substitution table.
#include "font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <span>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "plat/gdi.h"

namespace plat::gdi {

// A raster face of Windows 3.1 and the bitmap family that stands in for it.
struct RasterFace {
  std::string_view name;
  std::string_view stem;     // file names: STEM, style, size, ".pcf.gz"
  std::span<const int> ems96;    // the character heights in pixels of its 96 dpi font file
  std::span<const int> ems120;   // and of its 120 dpi (large fonts) file
  BYTE family;
};

// One bitmap strike: its file, its pixel size (the em) and its cell height (ascent plus descent).
struct Strike {
  std::string file;
  int em = 0;
  int cell = 0;
};

namespace {

constexpr std::string_view kSans = "Liberation Sans";
constexpr std::string_view kMono = "Liberation Mono";

bool SameName(std::string_view a, std::string_view b)
{
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Windows ANSI (code page 1252) to Unicode; 0x80 to 0x9F differ from Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t ToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

FT_Library Library()
{
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return library;
}

// The font file fontconfig gives for a family, weight and slant; remembered per request.
std::string FindFile(std::string_view family, bool bold, bool italic)
{
  static std::map<std::string, std::string> cache;
  std::string key = std::string(family) + (bold ? ":b" : ":r") + (italic ? "i" : "");
  if (auto it = cache.find(key); it != cache.end())
    return it->second;
  std::string file;
  // fontconfig keeps its parsed configuration until FcFini; release it when the process ends.
  static const bool initialised = [] {
    if (!FcInit())
      return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (initialised) {
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  cache.emplace(std::move(key), file);
  return file;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The metrics every realised font sets alike: its style as asked for and the character range of the
// ANSI character set.
void SetStyleMetrics(TEXTMETRIC& tm, bool bold, bool italic, const LOGFONT& log)
{
  tm.tmWeight = static_cast<int16_t>(bold ? FW_BOLD : FW_NORMAL);
  tm.tmItalic = italic ? 1 : 0;
  tm.tmUnderlined = log.lfUnderline ? 1 : 0;
  tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
}

void SetAspectMetrics(TEXTMETRIC& tm, int logPixels)
{
  tm.tmCharSet = ANSI_CHARSET;
  tm.tmDigitizedAspectX = static_cast<int16_t>(logPixels);
  tm.tmDigitizedAspectY = static_cast<int16_t>(logPixels);
}


// ---- Raster faces -----------------------------------------------------------------------------------------

// The screen faces Windows 3.1 draws from bitmaps and the character heights its font files for 96 and
// for 120 dpi screens have them in (MS Sans Serif and Tms Rmn 8, 10, 12, 14, 18 and 24 points, Courier 10,
// 12 and 15), and the bitmap family that stands in for them. The 6-point size that the small dialog fonts
// of the system's templates ask for has a strike of its own. The system font has one size per resolution,
// with the average width of Windows' own: 8 pixels at 96 dpi, 10 at 120.
constexpr int kSans96[] = {8, 11, 13, 16, 19, 24, 32};
constexpr int kSans120[] = {10, 13, 17, 20, 23, 30, 40};
constexpr int kSystem96[] = {12};
constexpr int kSystem120[] = {17};
constexpr int kCourier96[] = {13, 16, 20};
constexpr int kCourier120[] = {17, 20, 25};

constexpr RasterFace kRasterFaces[] = {
  {"MS Sans Serif", "helv", kSans96, kSans120, FF_SWISS},
  {"Helv", "helv", kSans96, kSans120, FF_SWISS},
  {"System", "helv", kSystem96, kSystem120, FF_SWISS},
  {"Courier", "cour", kCourier96, kCourier120, FF_MODERN},
  {"Tms Rmn", "tim", kSans96, kSans120, FF_ROMAN},
  {"MS Serif", "tim", kSans96, kSans120, FF_ROMAN},
};

constexpr std::string_view kStrikeDirs[] = {"/usr/share/fonts/X11/75dpi/", "/usr/share/fonts/X11/100dpi/"};
constexpr std::string_view kStrikeSizes[] = {"08", "10", "12", "14", "18", "24"};

const RasterFace* FindRasterFace(std::string_view name)
{
  for (const RasterFace& f : kRasterFaces)
    if (SameName(name, f.name))
      return &f;
  return nullptr;
}


// The strikes of one family and style, from both resolutions, smallest first; read once.
const std::vector<Strike>& StrikesOf(std::string_view stem, std::string_view style)
{
  static std::map<std::string, std::vector<Strike>> cache;
  const std::string key = std::string(stem) + std::string(style);
  if (auto it = cache.find(key); it != cache.end())
    return it->second;
  std::vector<Strike> strikes;
  for (std::string_view dir : kStrikeDirs) {
    for (std::string_view size : kStrikeSizes) {
      Strike strike;
      strike.file = std::string(dir) + key + std::string(size) + ".pcf.gz";
      FT_Face face = nullptr;
      if (!Library() || FT_New_Face(Library(), strike.file.c_str(), 0, &face) != 0)
        continue;
      if (face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0) {
        strike.em = static_cast<int>((face->available_sizes[0].y_ppem + 32) >> 6);
        strike.cell = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
        if (strike.em > 0 && strike.cell > 0)
          strikes.push_back(std::move(strike));
      }
      FT_Done_Face(face);
    }
  }
  std::sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) { return a.em < b.em; });
  return cache.emplace(key, std::move(strikes)).first->second;
}

// The strike a raster face uses for `height` (negative: the em; positive: the cell height) on a screen of
// `logPixels`: each size of the face's font file maps to the strike nearest its pixel size, and the request takes
// the largest of those not above it, or the smallest when all are above it, as a raster font is chosen.
// None when the request is well above the largest size: that size is drawn from outlines.
const Strike* ChooseStrike(const RasterFace& raster, std::string_view style, int height, int logPixels)
{
  const std::vector<Strike>& strikes = StrikesOf(raster.stem, style);
  if (strikes.empty())
    return nullptr;
  // Each size of the font files of the nearer resolution, scaled to the screen's, and its strike.
  struct Size {
    int em;
    const Strike* strike;
  };
  std::vector<Size> sizes;
  const bool large = logPixels >= 108;
  const std::span<const int> ems = large ? raster.ems120 : raster.ems96;
  const double scale = logPixels / (large ? 120.0 : 96.0);
  for (int fileEm : ems) {
    const double em = fileEm * scale;
    const Strike* nearest = &strikes.front();
    for (const Strike& s : strikes)
      if (std::abs(s.em - em) <= std::abs(nearest->em - em))
        nearest = &s;
    sizes.push_back({static_cast<int>(std::lround(em)), nearest});
  }
  if (sizes.empty())
    return nullptr;
  // A character height is compared with the file's sizes, a cell height with the strikes' cells.
  const auto value = [height](const Size& s) { return height < 0 ? s.em : s.strike->cell; };
  const int wanted = std::abs(height);
  const Size* chosen = &sizes.front();
  for (const Size& s : sizes)
    if (value(s) <= wanted && value(s) >= value(*chosen))
      chosen = &s;
  const int largest = value(sizes.back());
  if (sizes.size() > 1 && wanted > largest + largest / 4)
    return nullptr;
  return chosen->strike;
}

// The file name style of a strike: R regular, B bold, O or I slanted (I for the serif family), BO or BI.
std::string StrikeStyle(std::string_view stem, bool bold, bool italic)
{
  std::string style = bold ? "B" : "";
  if (italic)
    style += stem == "tim" ? "I" : "O";
  return style.empty() ? "R" : style;
}

}  // namespace

struct FontInstance::Face {
  FT_Face face = nullptr;
  ~Face()
  {
    if (face)
      FT_Done_Face(face);
  }
};

std::string_view SubstituteFamily(std::string_view faceName, BYTE pitchAndFamily)
{
  static constexpr std::string_view kMonoFaces[] = {"Courier", "Courier New", "Terminal", "Fixedsys"};
  for (std::string_view m : kMonoFaces)
    if (SameName(faceName, m))
      return kMono;
  // No face name but a fixed pitch asked for: the monospaced face.
  if (faceName.empty() && (pitchAndFamily & 0x03) == FIXED_PITCH)
    return kMono;
  return kSans;
}

std::string_view SubstituteFace(std::string_view faceName) { return SubstituteFamily(faceName, 0); }

std::shared_ptr<FontInstance> FontInstance::Realise(const LOGFONT& log, int logPixels)
{
  const std::string_view requested(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
  const std::string_view family = SubstituteFamily(requested, log.lfPitchAndFamily);
  const bool bold = log.lfWeight >= FW_SEMIBOLD;
  const bool italic = log.lfItalic != 0;
  // Height 0 asks for the default size: a 12-pixel character height.
  const int height = log.lfHeight == 0 ? -12 : log.lfHeight;
  if (logPixels <= 0)
    logPixels = 96;

  const RasterFace* raster = FindRasterFace(requested);
  const std::string style = raster ? StrikeStyle(raster->stem, bold, italic) : std::string();
  const Strike* strike = raster ? ChooseStrike(*raster, style, height, logPixels) : nullptr;

  static std::map<std::string, std::weak_ptr<FontInstance>> cache;
  const std::string key = (strike ? strike->file : std::string(family) + '/' + std::to_string(height) + '/' +
                                                       std::to_string(log.lfWidth) + '/' + (bold ? "b" : "r") +
                                                       (italic ? "i" : "")) +
                          '/' + std::to_string(logPixels) + (log.lfUnderline ? "u" : "") + (log.lfStrikeOut ? "s" : "");
  if (auto it = cache.find(key); it != cache.end())
    if (auto existing = it->second.lock())
      return existing;
  if (strike) {
    auto font = RealiseStrike(*strike, *raster, bold, italic, log, logPixels);
    if (font) {
      cache[key] = font;
      return font;
    }
  }

  const std::string file = FindFile(family, bold, italic);
  if (file.empty() || !Library())
    return nullptr;
  std::shared_ptr<FontInstance> font(new FontInstance());
  font->m_face = std::make_unique<Face>();
  if (FT_New_Face(Library(), file.c_str(), 0, &font->m_face->face) != 0)
    return nullptr;
  FT_Face face = font->m_face->face;
  const double upem = face->units_per_EM ? face->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const double winAscent = os2 ? os2->usWinAscent : face->ascender;
  const double winDescent = os2 ? os2->usWinDescent : -face->descender;
  const double cellUnits = std::max(1.0, winAscent + winDescent);

  // A negative height is the character (em) height; a positive one the cell height, ascent plus descent.
  double em = 0;
  int ascent = 0;
  int descent = 0;
  if (height < 0) {
    em = -height;
    ascent = Round(winAscent * em / upem);
    descent = Round(winDescent * em / upem);
  } else {
    em = height * upem / cellUnits;
    ascent = Round(winAscent * height / cellUnits);
    descent = height - ascent;
  }
  const double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
  double emWidth = em;
  if (log.lfWidth > 0)
    emWidth = log.lfWidth * upem / avgUnits;
  FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(emWidth * 64)), static_cast<FT_F26Dot6>(std::lround(em * 64)),
                   72, 72);

  TEXTMETRIC& tm = font->m_metrics;
  tm.tmAscent = static_cast<int16_t>(ascent);
  tm.tmDescent = static_cast<int16_t>(descent);
  tm.tmHeight = static_cast<int16_t>(ascent + descent);
  tm.tmInternalLeading = static_cast<int16_t>(std::max(0, ascent + descent - Round(em)));
  if (hhea) {
    const double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = static_cast<int16_t>(std::max(0, Round(gap * em / upem)));
  }
  tm.tmAveCharWidth = static_cast<int16_t>(std::max(1, Round(avgUnits * emWidth / upem)));
  tm.tmMaxCharWidth = static_cast<int16_t>(std::max(1, Round(face->max_advance_width * emWidth / upem)));
  SetStyleMetrics(tm, bold, italic, log);
  const bool mono = family == kMono;
  // As in Windows, the "fixed pitch" bit is set for variable-pitch fonts.
  tm.tmPitchAndFamily = static_cast<BYTE>((mono ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | TMPF_VECTOR |
                                          (mono ? FF_MODERN : FF_SWISS));
  SetAspectMetrics(tm, logPixels);
  font->m_logPixels = logPixels;

  font->m_underline = log.lfUnderline != 0;
  font->m_strikeOut = log.lfStrikeOut != 0;
  font->m_thickness = std::max(1, Round(face->underline_thickness * em / upem));
  font->m_underlinePos = std::clamp(Round(-face->underline_position * em / upem), 1, std::max(1, descent));
  font->m_strikePos = os2 ? std::max(1, Round(os2->yStrikeoutPosition * em / upem)) : std::max(1, ascent / 3);
  cache[key] = font;
  return font;
}

// A raster face from its bitmap strike: the metrics are the strike's own, as a raster font's are.
std::shared_ptr<FontInstance> FontInstance::RealiseStrike(const Strike& strike, const RasterFace& raster, bool bold,
                                                          bool italic, const LOGFONT& log, int logPixels)
{
  std::shared_ptr<FontInstance> font(new FontInstance());
  font->m_face = std::make_unique<Face>();
  if (!Library() || FT_New_Face(Library(), strike.file.c_str(), 0, &font->m_face->face) != 0)
    return nullptr;
  FT_Face face = font->m_face->face;
  if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0) != 0)
    return nullptr;
  const FT_Size_Metrics& size = face->size->metrics;
  const int ascent = static_cast<int>(size.ascender >> 6);
  const int descent = static_cast<int>((-size.descender) >> 6);

  TEXTMETRIC& tm = font->m_metrics;
  tm.tmAscent = static_cast<int16_t>(ascent);
  tm.tmDescent = static_cast<int16_t>(descent);
  tm.tmHeight = static_cast<int16_t>(ascent + descent);
  tm.tmInternalLeading = static_cast<int16_t>(std::max(0, ascent + descent - strike.em));
  tm.tmExternalLeading = 0;
  // The strike's average width is the mean advance of its characters.
  tm.tmAveCharWidth = static_cast<int16_t>(std::max<int>(1, face->available_sizes[0].width));
  tm.tmMaxCharWidth = static_cast<int16_t>(std::max(1, static_cast<int>(size.max_advance >> 6)));
  SetStyleMetrics(tm, bold, italic, log);
  const bool mono = raster.family == FF_MODERN;
  // A raster font: neither TrueType nor vector; the "fixed pitch" bit set for variable pitch, as in Windows.
  tm.tmPitchAndFamily = static_cast<BYTE>((mono ? 0 : TMPF_FIXED_PITCH) | raster.family);
  SetAspectMetrics(tm, logPixels);

  font->m_logPixels = logPixels;
  font->m_raster = true;
  font->m_underline = log.lfUnderline != 0;
  font->m_strikeOut = log.lfStrikeOut != 0;
  font->m_thickness = 1;
  font->m_underlinePos = 1;
  font->m_strikePos = std::max(1, (ascent - tm.tmInternalLeading) / 3);
  return font;
}

FontInstance::~FontInstance() = default;

const Glyph& FontInstance::glyph(unsigned char c)
{
  std::optional<Glyph>& slot = m_glyphs[c];
  if (slot)
    return *slot;
  slot.emplace();
  Glyph& g = *slot;
  FT_Face face = m_face->face;
  const FT_UInt index = FT_Get_Char_Index(face, ToUnicode(c));
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
    return g;
  const FT_GlyphSlot slotFt = face->glyph;
  g.advance = static_cast<int>((slotFt->advance.x + 32) >> 6);
  g.left = slotFt->bitmap_left;
  g.top = slotFt->bitmap_top;
  const FT_Bitmap& bm = slotFt->bitmap;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.bits.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      const auto ux = static_cast<unsigned>(x);
      const bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[ux / 8] >> (7 - ux % 8)) & 1) != 0 : row[ux] >= 128;
      g.bits[static_cast<size_t>(y * g.width + x)] = ink ? 1 : 0;
    }
  }
  // A raster character of a variable-pitch face owns its cell: its ink starts inside the cell and leaves the
  // cell's last column blank, so two characters never touch. A fixed-pitch face keeps its one advance.
  if (m_raster && g.width > 0 && (m_metrics.tmPitchAndFamily & TMPF_FIXED_PITCH)) {
    if (g.left < 0) {
      g.advance -= g.left;
      g.left = 0;
    }
    g.advance = std::max(g.advance, g.left + g.width + 1);
  }
  return g;
}

int FontInstance::width(std::string_view text)
{
  int w = 0;
  for (char c : text)
    w += advance(static_cast<unsigned char>(c));
  return w;
}

}  // namespace plat::gdi
