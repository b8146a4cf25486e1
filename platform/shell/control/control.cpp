// CONTROL.EXE: the platform's Control Panel.
//
// It loads every library that CONTROL.INI [MMCPL] of the Windows directory names, talks to each through its
// CPLAPPLET entry (CPL_INIT, CPL_GETCOUNT, then CPL_INQUIRE for each applet) and lists the applets by name in
// its window "Control Panel", with the icon and information text of the selected one below the list. A double
// click or Enter on a row sends CPL_DBLCLK; selecting a row sends CPL_SELECT. Closing the window sends CPL_STOP
// for each applet and CPL_EXIT for each library, then frees the libraries. The keys X, Y, W and H of [MMCPL]
// place the window; they and NumApps name no library.
//
// Several copies may run at once and share this module's globals, so each window keeps its own panel, found by
// its handle.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace {

constexpr char kClassName[] = "ControlPanel";
constexpr char kCaption[] = "Control Panel";
constexpr char kSection[] = "MMCPL";
constexpr int kListId = 101;
constexpr int kInfoId = 102;

// More applets than this in one library are taken for a faulty answer to CPL_GETCOUNT.
constexpr LONG kMaxAppletsPerLibrary = 64;

// Where the window sits unless [MMCPL] X, Y, W and H say otherwise: the lower right of a 640x480 screen.
constexpr int kLeft = 330;
constexpr int kTop = 250;
constexpr int kWidth = 300;
constexpr int kHeight = 210;
// Keys of [MMCPL] that hold the window's place and the number of applets, not libraries.
constexpr const char* kPlacementKeys[] = {"X", "Y", "W", "H", "NumApps"};
constexpr int kMargin = 6;
constexpr int kIconSize = 32;

struct AppletLibrary {
  HINSTANCE instance = nullptr;
  APPLET_PROC entry = nullptr;
  std::vector<LONG> data;   // each applet's lData, by applet number; listed or not, each one is stopped
};

struct Applet {
  std::size_t library = 0;   // index into the panel's libraries
  LONG number = 0;
  LONG data = 0;              // CPLINFO's lData, given back with CPL_DBLCLK and CPL_STOP
  std::string name;
  std::string info;
  HICON icon = nullptr;
};

class ControlPanel {
public:
  explicit ControlPanel(HWND window) : m_window(window) {}
  ControlPanel(const ControlPanel&) = delete;
  ControlPanel& operator=(const ControlPanel&) = delete;

  // Loads the libraries of CONTROL.INI and fills the list.
  void Load();
  void Select(int row);
  void Open(int row);
  // CPL_STOP for each applet and CPL_EXIT for each library, then the libraries are freed. Runs once.
  void Close();
  void Layout();
  void Paint(HDC dc) const;

  HWND list() const { return m_list; }
  void setControls(HWND list, HWND info)
  {
    m_list = list;
    m_info = info;
  }

private:
  void LoadLibraryOf(const std::string& file);
  LONG Call(const AppletLibrary& library, UINT message, LPARAM value1, LPARAM value2) const
  {
    return library.entry(m_window, message, value1, value2);
  }
  static std::string LoadText(HINSTANCE library, int16_t id);
  RECT IconRect() const;

  HWND m_window = nullptr;
  HWND m_list = nullptr;
  HWND m_info = nullptr;
  std::vector<AppletLibrary> m_libraries;
  std::vector<Applet> m_applets;   // in the order of the list's rows
  int m_selected = -1;
  bool m_closed = false;
};

std::map<HWND, std::unique_ptr<ControlPanel>>& Panels()
{
  static std::map<HWND, std::unique_ptr<ControlPanel>> panels;
  return panels;
}

ControlPanel* PanelOf(HWND window)
{
  const auto found = Panels().find(window);
  return found != Panels().end() ? found->second.get() : nullptr;
}

std::string ControlIni()
{
  char directory[256] = {};
  GetWindowsDirectory(directory, sizeof directory);
  std::string path = directory;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + "CONTROL.INI";
}

