// USER's own state: window classes, windows, tasks with their queues, timers, focus and activation.
//
// Everything lives in one State per session. Handles are small numbers (never 0) looked up in tables, so a
// stale handle is detected instead of followed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows.h"

namespace user {

struct Window;
struct Task;

// ---- Rectangles ---------------------------------------------------------------------------------------------

inline RECT MakeRect(int l, int t, int r, int b)
{
  return RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b)
{
  RECT r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
  if (RectEmpty(r)) return RECT{};
  return r;
}
inline RECT Union(const RECT& a, const RECT& b)
{
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return MakeRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}
inline RECT Offset(const RECT& r, int dx, int dy) { return MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }
inline bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
// The parts of `r` not covered by `hole` (at most four rectangles).
std::vector<RECT> Subtract(const RECT& r, const RECT& hole);
std::vector<RECT> Subtract(const std::vector<RECT>& rs, const RECT& hole);

// ---- Classes and windows ------------------------------------------------------------------------------------

struct WndClass {
  std::string name;        // as registered; compared without regard to case
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;    // empty: none; "#n": an ordinal
  bool global = false;     // a system class, or CS_GLOBALCLASS
  std::vector<uint8_t> extra;
};

// Control-specific state kept by the control's procedure (button, list box, edit, dialog ...).
struct ControlData {
  virtual ~ControlData() = default;
};

struct Window {
  WORD handle = 0;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  Window* parent = nullptr;          // the desktop for top-level windows
  Window* owner = nullptr;           // owner of a top-level window
  std::vector<Window*> children;     // z-order, topmost first
  RECT rect{};                       // window rectangle in the parent's client coordinates
  RECT normalRect{};                 // the rectangle to restore to from an icon
  WORD id = 0;                       // child id; top-level windows keep their menu in `menu`
  HMENU menu = nullptr;
  HMENU sysMenu = nullptr;
  HINSTANCE instance = nullptr;
  Task* task = nullptr;
  std::vector<uint8_t> extra;        // cbWndExtra bytes
  std::map<int, LPARAM> ptrExtra;    // pointer-sized values stored at an offset of the extra bytes
  HFONT font = nullptr;
  HICON icon = nullptr;              // shown when minimized (from the class)
  int vMin = 0, vMax = 100, vPos = 0;  // the window's own scroll bars (WS_VSCROLL, WS_HSCROLL)
  int hMin = 0, hMax = 100, hPos = 0;

  RECT update{};                     // invalid part of the client area, client coordinates
  bool erase = false;                // the invalid part needs WM_ERASEBKGND
  bool frameDirty = false;           // the non-client area needs painting
  bool painting = false;

  bool destroying = false;
  bool created = false;
  bool frameActive = false;          // the frame is drawn active (the last WM_NCACTIVATE said so)
  WORD activateOnClose = 0;          // a modal dialog: the window that was active before it gets it back

  std::unique_ptr<ControlData> data;
};

// ---- Tasks and queues ---------------------------------------------------------------------------------------

// A message one task sent to a window of another: it waits in the receiving task's `incoming` until that
// task next gets the baton, which runs the window procedure and records the answer. It lives on the
// sender's stack while the sender waits.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool replied = false;              // the answer is in `result` (ReplyMessage may give it early)
};

// A task as USER sees it: the KERNEL's task of the same number, with its message queue.
struct Task {
  unsigned kernelId = 0;             // the KERNEL's task number
  std::deque<MSG> posted;            // posted messages, first in first out
  std::deque<SentMessage*> incoming; // messages other tasks sent, waiting to be handled, in order
  std::vector<SentMessage*> handling;// the sent messages being handled now, innermost last; null once replied
  SentMessage* awaiting = nullptr;   // the message this task sent to another and waits to see answered
  bool quit = false;
  int quitCode = 0;
  MSG last{};                        // the last message retrieved: GetMessageTime, GetMessagePos
  int sendDepth = 0;                 // nesting of SendMessage calls being handled
  HINSTANCE instance = nullptr;
};

struct Timer {
  Window* window = nullptr;          // null: a timer without window (procedure only)
  UINT id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint32_t due = 0;
  Task* task = nullptr;
};

