/*
 * Keeps the one GDI state of the process matched to the current session. Enter takes the recursive
 * lock and calls Check, which compares the session and its screen mode with the last ones seen. On
 * any difference, Reset drops every object, starts handle numbers over, builds a new screen
 * surface and makes the stock objects again, so handles from before the change stop resolving. The
 * display reads the screen surface through a frame reader registered during static initialisation,
 * under the same lock.
 */
#include <cstring>

#include "display/frame.h"
#include "gdiobj.h"
#include "kernel/session.h"

namespace plat::gdi {

namespace {

State& Instance()
{
  // A function-local static: built on first use and shared by every caller.
  static State state;
  return state;
}

// The display reads the screen through this, with the GDI's lock held while it looks.
void ReadScreen(const std::function<void(const display::Frame&)>& look)
{
  // The callback runs while the lock is held, so no drawing can change the pixels while the
  // display looks at them.
  auto [lock, s] = Enter();
  const Surface& screen = s.screen();
  look(display::Frame{screen.width, screen.height, screen.pixels, screen.version});
}

// Registers the reader during static initialisation; the bool exists only to make the call happen.
[[maybe_unused]] const bool g_readerSet = (display::SetFrameReader(ReadScreen), true);

}  // namespace

Locked Enter()
{
  State& s = Instance();
  // Check runs under the lock before the caller touches any object, so no caller sees a state
  // built for another session or mode.
  std::unique_lock lock(s.mutex);
  s.Check();
  return {std::move(lock), s};
}

void State::Check()
{
  Session* session = CurrentSession();
  // Without a current session, a default-constructed mode is compared and applied.
  const ScreenMode mode = session ? session->settings().screen : ScreenMode{};
  if (m_ready && session == m_session && mode.width == m_width && mode.height == m_height &&
      mode.bitsPerPixel == m_bpp && mode.logPixels == m_modeLogPixels)
    return;
  m_session = session;
  m_width = mode.width;
  m_height = mode.height;
  m_bpp = mode.bitsPerPixel;
  m_modeLogPixels = mode.logPixels;
  // A figure no display driver would give keeps the standard 96.
  m_logPixels = mode.logPixels >= 48 && mode.logPixels <= 480 ? mode.logPixels : 96;
  // Any change, even of logical pixels alone (96 to 120, say), discards every object the program
  // holds.
  Reset();
}

void State::Reset()
{
  // A missing size gives 640 x 480, and a depth outside the listed ones, 1 included, gives 4.
  const int width = m_width > 0 ? m_width : 640;
  const int height = m_height > 0 ? m_height : 480;
  int bpp = m_bpp;
  if (bpp != 4 && bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
    bpp = 4;
  // The new screen carries on the old version count, so a reader comparing versions sees the
  // replacement as a change.
  const uint64_t version = m_screen.version + 1;
  // Clearing first lets the stock objects take the first handles again, counting up from
  // kFirstHandle.
  m_objects.clear();
  m_next = kFirstHandle;
  m_screen = Surface(width, height, bpp, kBlack);
  m_screen.version = version;
  MakeStockObjects();
  m_ready = true;
}

uint16_t State::Add(std::unique_ptr<Object> object)
{
  // Handles are handed out in rising order and reused only after the numbers ran out, so that a stale
  // handle is caught for as long as possible.
  for (uint32_t tries = 0; tries < 0x10000; ++tries) {
    const uint16_t h = m_next;
    // Numbers wrap from 0xFFF0 back to kFirstHandle; 0xFFF1 and above are never handed out.
    m_next = m_next >= 0xFFF0 ? kFirstHandle : static_cast<uint16_t>(m_next + 1);
    if (!m_objects.contains(h)) {
      m_objects.emplace(h, std::move(object));
      return h;
    }
  }
  // 0 means every number was tried and the table is full; callers turn it into a null handle.
  return 0;
}

Object* State::Find(uint16_t handle)
{
  auto it = m_objects.find(handle);
  return it == m_objects.end() ? nullptr : it->second.get();
}

bool State::Remove(uint16_t handle) { return m_objects.erase(handle) > 0; }

uint16_t State::Stock(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_stock.size())
    return 0;
  return m_stock[static_cast<size_t>(index)];
}

Surface* State::Target(Dc& dc)
{
  if (dc.screen)
    return &m_screen;
  // A memory context with no bitmap selected, or whose bitmap no longer exists, has no surface, so
  // Prepare gives nothing for it.
  auto* bitmap = Get<Bitmap>(dc.attr.bitmap, Kind::Bitmap);
  return bitmap ? &bitmap->surface : nullptr;
}

void State::MakeStockObjects()
{
  // Indexes that none of the calls below fill stay 0, so GetStockObject returns a null handle for
  // them.
  m_stock.fill(0);
  auto brush = [&](UINT style, COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->log.lbStyle = style;
    b->log.lbColor = color;
    b->stock = true;
    return Add(std::move(b));
  };
  auto pen = [&](UINT style, COLORREF color) {
    auto p = std::make_unique<Pen>();
    p->log.lopnStyle = style;
    p->log.lopnWidth = {1, 0};
    p->log.lopnColor = color;
    p->stock = true;
    return Add(std::move(p));
  };
  auto font = [&](const char* face, int16_t height, int16_t weight, BYTE pitch) {
    auto f = std::make_unique<Font>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    f->log.lfPitchAndFamily = pitch;
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    f->stock = true;
    return Add(std::move(f));
  };
  m_stock[WHITE_BRUSH] = brush(BS_SOLID, RGB(255, 255, 255));
  m_stock[LTGRAY_BRUSH] = brush(BS_SOLID, RGB(192, 192, 192));
  m_stock[GRAY_BRUSH] = brush(BS_SOLID, RGB(128, 128, 128));
  m_stock[DKGRAY_BRUSH] = brush(BS_SOLID, RGB(64, 64, 64));
  m_stock[BLACK_BRUSH] = brush(BS_SOLID, RGB(0, 0, 0));
  m_stock[NULL_BRUSH] = brush(BS_NULL, 0);
  m_stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
  m_stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
  m_stock[NULL_PEN] = pen(PS_NULL, 0);
  // Cell heights of the Windows 3.1 screen fonts at 96 pixels per inch.
  m_stock[OEM_FIXED_FONT] = font("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  m_stock[ANSI_FIXED_FONT] = font("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  m_stock[ANSI_VAR_FONT] = font("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  // These heights are used as given, whatever m_logPixels is.
  m_stock[SYSTEM_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  m_stock[DEVICE_DEFAULT_FONT] = font("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  m_stock[SYSTEM_FIXED_FONT] = font("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);

  auto mono = std::make_unique<Bitmap>();
  // SelectObject lets any number of memory contexts hold this 1 x 1 monochrome bitmap at once.
  mono->surface = Surface(1, 1, 1, kBlack);
  mono->stock = true;
  m_monoBitmap = Add(std::move(mono));
}

}  // namespace plat::gdi
