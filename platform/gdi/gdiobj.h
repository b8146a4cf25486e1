// GDI objects and the handle table of a session.
//
// Every GDI object (contexts, brushes, pens, fonts, bitmaps, icons) lives in one table under a small handle
// number, as in the GDI heap of Windows 3.1; a stale or wrong-kind handle is refused instead of crashing.
// The table belongs to the current session and is rebuilt when the session or its screen mode changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "surface.h"
#include "win16/gdi.h"

namespace plat {
class Session;
}

namespace plat::gdi {

class FontInstance;

enum class Kind { Dc, Brush, Pen, Font, Bitmap, Icon };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind;
  bool stock = false;
  int selectCount = 0;   // contexts that have it selected
};

// An 8 x 8 pattern of a pattern brush, kept as colours, or as bits when it came from a monochrome bitmap
// (bits then take the text and background colours of the context they are drawn in).
struct Pattern {
  bool monochrome = false;
  std::array<Rgb, 64> pixels{};
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  LOGBRUSH log{};
  std::shared_ptr<const Pattern> pattern;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  LOGPEN log{};
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONT log{};
  std::shared_ptr<FontInstance> instance;   // realised on first use
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  Surface surface;
};

struct Icon : Object {
  Icon() : Object(Kind::Icon) {}
  int width = 0;
  int height = 0;
  std::vector<Rgb> color;       // the XOR image
  std::vector<uint8_t> mask;    // the AND mask: 1 keeps the screen
  uint16_t stockId = 0;         // IDI_ number of a standard icon
};

// The attributes a context saves and restores.
struct DcAttributes {
  uint16_t brush = 0;
  uint16_t pen = 0;
  uint16_t font = 0;
  uint16_t bitmap = 0;   // memory contexts only
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_TOP | TA_LEFT;
  POINT position{};
  std::optional<std::vector<RECT>> clip;   // the program's clip region in device coordinates, if any
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  bool screen = false;
  POINT origin{};                 // device position of logical (0, 0)
  std::vector<RECT> visible;      // screen contexts: where they may draw, device coordinates
  DcAttributes attr;
  std::vector<DcAttributes> saved;
};

class State {
public:
  std::recursive_mutex mutex;

  // Called with the mutex held: rebuilds everything when the current session or its mode changed.
  void Check();
  void Reset();

  Surface& screen() { return m_screen; }
  int screenBpp() const { return m_screen.bpp; }
  // Logical pixels per inch of the session's screen mode (96 small fonts, 120 large fonts).
  int logPixels() const { return m_logPixels; }

  uint16_t Add(std::unique_ptr<Object> object);
  Object* Find(uint16_t handle);
  template <class T>
  T* Get(uint16_t handle, Kind kind)
  {
    Object* o = Find(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
  }
  bool Remove(uint16_t handle);
  uint16_t Stock(int index) const;
  uint16_t MonoBitmap() const { return m_monoBitmap; }

  // The surface a context draws on.
  Surface* Target(Dc& dc);

private:
  void MakeStockObjects();

  plat::Session* m_session = nullptr;
  bool m_ready = false;
  int m_width = 0;
  int m_height = 0;
  int m_bpp = 0;
  int m_modeLogPixels = 96;   // as the screen mode gives it
  int m_logPixels = 96;       // what the GDI uses
  Surface m_screen;
  std::unordered_map<uint16_t, std::unique_ptr<Object>> m_objects;
  uint16_t m_next = kFirstHandle;
  std::array<uint16_t, 17> m_stock{};
  uint16_t m_monoBitmap = 0;

  // Handle numbers start above the system colour numbers that USER lets stand for brushes.
  static constexpr uint16_t kFirstHandle = 0x0100;
};

// The session's GDI state, checked against the current session, with its lock held.
struct Locked {
  std::unique_lock<std::recursive_mutex> lock;
  State& s;
};
Locked Enter();

template <class H>
H ToHandle(uint16_t value)
{
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}
template <class H>
uint16_t FromHandle(H handle)
{
  const auto v = reinterpret_cast<uintptr_t>(handle);
  return v > 0xFFFF ? 0 : static_cast<uint16_t>(v);
}

}  // namespace plat::gdi
