// Test support of the GDI tests and benchmarks: a session with a chosen screen mode, and screen contexts over
// the whole screen.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/session.h"
#include "windows.h"

#include "drive_session.h"

namespace gditest {

// A session on a temporary C: drive whose screen has the given mode; the GDI starts afresh for it.
class Screen {
public:
  explicit Screen(int bpp = 4, int width = 640, int height = 480, int logPixels = 96)
  {
    plat::SessionSettings settings = testsupport::SettingsOnDrive(m_drive.root());
    settings.screen = {width, height, bpp, logPixels};
    m_session = plat::StartSession(settings);
    plat::gdi::ResetForSession();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const std::filesystem::path& root() const { return m_drive.root(); }

private:
  testsupport::TempDrive m_drive;
  std::unique_ptr<plat::Session> m_session;   // ends before the drive is removed
};

// A screen context at `origin` limited to `clip` (the whole screen when none is given).
class ScreenDc {
public:
  ScreenDc(POINT origin = {0, 0}, std::vector<RECT> clip = {RECT{0, 0, 4096, 4096}})
      : m_dc(plat::gdi::CreateScreenDC(origin, clip))
  {
  }
  ~ScreenDc() { plat::gdi::ReleaseScreenDC(m_dc); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  operator HDC() const { return m_dc; }

private:
  HDC m_dc;
};

inline HBRUSH StockBrush(int index) { return reinterpret_cast<HBRUSH>(GetStockObject(index)); }

inline COLORREF ScreenPixel(int x, int y) { return plat::display::ReadPixel(x, y); }

}  // namespace gditest
