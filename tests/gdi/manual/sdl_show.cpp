// Manual check of the SDL2 display: draws a small scene into the screen, shows it in an SDL window for a
// while and prints the input events that arrive. With --grab FILE it also saves what the X server shows
// (the root window) as PNG, so the window can be checked under Xvfb:
//
//   xvfb-run -s "-screen 0 800x600x24" build/gdi/tests/gdi/gdi_sdl_show --grab /tmp/shown.png
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/session.h"
#include "windows.h"

// Xlib last: its macros (None, Bool, Status ...) would clash with names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Draws a dialog-like scene straight into the screen; the font is restored before deletion, the
// created brushes and the font are deleted, and the context is released last.
void DrawScene()
{
  // A screen context at the origin whose only clip rectangle is the 640 by 480 area, so every
  // drawing below is cut to it.
  HDC dc = plat::gdi::CreateScreenDC({0, 0}, std::vector<RECT>{RECT{0, 0, 640, 480}});
  HBRUSH desktop = CreateSolidBrush(RGB(0, 128, 128));
  const RECT all{0, 0, 640, 480};
  FillRect(dc, &all, desktop);
  HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
  const RECT panel{40, 30, 466, 350};
  FillRect(dc, &panel, face);
  FrameRect(dc, &panel, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  // One pixel inside the panel on each side (41..465 in 40..466), so the black frame drawn round
  // the panel stays visible.
  RECT title{41, 31, 465, 50};
  HBRUSH caption = CreateSolidBrush(RGB(0, 0, 128));
  FillRect(dc, &title, caption);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawText(dc, "Video Select", -1, &title, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetTextColor(dc, RGB(0, 0, 0));
  LOGFONT lf{};
  // A negative height asks for a character height of 11 rather than a cell height.
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Helv");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // The rectangle DrawFrame returns is where the label is centred.
  RECT ok = plat::gdi::DrawFrame(dc, RECT{380, 310, 456, 338}, plat::gdi::Frame::DefaultButton);
  DrawText(dc, "&OK", -1, &ok, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  RECT field = plat::gdi::DrawFrame(dc, RECT{60, 70, 440, 200}, plat::gdi::Frame::SunkenField, false);
  FillRect(dc, &field, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawText(dc, "QX7-H40  800x600  65535 col. (Large fonts)", -1, &field, DT_SINGLELINE);
  DrawIcon(dc, 60, 220, plat::gdi::StockIcon(32516));
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteObject(caption);
  DeleteObject(face);
  DeleteObject(desktop);
  plat::gdi::ReleaseScreenDC(dc);
}

// Opens the default X display, reads the whole root window as a ZPixmap image, copies its pixels
// and writes them as PNG; returns false when the display cannot be opened or the image cannot be
// read.
bool GrabRoot(const char* file)
{
  Display* x = XOpenDisplay(nullptr);
  if (!x)
    return false;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, root, &attributes);
  XImage* image = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(x);
    return false;
  }
  plat::display::Image out;
  out.width = attributes.width;
  out.height = attributes.height;
  // Rows outer and columns inner, so a pixel's index is y * width + x; the mask keeps only the low
  // 24 bits of each pixel value.
  for (int yy = 0; yy < out.height; ++yy)
    for (int xx = 0; xx < out.width; ++xx)
      out.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, xx, yy)) & 0xFFFFFF);
  XDestroyImage(image);
  XCloseDisplay(x);
  return plat::display::WritePng(file, out);
}

}  // namespace

int main(int argc, char** argv)
{
  // --grab is recognised only as the first argument and only with a file after it; otherwise the
  // window stays up for 30 seconds.
  const char* grab = argc > 2 && std::string(argv[1]) == "--grab" ? argv[2] : nullptr;
  // The process id makes the directory unique per run; it becomes drive C of the session.
  const auto dir = std::filesystem::temp_directory_path() / ("nvx-sdl-show-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  plat::SessionSettings settings;
  settings.drives.push_back({'C', dir, std::nullopt});
  auto session = plat::StartSession(settings);
  DrawScene();
  if (!plat::display::Open(plat::display::Backend::Sdl, "Windows")) {
    std::fprintf(stderr, "SDL could not open a window\n");
    return 1;
  }
  plat::display::SetInputCallback([](const plat::display::InputEvent& e) {
    std::printf("event %d key %u char %d at %d,%d\n", static_cast<int>(e.kind), e.virtualKey, e.character, e.point.x,
                e.point.y);
  });
  // Two seconds when grabbing, thirty otherwise, pumping events in steps until the deadline.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(grab ? 2 : 30);
  while (std::chrono::steady_clock::now() < end)
    plat::display::PumpEvents(50);
  // The grab runs while the window is still open, so the root window still shows it; without
  // --grab no grab is tried.
  const bool grabbed = grab && GrabRoot(grab);
  plat::display::Close();
  // The session ends before its drive directory is removed.
  session.reset();
  std::filesystem::remove_all(dir);
  // The failure is reported only after cleanup, so the directory is removed in every case.
  if (grab && !grabbed) {
    std::fprintf(stderr, "could not read the X screen\n");
    return 1;
  }
  return 0;
}
