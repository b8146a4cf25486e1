// The display back ends: headless (the framebuffer only) and SDL2 (a window showing it, and input).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "display/frame.h"
#include "plat/display.h"

namespace plat::display {

namespace {

// The SDL objects of the shown window; `width` and `height` are the texture's size, which
// `Present` also gives the window.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  // The version of the frame last copied to the texture. It starts at the largest value so that an
  // unforced first `Present` does not take a frame of version 0 as already shown.
  uint64_t shownVersion = ~uint64_t{0};
};

// Every field but `invalidated` is read and written only under `mutex`. `invalidated` is atomic so
// that `Invalidate` can set it without the lock, even while `PumpEvents` holds it.
struct DisplayState {
  std::recursive_mutex mutex;
  Backend backend = Backend::Headless;
  SdlWindow sdl;
  InputCallback callback;
  std::atomic<bool> invalidated = false;   // the whole screen is shown again at the next look
};

// One state for the process, built on first use.
DisplayState& State()
{
  static DisplayState state;
  return state;
}

// Atomic so that `SetFrameReader` may replace the reader while another thread is looking at the
// screen.
std::atomic<FrameReader> g_reader = nullptr;

// Calls `look` with the screen; an empty frame when no reader is registered.
void LookAtScreen(const std::function<void(const Frame&)>& look)
{
  // The reader is loaded once, so a single look uses a single reader even if the reader is
  // replaced meanwhile.
  if (const FrameReader reader = g_reader.load())
    reader(look);
  else
    look(Frame{});
}

// Destroys the texture, then the renderer, then the window (the reverse of creation). Resetting
// `w` also resets `shownVersion`, so a reopened window is drawn afresh. The video subsystem is
// quit here to balance the `SDL_InitSubSystem` in `Open`.
void CloseSdl(SdlWindow& w)
{
  if (w.texture)
    SDL_DestroyTexture(w.texture);
  if (w.renderer)
    SDL_DestroyRenderer(w.renderer);
  if (w.window)
    SDL_DestroyWindow(w.window);
  w = SdlWindow{};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Windows virtual-key codes of SDL keys; 0 for keys Windows 3.1 programs do not see.
uint16_t VirtualKey(SDL_Keycode key)
{
  // Letters and digits map to their upper-case ASCII code, so `SDLK_c` gives 0x43 ('C'). F1 to F12
  // give 0x70 to 0x7B, so F5 gives 0x74.
  if (key >= SDLK_a && key <= SDLK_z)
    return static_cast<uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<uint16_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<uint16_t>(0x70 + (key - SDLK_F1));
  switch (key) {
  case SDLK_BACKSPACE: return 0x08;   // VK_BACK
  case SDLK_TAB: return 0x09;         // VK_TAB
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return 0x0D;    // VK_RETURN
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return 0x10;      // VK_SHIFT
  case SDLK_LCTRL:
  case SDLK_RCTRL: return 0x11;       // VK_CONTROL
  case SDLK_LALT:
  case SDLK_RALT: return 0x12;        // VK_MENU
  case SDLK_PAUSE: return 0x13;       // VK_PAUSE
  case SDLK_CAPSLOCK: return 0x14;    // VK_CAPITAL
  case SDLK_ESCAPE: return 0x1B;      // VK_ESCAPE
  case SDLK_SPACE: return 0x20;       // VK_SPACE
  case SDLK_PAGEUP: return 0x21;      // VK_PRIOR
  case SDLK_PAGEDOWN: return 0x22;    // VK_NEXT
  case SDLK_END: return 0x23;         // VK_END
  case SDLK_HOME: return 0x24;        // VK_HOME
  case SDLK_LEFT: return 0x25;        // VK_LEFT
  case SDLK_UP: return 0x26;          // VK_UP
  case SDLK_RIGHT: return 0x27;       // VK_RIGHT
  case SDLK_DOWN: return 0x28;        // VK_DOWN
  case SDLK_INSERT: return 0x2D;      // VK_INSERT
  case SDLK_DELETE: return 0x2E;      // VK_DELETE
  default: return 0;
  }
}

// Any other button maps to `NoButton`, and `Translate` drops its events.
MouseButton ButtonOf(uint8_t b)
{
  switch (b) {
  case SDL_BUTTON_LEFT: return MouseButton::Left;
  case SDL_BUTTON_RIGHT: return MouseButton::Right;
  case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
  default: return MouseButton::NoButton;
  }
}

// Typed text arrives as UTF-8; characters of Latin-1 become their ANSI byte, others are dropped.
std::vector<char> AnsiOf(const char* utf8)
{
  // The two-byte sequence C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9, which is kept as byte E9.
  // Code points 0x80 to 0x9F are dropped as well.
  std::vector<char> out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p++));
    } else if ((*p & 0xE0) == 0xC0 && p[1]) {
      const unsigned cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (cp >= 0xA0 && cp <= 0xFF)
        out.push_back(static_cast<char>(cp));
      p += 2;
    } else {
      // Lead bytes of three- and four-byte sequences, and stray continuation bytes, are skipped
      // together with every continuation byte after them. E2 82 AC therefore yields nothing.
      ++p;
      while ((*p & 0xC0) == 0x80)
        ++p;
    }
  }
  return out;
}