void ControlPanel::Load()
{
  const std::string ini = ControlIni();
  // The key names of the section, each ended by a NUL, the list by a second one.
  std::vector<char> keys(4096);
  const int length = GetPrivateProfileString(kSection, nullptr, "", keys.data(), static_cast<int>(keys.size()),
                                             ini.c_str());
  for (int at = 0; at < length && keys[static_cast<std::size_t>(at)] != '\0';) {
    const std::string key = keys.data() + at;
    at += static_cast<int>(key.size()) + 1;
    if (std::ranges::any_of(kPlacementKeys, [&](const char* k) { return lstrcmpi(k, key.c_str()) == 0; })) continue;
    char file[256] = {};
    GetPrivateProfileString(kSection, key.c_str(), "", file, sizeof file, ini.c_str());
    if (file[0] != '\0') LoadLibraryOf(file);
  }
  for (const Applet& applet : m_applets) {
    SendMessage(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(applet.name.c_str()));
  }
  if (!m_applets.empty()) {
    SendMessage(m_list, LB_SETCURSEL, 0, 0);
    Select(0);
  }
}

void ControlPanel::LoadLibraryOf(const std::string& file)
{
  const HINSTANCE instance = LoadLibrary(file.c_str());
  if (reinterpret_cast<uintptr_t>(instance) < 32) return;   // not there, or no library: left out
  // A library named twice is hosted once.
  const bool loadedAlready =
      std::ranges::any_of(m_libraries, [&](const AppletLibrary& l) { return l.instance == instance; });
  const auto entry = reinterpret_cast<APPLET_PROC>(GetProcAddress(instance, "CPLAPPLET"));
  if (loadedAlready || entry == nullptr) {
    FreeLibrary(instance);
    return;
  }
  AppletLibrary library{instance, entry, {}};
  // A library that refuses to start is freed at once, without CPL_EXIT.
  if (Call(library, CPL_INIT, 0, 0) == 0) {
    FreeLibrary(instance);
    return;
  }
  const LONG count = std::clamp<LONG>(Call(library, CPL_GETCOUNT, 0, 0), 0, kMaxAppletsPerLibrary);
  const std::size_t index = m_libraries.size();
  for (LONG number = 0; number < count; ++number) {
    CPLINFO info{};
    Call(library, CPL_INQUIRE, number, reinterpret_cast<LPARAM>(&info));
    library.data.push_back(info.lData);
    std::string name = LoadText(instance, info.idName);
    // An applet without a name cannot be shown; it still gets CPL_STOP when the panel closes.
    if (name.empty()) continue;
    HICON icon = info.idIcon != 0 ? LoadIcon(instance, MAKEINTRESOURCE(static_cast<WORD>(info.idIcon))) : nullptr;
    m_applets.push_back(Applet{index, number, info.lData, std::move(name), LoadText(instance, info.idInfo), icon});
  }
  m_libraries.push_back(std::move(library));
}

