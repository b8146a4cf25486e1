// Device contexts: memory contexts (GDI), screen contexts for USER, attributes, saved states, clipping and
// the device capabilities of the screen.
#include <algorithm>
#include <utility>

#include "kernel/session.h"
#include "plat/gdi.h"
#include "raster.h"

namespace plat::gdi {

namespace {

// The clip used by a context that has none of its own yet: IntersectClipRect and ExcludeClipRect
// start cutting from it, in device coordinates.
constexpr RECT kEverywhere{-32767, -32767, 32767, 32767};

// Adds `delta` to the selection count of each object named in one set of attributes; handles that
// Find does not resolve, such as the zero bitmap of a screen context, are skipped. The live
// attributes and each saved copy count separately, so every copy made must later be counted back
// down.
void Count(State& s, const DcAttributes& a, int delta)
{
  for (uint16_t h : {a.brush, a.pen, a.font, a.bitmap})
    if (Object* o = s.Find(h))
      o->selectCount += delta;
}

// A memory context starts with the monochrome bitmap selected; a screen context starts with bitmap
// 0.
DcAttributes Defaults(State& s, bool memory)
{
  DcAttributes a;
  a.brush = s.Stock(WHITE_BRUSH);
  a.pen = s.Stock(BLACK_PEN);
  a.font = s.Stock(SYSTEM_FONT);
  a.bitmap = memory ? s.MonoBitmap() : 0;
  return a;
}

// The default objects are counted once here, balanced by the matching decrement in FreeDc or
// ResetDC.
uint16_t NewDc(State& s, bool screen, POINT origin, std::span<const RECT> clip)
{
  auto dc = std::make_unique<Dc>();
  dc->screen = screen;
  dc->origin = origin;
  dc->visible.assign(clip.begin(), clip.end());
  dc->attr = Defaults(s, !screen);
  Count(s, dc->attr, +1);
  return s.Add(std::move(dc));
}

// Releases the live attributes and every saved state before the context is removed, so no object
// is left counted as selected.
bool FreeDc(State& s, HDC handle)
{
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return false;
  Count(s, dc->attr, -1);
  for (const DcAttributes& a : dc->saved)
    Count(s, a, -1);
  return s.Remove(FromHandle(handle));
}

// Reads the clip list of the prepared target: no rectangles is NULLREGION, one is SIMPLEREGION,
// more is COMPLEXREGION.
int RegionType(State& s, HDC dc)
{
  auto t = Prepare(s, dc);
  if (!t)
    return ERROR;
  return t->clip.empty() ? NULLREGION : t->clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Shifts logical coordinates by the context's origin, truncating each to 16 bits. Example: origin
// (10, 20) and rectangle (0, 0, 5, 5) give (10, 20, 15, 25) before Normalized.
RECT ToDevice(const Dc& dc, int left, int top, int right, int bottom)
{
  return Normalized(RECT{static_cast<int16_t>(left + dc.origin.x), static_cast<int16_t>(top + dc.origin.y),
                         static_cast<int16_t>(right + dc.origin.x), static_cast<int16_t>(bottom + dc.origin.y)});
}

}  // namespace

// ---- Screen contexts for USER -----------------------------------------------------------------------------

HDC CreateScreenDC(POINT origin, std::span<const RECT> clip)
{
  auto [lock, s] = Enter();
  return ToHandle<HDC>(NewDc(s, true, origin, clip));
}

// Only screen contexts are moved. Any clip set by the application is dropped because it was stored
// in device coordinates computed from the old origin.
bool SetScreenDCArea(HDC handle, POINT origin, std::span<const RECT> clip)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc || !dc->screen)
    return false;
  dc->origin = origin;
  dc->visible.assign(clip.begin(), clip.end());
  dc->attr.clip.reset();
  return true;
}

// Saved states are discarded, their counts released, and the attributes return to the defaults for
// the context's kind.
bool ResetDC(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return false;
  Count(s, dc->attr, -1);
  for (const DcAttributes& a : dc->saved)
    Count(s, a, -1);
  dc->saved.clear();
  dc->attr = Defaults(s, !dc->screen);
  Count(s, dc->attr, +1);
  return true;
}

// Refuses memory contexts, which are freed through DeleteDC instead.
bool ReleaseScreenDC(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc && dc->screen && FreeDc(s, handle);
}