// Modifiers come from SDL's current keyboard state at translation time, not from the event itself.
// The left and right keys count alike.
void FillModifiers(InputEvent& e)
{
  const SDL_Keymod mod = SDL_GetModState();
  e.alt = (mod & KMOD_ALT) != 0;
  e.shift = (mod & KMOD_SHIFT) != 0;
  e.control = (mod & KMOD_CTRL) != 0;
}

// One SDL event yields zero or more input events. A text event yields one `Char` per kept byte;
// keys without a virtual key, unknown buttons and unlisted event types yield none.
std::vector<InputEvent> Translate(const SDL_Event& ev)
{
  std::vector<InputEvent> out;
  InputEvent e;
  switch (ev.type) {
  case SDL_QUIT:
    e.kind = InputKind::Quit;
    out.push_back(e);
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    e.kind = ev.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
    e.virtualKey = VirtualKey(ev.key.keysym.sym);
    FillModifiers(e);
    // Keys that `VirtualKey` maps to 0 are not passed on.
    if (e.virtualKey)
      out.push_back(e);
    break;
  case SDL_TEXTINPUT:
    for (char c : AnsiOf(ev.text.text)) {
      InputEvent ch;
      ch.kind = InputKind::Char;
      ch.character = c;
      FillModifiers(ch);
      out.push_back(ch);
    }
    break;
  case SDL_MOUSEMOTION:
    e.kind = InputKind::MouseMove;
    // Coordinates are narrowed to 16 bits, as Windows points are.
    e.point = {static_cast<int16_t>(ev.motion.x), static_cast<int16_t>(ev.motion.y)};
    FillModifiers(e);
    out.push_back(e);
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    // The second press of a double click arrives as DoubleClick in place of ButtonDown, as Windows sends
    // WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN.
    e.kind = ev.type == SDL_MOUSEBUTTONUP ? InputKind::ButtonUp
             : ev.button.clicks == 2      ? InputKind::DoubleClick
                                          : InputKind::ButtonDown;
    e.button = ButtonOf(ev.button.button);
    e.point = {static_cast<int16_t>(ev.button.x), static_cast<int16_t>(ev.button.y)};
    FillModifiers(e);
    if (e.button != MouseButton::NoButton)
      out.push_back(e);
    break;
  default:
    break;
  }
  return out;
}

// Copies the framebuffer into the window's texture when it changed since it was last shown.
void Present(SdlWindow& w, bool force)
{
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  bool changed = false;
  // The frame is copied out inside the look, so the SDL calls below run after the reader has
  // returned. The copy is skipped when nothing is forced and both the version and the size match
  // what is shown.
  LookAtScreen([&](const Frame& screen) {
    if (!force && screen.version == w.shownVersion && screen.width == w.width && screen.height == w.height)
      return;
    changed = true;
    w.shownVersion = screen.version;
    pixels.assign(screen.pixels.begin(), screen.pixels.end());
    width = screen.width;
    height = screen.height;
  });
  if (!changed)
    return;
  // A size change, or a missing texture, rebuilds the texture and resizes the window to the frame.
  if (width != w.width || height != w.height || !w.texture) {
    if (w.texture)
      SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_SetWindowSize(w.window, width, height);
    w.width = width;
    w.height = height;
  }
  // If texture creation failed, nothing is drawn.
  if (!w.texture)
    return;
  // The pitch is `width * 4` because RGB888 keeps each pixel in 4 bytes; a 640-wide frame has rows
  // of 2560 bytes.
  SDL_UpdateTexture(w.texture, nullptr, pixels.data(), width * 4);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
}

}  // namespace

// With a null reader, every look sees an empty `Frame`.
void SetFrameReader(FrameReader reader) { g_reader = reader; }