// One event of the system queue, in the form the keyboard and mouse deliver it.
struct InputEvent {
  enum class Kind { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, RightDown, RightUp };
  Kind kind = Kind::KeyDown;
  int vk = 0;
  int x = 0;
  int y = 0;
};

struct MenuItem {
  UINT flags = 0;           // MF_ flags: MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED ...
  UINT id = 0;              // command id; for a popup, the popup menu's handle number
  std::string text;
};

struct Menu {
  WORD handle = 0;
  bool popup = false;
  Window* systemOf = nullptr;   // the window whose system menu this is
  std::vector<MenuItem> items;
};

struct AccelEntry {
  BYTE flags = 0;           // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
  WORD key = 0;
  WORD cmd = 0;
};

struct AccelTable {
  std::vector<AccelEntry> entries;
};

struct State {
  std::map<WORD, std::unique_ptr<Window>> windows;
  WORD nextHandle = 0x20;
  std::vector<std::shared_ptr<WndClass>> classes;
  Window* desktop = nullptr;

  std::deque<std::unique_ptr<Task>> tasks;   // the tasks that used USER in this session

  Window* active = nullptr;
  Window* focus = nullptr;
  Window* capture = nullptr;
  Window* sysModal = nullptr;

  std::vector<Timer> timers;
  UINT nextTimerId = 1;

  std::deque<InputEvent> systemQueue;
  uint8_t keyState[256] = {};        // bit 7: down; bit 0: toggled
  POINT cursorPos{};
  // Double-click detection: the last button-down's window, time and place.
  WORD lastClickWindow = 0;
  uint32_t lastClickTime = 0;
  POINT lastClickPos{};
  bool altAlone = false;             // Alt went down and nothing else since: its release opens the menu
  // A click on a window's menu bar that took the activation from one of its owned windows: the owned
  // window gets it back once the menu and its command are done.
  WORD menuClickOwner = 0;
  WORD menuClickReturn = 0;

  std::map<WORD, std::unique_ptr<Menu>> menus;
  WORD nextMenu = 0x10;
  std::map<WORD, std::unique_ptr<AccelTable>> accels;
  WORD nextAccel = 0x10;

  HCURSOR cursor = nullptr;
  int cursorShow = 0;
  std::vector<UINT> beeps;

  // Brushes of the system colours and the bold system font of captions, made on first use.
  HBRUSH sysBrush[21] = {};
  HFONT boldSystemFont = nullptr;
};

// The USER state of the current session; created on first use, dropped when the session changes or ends.
State& S();
bool HaveState();

Window* W(HWND hwnd);                    // null for null, stale or foreign handles
inline HWND H(const Window* w) { return w ? reinterpret_cast<HWND>(static_cast<uintptr_t>(w->handle)) : nullptr; }
Task* CurrentTask();                     // the calling task's queue, made on first use
Task* FindTask(unsigned kernelId);       // null when that task never used USER or has ended
uint32_t Now();                          // the session clock in ms

// ---- Helpers shared by the files of USER ----------------------------------------------------------------------

void RegisterSystemClasses();
std::shared_ptr<WndClass> FindClass(std::string_view name, HINSTANCE instance);

// Rectangles of a window: its window rectangle and client rectangle in screen coordinates.
RECT ScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
// The client area's offset inside the window rectangle and its size, from the style.
RECT ClientInWindow(const Window* w);
bool IsTopLevel(const Window* w);
bool Visible(const Window* w);           // it and all its ancestors have WS_VISIBLE
Window* TopLevelOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);

// Painting: invalidation and the screen areas a window may draw on.
void InvalidateScreenArea(const RECT& screen);  // everything visible in that area gets repainted
void InvalidateWindowAll(Window* w, bool withChildren);
std::vector<RECT> VisibleClientRects(const Window* w, bool clipChildren);   // screen coordinates
std::vector<RECT> VisibleWindowRects(const Window* w);                      // screen coordinates
void PaintNonClient(Window* w);
void PaintDesktop(const RECT& screen);