bool IsScreenDC(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc && dc->screen;
}

void ResetForSession()
{
  auto [lock, s] = Enter();
  s.Reset();
}

namespace {
// The screen and the GDI objects start afresh in each session's own screen mode.
[[maybe_unused]] const bool g_hooksSet = (SetSessionHooks(SessionPart::Screen, {.start = ResetForSession}), true);
}  // namespace

// Quantizes to a given depth without needing a context.
COLORREF NearestColor(int bitsPerPixel, COLORREF color)
{
  return ColorRefOf(Quantize(bitsPerPixel, RgbOf(color)));
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" {

// CreateCompatibleDC (GDI)
HDC CreateCompatibleDC(HDC dc)
{
  auto [lock, s] = Enter();
  // A handle that is given must name a live context, yet the new context is always a memory
  // context with origin (0, 0) and no visible rectangles, whatever that handle is.
  if (dc && !FindDc(s, dc))
    return nullptr;
  return ToHandle<HDC>(NewDc(s, false, {}, {}));
}

// DeleteDC (GDI)
BOOL DeleteDC(HDC dc)
{
  auto [lock, s] = Enter();
  return FreeDc(s, dc) ? TRUE : FALSE;
}

// SaveDC (GDI)
int SaveDC(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return 0;
  // The copy keeps its objects selected, so they are counted again; the returned depth (1 for the
  // first save) is the level RestoreDC accepts.
  dc->saved.push_back(dc->attr);
  Count(s, dc->attr, +1);
  return static_cast<int>(dc->saved.size());
}

// RestoreDC (GDI)
BOOL RestoreDC(HDC handle, int saved)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc || dc->saved.empty())
    return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest state: with three saved, -1 gives 3 and -3 gives 1.
  const int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth)
    return FALSE;
  // States above the one restored are dropped with it.
  while (static_cast<int>(dc->saved.size()) > level) {
    Count(s, dc->saved.back(), -1);
    dc->saved.pop_back();
  }
  // The saved copy's counts were added at SaveDC, so adopting it needs no increment, only the
  // release of the attributes it replaces.
  Count(s, dc->attr, -1);
  dc->attr = dc->saved.back();
  dc->saved.pop_back();
  return TRUE;
}

// GetDeviceCaps (GDI): every context answers for the screen, as memory contexts do on Windows.
int GetDeviceCaps(HDC handle, int index)
{
  auto [lock, s] = Enter();
  if (!FindDc(s, handle))
    return 0;
  // Every answer comes from the screen surface, whichever context is asked.
  const Surface& screen = s.screen();
  const int bpp = screen.bpp;
  const bool palette = bpp == 8;
  switch (index) {
  case DRIVERVERSION:
    return 0x030A;
  case TECHNOLOGY:
    return DT_RASDISPLAY;
  case HORZSIZE:
    // Millimetres from pixels and dots per inch: 640 pixels at 96 give 640 * 254 / 960 = 169.
    return screen.width * 254 / (s.logPixels() * 10);
  case VERTSIZE:
    return screen.height * 254 / (s.logPixels() * 10);
  case HORZRES:
    return screen.width;
  case VERTRES:
    return screen.height;
  case BITSPIXEL:
    // The 16-colour VGA is four planes of one bit.
    return bpp == 4 ? 1 : bpp;
  case PLANES:
    return bpp == 4 ? 4 : 1;
  case NUMBRUSHES:
  case NUMPENS:
    return bpp == 4 ? 16 : -1;
  case NUMFONTS:
  case NUMMARKERS:
    return 0;
  case NUMCOLORS:
    // 16 for the 4-bit VGA, the 20 reserved palette entries at 8 bits, -1 for the deeper
    // direct-colour modes.
    return bpp == 4 ? 16 : palette ? 20 : -1;
  case PDEVICESIZE:
    return 0;
  case CLIPCAPS:
    return 1;
  case RASTERCAPS:
    return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
  case ASPECTX:
  case ASPECTY:
    return 36;
  case ASPECTXY:
    return 51;
  case LOGPIXELSX:
  case LOGPIXELSY:
    return s.logPixels();
  case SIZEPALETTE:
    return palette ? 256 : 0;
  case NUMRESERVED:
    return palette ? 20 : 0;
  case COLORRES:
    return palette ? 18 : bpp == 4 ? 0 : std::min(bpp, 24);
  default:
    return 0;
  }
}