// The area is clamped so that right >= left and bottom >= top. On 640x480, {-10, 20, 700, 10}
// gives left 0, top 20, right 640 and bottom 20: an image 640 wide and 0 high. Pixels are stored
// row by row from the top.
Image Snapshot(std::optional<RECT> area)
{
  Image image;
  LookAtScreen([&](const Frame& screen) {
    int left = 0;
    int top = 0;
    int right = screen.width;
    int bottom = screen.height;
    if (area) {
      left = std::clamp<int>(area->left, 0, screen.width);
      top = std::clamp<int>(area->top, 0, screen.height);
      right = std::clamp<int>(area->right, left, screen.width);
      bottom = std::clamp<int>(area->bottom, top, screen.height);
    }
    image.width = right - left;
    image.height = bottom - top;
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        image.pixels.push_back(screen.at(x, y));
  });
  return image;
}

COLORREF ReadPixel(int x, int y)
{
  // All bits set is the result when the frame does not contain the point.
  auto pixel = static_cast<COLORREF>(-1);
  LookAtScreen([&](const Frame& screen) {
    if (screen.contains(x, y))
      pixel = FromRgb(screen.at(x, y));
  });
  return pixel;
}

// An empty or clamped-away area gives an image that `WritePng` refuses, so this returns false.
bool SavePng(const std::filesystem::path& file, std::optional<RECT> area)
{
  const Image image = Snapshot(area);
  return WritePng(file, image);
}

// Asking for the current backend changes nothing. Otherwise any SDL window is closed first and the
// state falls back to Headless, so any failure below leaves the display headless. The window takes
// the frame's size, or 640x480 when the frame is empty.
bool Open(Backend backend, const char* windowTitle)
{
  DisplayState& d = State();
  std::lock_guard lock(d.mutex);
  if (backend == d.backend)
    return true;
  if (d.backend == Backend::Sdl)
    CloseSdl(d.sdl);
  d.backend = Backend::Headless;
  if (backend == Backend::Headless)
    return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return false;
  int width = 640;
  int height = 480;
  LookAtScreen([&](const Frame& screen) {
    if (screen.width > 0 && screen.height > 0) {
      width = screen.width;
      height = screen.height;
    }
  });
  SdlWindow& w = d.sdl;
  w.window = SDL_CreateWindow(windowTitle ? windowTitle : "Windows", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width, height, 0);
  // A renderer is made only if the window exists. If either is missing, `CloseSdl` releases what
  // was made and quits the video subsystem again.
  w.renderer = w.window ? SDL_CreateRenderer(w.window, -1, 0) : nullptr;
  if (!w.renderer) {
    CloseSdl(w);
    return false;
  }
  // Needed for SDL_TEXTINPUT events, which become `Char` events.
  SDL_StartTextInput();
  d.backend = Backend::Sdl;
  // Forced, so the first frame is drawn whatever its version.
  Present(w, true);
  return true;
}

void Close()
{
  DisplayState& d = State();
  std::lock_guard lock(d.mutex);
  if (d.backend == Backend::Sdl)
    CloseSdl(d.sdl);
  d.backend = Backend::Headless;
}

Backend Current()
{
  DisplayState& d = State();
  std::lock_guard lock(d.mutex);
  return d.backend;
}

void SetInputCallback(InputCallback callback)
{
  DisplayState& d = State();
  std::lock_guard lock(d.mutex);
  d.callback = std::move(callback);
}

// Returns the number of input events gathered, or 0 without a window. A positive timeout waits for
// the first event only; the rest of the queue is drained without waiting.
int PumpEvents(int timeoutMs)
{
  DisplayState& d = State();
  std::vector<InputEvent> events;
  InputCallback callback;
  {
    std::lock_guard lock(d.mutex);
    if (d.backend != Backend::Sdl)
      return 0;
    // The exchange clears the request, so one `Invalidate` causes one full redraw.
    Present(d.sdl, d.invalidated.exchange(false));
    SDL_Event ev;
    bool any = timeoutMs > 0 ? SDL_WaitEventTimeout(&ev, timeoutMs) != 0 : SDL_PollEvent(&ev) != 0;
    while (any) {
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED)
        Present(d.sdl, true);
      for (const InputEvent& e : Translate(ev))
        events.push_back(e);
      any = SDL_PollEvent(&ev) != 0;
    }
    // The callback is copied under the lock, so a concurrent `SetInputCallback` does not affect
    // this batch.
    callback = d.callback;
  }
  // The callback runs without the display's lock, so that it may draw and pump again.
  if (callback)
    for (const InputEvent& e : events)
      callback(e);
  return static_cast<int>(events.size());
}

// Takes effect at the next `PumpEvents`.
void Invalidate() { State().invalidated = true; }

}  // namespace plat::display