std::string ControlPanel::LoadText(HINSTANCE library, int16_t id)
{
  if (id == 0) return {};
  char text[256] = {};
  const int length = LoadString(library, static_cast<UINT>(static_cast<uint16_t>(id)), text, sizeof text);
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

void ControlPanel::Select(int row)
{
  if (row < 0 || static_cast<std::size_t>(row) >= m_applets.size()) return;
  m_selected = row;
  const Applet& applet = m_applets[static_cast<std::size_t>(row)];
  SetWindowText(m_info, applet.info.c_str());
  Call(m_libraries[applet.library], CPL_SELECT, applet.number, applet.data);
  const RECT icon = IconRect();
  InvalidateRect(m_window, &icon, TRUE);
}

void ControlPanel::Open(int row)
{
  if (row < 0 || static_cast<std::size_t>(row) >= m_applets.size()) return;
  const Applet& applet = m_applets[static_cast<std::size_t>(row)];
  Call(m_libraries[applet.library], CPL_DBLCLK, applet.number, applet.data);
}

void ControlPanel::Close()
{
  if (m_closed) return;
  m_closed = true;
  for (const AppletLibrary& library : m_libraries) {
    for (std::size_t number = 0; number < library.data.size(); ++number) {
      Call(library, CPL_STOP, static_cast<LPARAM>(number), library.data[number]);
    }
    Call(library, CPL_EXIT, 0, 0);
  }
  for (const AppletLibrary& library : m_libraries) FreeLibrary(library.instance);
  m_libraries.clear();
  m_applets.clear();
  m_selected = -1;
}

RECT ControlPanel::IconRect() const
{
  RECT client{};
  GetClientRect(m_window, &client);
  const auto top = static_cast<int16_t>(client.bottom - kMargin - kIconSize);
  return RECT{kMargin, top, kMargin + kIconSize, static_cast<int16_t>(top + kIconSize)};
}

// The list fills the window above a strip that holds the selected applet's icon and information text.
void ControlPanel::Layout()
{
  RECT client{};
  GetClientRect(m_window, &client);
  const int strip = kIconSize + 2 * kMargin;
  const int width = client.right - 2 * kMargin;
  MoveWindow(m_list, kMargin, kMargin, width, std::max(client.bottom - strip - kMargin, 0), TRUE);
  MoveWindow(m_info, 2 * kMargin + kIconSize, client.bottom - kMargin - kIconSize,
             std::max(width - kIconSize - kMargin, 0), kIconSize, TRUE);
}

void ControlPanel::Paint(HDC dc) const
{
  if (m_selected < 0) return;
  const HICON icon = m_applets[static_cast<std::size_t>(m_selected)].icon;
  const RECT at = IconRect();
  if (icon) DrawIcon(dc, at.left, at.top, icon);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  ControlPanel* panel = PanelOf(hwnd);
  if (!panel) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_SIZE:
    panel->Layout();
    return 0;
  case WM_SETFOCUS:
    SetFocus(panel->list());
    return 0;
  case WM_COMMAND:
    if (wParam == kListId) {
      const int row = static_cast<int>(SendMessage(panel->list(), LB_GETCURSEL, 0, 0));
      if (HIWORD(lParam) == LBN_SELCHANGE) panel->Select(row);
      if (HIWORD(lParam) == LBN_DBLCLK) panel->Open(row);
    }
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd, &paint);
    panel->Paint(dc);
    EndPaint(hwnd, &paint);
    return 0;
  }
  case WM_DESTROY:
    // The applets hear of the end while the window they were given still exists.
    panel->Close();
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

bool RegisterPanelClass(HINSTANCE instance)
{
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kClassName;
  return RegisterClass(&wc) != 0;
}

}  // namespace

// WinMain (CONTROL.EXE)
extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
  // The class belongs to the module: a second copy finds it registered by the first.
  if (!previous && !RegisterPanelClass(instance)) return 1;
  const std::string ini = ControlIni();
  const auto place = [&](const char* key, int fallback) {
    return static_cast<int>(static_cast<int16_t>(GetPrivateProfileInt(kSection, key, fallback, ini.c_str())));
  };
  const HWND window = CreateWindow(kClassName, kCaption, WS_OVERLAPPEDWINDOW, place("X", kLeft), place("Y", kTop),
                                   place("W", kWidth), place("H", kHeight), nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  auto& panel = Panels()[window];
  panel = std::make_unique<ControlPanel>(window);
  // The panel goes with WinMain, also when the task is ended from outside and WinMain is unwound.
  struct Forget {
    HWND window;
    ~Forget() { Panels().erase(window); }
  } forget{window};
  constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
  const HWND list = CreateWindow("LISTBOX", "", kListStyle, 0, 0, 0, 0, window,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), instance, nullptr);
  const HWND info = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, window,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kInfoId)), instance, nullptr);
  panel->setControls(list, info);
  panel->Layout();
  // The applets are loaded before the window shows: showing it deactivates another task's window, which lets
  // that task run, and whoever looks at the panel then finds it complete.
  panel->Load();
  ShowWindow(window, show);
  UpdateWindow(window);
  SetFocus(list);

  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // Enter on the list opens the selected applet, as a double click does.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == list) {
      panel->Open(static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