// GetNearestColor (GDI): the nearest colour the context's surface shows, undithered.
COLORREF GetNearestColor(HDC handle, COLORREF color)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return static_cast<COLORREF>(-1);
  // A context with no target surface uses the screen's depth.
  Surface* surface = s.Target(*dc);
  const int bpp = surface ? surface->bpp : s.screenBpp();
  return ColorRefOf(Quantize(bpp, RgbOf(color)));
}

COLORREF SetBkColor(HDC handle, COLORREF color)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return static_cast<COLORREF>(-1);
  // Only the low 24 bits are stored; the previous colour is returned.
  return std::exchange(dc->attr.bkColor, color & 0xFFFFFF);
}

COLORREF GetBkColor(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc ? dc->attr.bkColor : 0;
}

COLORREF SetTextColor(HDC handle, COLORREF color)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return static_cast<COLORREF>(-1);
  return std::exchange(dc->attr.textColor, color & 0xFFFFFF);
}

COLORREF GetTextColor(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc ? dc->attr.textColor : 0;
}

int SetBkMode(HDC handle, int mode)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  // Any mode but TRANSPARENT or OPAQUE fails with 0 and leaves the context unchanged.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
    return 0;
  return std::exchange(dc->attr.bkMode, mode);
}

int GetBkMode(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc ? dc->attr.bkMode : 0;
}

int SetROP2(HDC handle, int mode)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc || mode < R2_BLACK || mode > R2_WHITE)
    return 0;
  return std::exchange(dc->attr.rop2, mode);
}

int GetROP2(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc ? dc->attr.rop2 : 0;
}

UINT SetTextAlign(HDC handle, UINT flags)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return 0;
  return std::exchange(dc->attr.textAlign, flags);
}

UINT GetTextAlign(HDC handle)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  return dc ? dc->attr.textAlign : 0;
}

// ---- Clipping ---------------------------------------------------------------------------------------------

// GetClipBox (GDI)
int GetClipBox(HDC handle, RECT* rect)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, handle);
  if (!t || !rect)
    return ERROR;
  // An empty clip reports an empty rectangle.
  if (t->clip.empty()) {
    *rect = RECT{};
    return NULLREGION;
  }
  // The bounding box of all clip rectangles in device coordinates, converted back to logical
  // coordinates by subtracting the origin.
  RECT box = t->clip.front();
  for (const RECT& r : t->clip) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  *rect = RECT{static_cast<int16_t>(box.left - t->origin.x), static_cast<int16_t>(box.top - t->origin.y),
               static_cast<int16_t>(box.right - t->origin.x), static_cast<int16_t>(box.bottom - t->origin.y)};
  return t->clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// IntersectClipRect (GDI)
int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return ERROR;
  // Each existing rectangle is intersected with the cut and empty pieces are dropped, so a cut
  // outside the clip leaves NULLREGION.
  const RECT cut = ToDevice(*dc, left, top, right, bottom);
  std::vector<RECT> clip;
  for (const RECT& r : dc->attr.clip.value_or(std::vector<RECT>{kEverywhere}))
    if (const RECT i = Intersect(r, cut); !IsEmpty(i))
      clip.push_back(i);
  dc->attr.clip = std::move(clip);
  return RegionType(s, handle);
}

// ExcludeClipRect (GDI)
int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
  auto [lock, s] = Enter();
  Dc* dc = FindDc(s, handle);
  if (!dc)
    return ERROR;
  const RECT cut = ToDevice(*dc, left, top, right, bottom);
  // With no clip yet, the cut is taken out of kEverywhere.
  const std::vector<RECT> before = dc->attr.clip.value_or(std::vector<RECT>{kEverywhere});
  dc->attr.clip = Subtract(before, cut);
  return RegionType(s, handle);
}

// PtVisible (GDI)
BOOL PtVisible(HDC handle, int x, int y)
{
  auto [lock, s] = Enter();
  auto t = Prepare(s, handle);
  // The logical point is moved to device coordinates before the visibility test.
  return t && t->Visible(x + t->origin.x, y + t->origin.y) ? TRUE : FALSE;
}

}  // extern "C"