// Messages.
LRESULT SendMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostMsg(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// SendMsg to a window of another task: the procedure runs in that task while the caller yields.
LRESULT SendToOtherTask(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the calling task as waiting (see plat::tasks::SetWaiting) for as long as it lives.
struct WaitingMark {
  WaitingMark(bool waiting = true);
  ~WaitingMark();
  WaitingMark(const WaitingMark&) = delete;
  WaitingMark& operator=(const WaitingMark&) = delete;
  bool previous;
};
void NotifyParent(Window* control, WORD code);     // WM_COMMAND with the Win16 layout
// Runs the modal loop until `done` holds; each message is first offered to `filter` (IsDialogMessage).
void ModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& filter);

// Focus and activation.
void ActivateWindow(Window* w, WORD how);
// The top-level window that takes the activation when `gone` gives it up (hidden, destroyed, minimized).
Window* NextActivation(Window* gone);
void SetFocusTo(Window* w);
void DestroyWindowTree(Window* w);

// Drawing helpers (paint.cpp).
HBRUSH SysBrush(int colorIndex);
HBRUSH BackgroundBrush(HBRUSH classBrush);   // resolves COLOR_xxx + 1
void FillSolid(HDC dc, const RECT& r, COLORREF color);
HFONT SystemFont(bool bold);
// The metrics of a control's font (its WM_SETFONT font, else the system font); zeroes when unknown.
TEXTMETRIC ControlFontMetrics(const Window* w);
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, int minPos, int maxPos, int pos, bool enabled);

// Control helpers.
HBRUSH ControlColor(Window* control, HDC dc, WORD kind);   // WM_CTLCOLOR to the parent
WORD GetDialogCode(Window* w, const MSG* msg);
int MnemonicOf(std::string_view text);                   // upper-cased letter after '&', or 0
std::string StripMnemonic(std::string_view text);

// Dialog units of a dialog (its font's average character width and height).
struct BaseUnits {
  int x = 6;
  int y = 13;
};
BaseUnits DialogUnits(Window* dialog);
int DialogCharWidth(HDC dc);   // the font's average width as dialog units count it

// Menus.
void DrawMenuBar(Window* w);
bool MenuKeyboard(Window* w, int vk, int ch);   // Alt, F10, Alt+letter: runs the menu loop
void MenuClickBar(Window* w, POINT screen);
bool MenuTracking();                            // a menu loop runs
int MenuBarHeight(const Window* w);
void DestroyMenusOf(Window* w);
// For playback: where a menu bar item or an item of the dropped popup is on the screen.
std::optional<RECT> MenuBarItemScreenRect(Window* w, std::string_view text);
std::optional<RECT> PopupItemScreenRect(std::string_view text);
std::vector<std::string> OpenMenuItems();

// Dialogs (dialog.cpp).
struct DialogData : ControlData {
  HFONT font = nullptr;
  bool ownFont = false;
  BaseUnits units;
  bool ended = false;
  int result = 0;
  bool modal = false;
  bool messageBox = false;
  WORD savedFocus = 0;
  WORD defId = 0;          // the default push button's id (0: none set by DM_SETDEFID)
};
DialogData* Dialog(Window* w);
// The focus moved to `control` inside a dialog: the default push button follows it.
void DialogFocusChanged(Window* control);
// Clicks a button as the keyboard does (BN_CLICKED, checking check boxes and radio buttons).
void ClickButton(Window* button);
bool IsPushButton(Window* w);

// Message boxes and dialogs read back by playback.
bool IsMessageBox(const Window* w);
bool IsDialog(const Window* w);

// The list box's rows for read-back.
std::vector<std::string> ListBoxRows(Window* w);
int ListBoxSelection(Window* w);

}  // namespace user

namespace user {
// Procedures of the system classes.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DesktopProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogClassProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MenuPopupProc(HWND, UINT, WPARAM, LPARAM);
}  // namespace user

namespace user {
// Hit-test codes of WM_NCHITTEST.
inline constexpr int HTERROR = -2;
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE_ = 0;
inline constexpr int HTCLIENT_ = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTMENU = 5;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
inline constexpr int HTBORDER = 18;

// The parts of the caption in window coordinates (empty when the window has no such part).
struct CaptionParts {
  RECT caption{};
  RECT sysMenu{};
  RECT minBox{};
  RECT maxBox{};
  RECT menuBar{};
};
CaptionParts CaptionLayout(const Window* w);
void TrackSystemMenu(Window* w, bool byKeyboard);
WNDPROC ProcFromCookie(LPARAM value);
}  // namespace user
