// USER's own state: window classes, windows, tasks with their queues, timers, menus, focus and activation.
//
// Everything lives in one State per session. Handles are small numbers (never 0) looked up in tables, so a
// stale handle is detected instead of followed.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace user {

struct Window;
struct Task;
struct MenuTracker;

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
  MenuTracker* menuTracker = nullptr;   // the menu loop running now (it lives on the stack of its caller)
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

}  // namespace user
