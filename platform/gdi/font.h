// Realised fonts: a bitmap strike for the raster faces of Windows 3.1 (System, MS Sans Serif and Helv,
// Courier, Tms Rmn) at the sizes that have one, otherwise a scalable face at one pixel size; with its text
// metrics and its glyphs monochrome (no anti-aliasing, the same pixels on every run).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win16/gdi.h"

namespace plat::gdi {

struct RasterFace;
struct Strike;

struct Glyph {
  int advance = 0;
  int left = 0;     // from the pen position to the first column of the bitmap
  int top = 0;      // from the baseline up to the first row of the bitmap
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;   // one byte per pixel, 1 = ink
};

class FontInstance {
public:
  // The font a LOGFONT asks for on a screen of `logPixels` pixels per inch; null only when no face file
  // can be found at all.
  static std::shared_ptr<FontInstance> Realise(const LOGFONT& log, int logPixels = 96);
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const TEXTMETRIC& metrics() const { return m_metrics; }
  int logPixels() const { return m_logPixels; }
  bool raster() const { return m_raster; }
  const Glyph& glyph(unsigned char c);
  int advance(unsigned char c) { return glyph(c).advance; }
  int width(std::string_view text);
  bool underline() const { return m_underline; }
  bool strikeOut() const { return m_strikeOut; }
  int underlinePosition() const { return m_underlinePos; }   // rows below the baseline
  int strikeOutPosition() const { return m_strikePos; }      // rows above the baseline
  int lineThickness() const { return m_thickness; }

private:
  FontInstance() = default;
  static std::shared_ptr<FontInstance> RealiseStrike(const Strike& strike, const RasterFace& raster,
                                                     bool bold, bool italic, const LOGFONT& log, int logPixels);

  struct Face;
  std::unique_ptr<Face> m_face;
  TEXTMETRIC m_metrics{};
  int m_logPixels = 96;
  bool m_raster = false;
  std::array<std::optional<Glyph>, 256> m_glyphs;
  bool m_underline = false;
  bool m_strikeOut = false;
  int m_underlinePos = 1;
  int m_strikePos = 3;
  int m_thickness = 1;
};

// The family name the substitution table gives a face name, and whether it is the monospaced one.
std::string_view SubstituteFamily(std::string_view faceName, BYTE pitchAndFamily);

}  // namespace plat::gdi
