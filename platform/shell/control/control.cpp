// CONTROL.EXE: the platform's Control Panel.
//
// It loads every library that CONTROL.INI [MMCPL] of the Windows directory names, talks to each through its
// CPLAPPLET entry (CPL_INIT, CPL_GETCOUNT, then CPL_INQUIRE for each applet) and shows the applets in its
// window "Control Panel" as Windows 3.1's Control Panel does: a grid of icons, each applet's icon with its
// name under it, and the information text of the selected applet in the status line at the bottom. A click
// selects an applet (CPL_SELECT), the arrow keys move the selection through the grid, and a double click or
// Enter opens it (CPL_DBLCLK). Closing the window sends CPL_STOP for each applet and CPL_EXIT for each
// library, then frees the libraries. The window is centred on the screen and sized to the grid, unless the
// keys X, Y, W and H of [MMCPL] place it; they and NumApps name no library.
//
// Each applet is a child window of its own (class "CplApplet", id 200 + its place in the grid, its name as
// text), so a person's clicks and a played-back script find it by its name.
//
// Several copies may run at once, each with its own data; the window classes belong to the module and are
// registered by the first copy, whose window procedures then serve every copy's windows. So each window
// finds its panel through the window itself, never through this copy's globals.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace {

constexpr char kClassName[] = "ControlPanel";
constexpr char kAppletClassName[] = "CplApplet";
constexpr char kCaption[] = "Control Panel";
constexpr char kSection[] = "MMCPL";
constexpr int kInfoId = 102;
constexpr int kFirstAppletId = 200;

// More applets than this in one library are taken for a faulty answer to CPL_GETCOUNT.
constexpr LONG kMaxAppletsPerLibrary = 64;

// Keys of [MMCPL] that hold the window's place and the number of applets, not libraries.
constexpr const char* kPlacementKeys[] = {"X", "Y", "W", "H", "NumApps"};

// The grid: each applet's cell holds its icon, centred, and its name under it in at most two lines.
constexpr int kMargin = 6;
constexpr int kIconSize = 32;
constexpr int kCellWidth = 84;
constexpr int kIconTop = 4;
constexpr int kNameGap = 3;
constexpr int kNameLines = 2;
// A window the panel sizes for itself is this many cells wide (room for its caption and the status line
// too), and as many rows high as its applets need.
constexpr int kDefaultColumns = 4;

// The panel's extra window bytes hold the pointer to its panel.
constexpr int kPanelPointer = 0;

struct AppletLibrary {
  HINSTANCE instance = nullptr;
  APPLET_PROC entry = nullptr;
  std::vector<LONG> data;   // each applet's lData, by applet number; shown or not, each one is stopped
};

struct Applet {
  std::size_t library = 0;   // index into the panel's libraries
  LONG number = 0;
  LONG data = 0;              // CPLINFO's lData, given back with CPL_DBLCLK and CPL_STOP
  std::string name;
  std::string info;
  HICON icon = nullptr;
  HWND window = nullptr;      // its cell in the grid
};

class ControlPanel {
public:
  ControlPanel(HWND window, HINSTANCE instance) : m_window(window), m_instance(instance) {}
  ControlPanel(const ControlPanel&) = delete;
  ControlPanel& operator=(const ControlPanel&) = delete;

  // Loads the libraries of CONTROL.INI and makes a cell for each applet.
  void Load();
  void Select(int index);
  void Open(int index);
  // Moves the selection by whole cells through the grid, as the arrow keys do.
  void Move(int columns, int rows);
  // CPL_STOP for each applet and CPL_EXIT for each library, then the libraries are freed. Runs once.
  void Close();
  void Layout();
  void Paint(HDC dc) const;
  void PaintApplet(HWND cell, HDC dc) const;
  // The client size that shows every cell in a grid kDefaultColumns wide.
  SIZE GridSize() const;

  int selected() const { return m_selected; }
  int count() const { return static_cast<int>(m_applets.size()); }
  int IndexOf(HWND cell) const
  {
    const auto found = std::ranges::find(m_applets, cell, &Applet::window);
    return found != m_applets.end() ? static_cast<int>(found - m_applets.begin()) : -1;
  }
  void setInfo(HWND info) { m_info = info; }

private:
  void LoadLibraryOf(const std::string& file);
  LONG Call(const AppletLibrary& library, UINT message, LPARAM value1, LPARAM value2) const
  {
    return library.entry(m_window, message, value1, value2);
  }
  static std::string LoadText(HINSTANCE library, int16_t id);
  int Columns() const;
  int CellHeight() const { return kIconTop + kIconSize + kNameGap + kNameLines * m_lineHeight + 4; }
  int StatusHeight() const { return m_lineHeight + 6; }

  HWND m_window = nullptr;
  HINSTANCE m_instance = nullptr;
  HWND m_info = nullptr;
  std::vector<AppletLibrary> m_libraries;
  std::vector<Applet> m_applets;   // in the order of the grid
  int m_selected = -1;
  int m_lineHeight = 16;
  bool m_closed = false;
};

ControlPanel* PanelOf(HWND window) { return reinterpret_cast<ControlPanel*>(GetWindowLongPtr(window, kPanelPointer)); }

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
  if (const HDC dc = GetDC(m_window)) {
    TEXTMETRIC metrics{};
    if (GetTextMetrics(dc, &metrics)) m_lineHeight = std::max<int>(metrics.tmHeight, 8);
    ReleaseDC(m_window, dc);
  }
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
  constexpr DWORD kAppletStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  for (std::size_t index = 0; index < m_applets.size(); ++index) {
    Applet& applet = m_applets[index];
    const auto id = static_cast<uintptr_t>(kFirstAppletId + static_cast<int>(index));
    applet.window = CreateWindow(kAppletClassName, applet.name.c_str(), kAppletStyle, 0, 0, 0, 0, m_window,
                                 reinterpret_cast<HMENU>(id), m_instance, nullptr);
  }
  Layout();
  if (!m_applets.empty()) Select(0);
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
    // An applet without an icon of its own shows the standard application icon.
    if (!icon) icon = LoadIcon(nullptr, IDI_APPLICATION);
    m_applets.push_back(
        Applet{index, number, info.lData, std::move(name), LoadText(instance, info.idInfo), icon, nullptr});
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

// Selecting tells the applet (CPL_SELECT) and shows its information text; the selected cell has the focus.
void ControlPanel::Select(int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_applets.size()) return;
  const Applet& applet = m_applets[static_cast<std::size_t>(index)];
  if (index != m_selected) {
    const int previous = m_selected;
    m_selected = index;
    SetWindowText(m_info, applet.info.c_str());
    Call(m_libraries[applet.library], CPL_SELECT, applet.number, applet.data);
    if (previous >= 0) InvalidateRect(m_applets[static_cast<std::size_t>(previous)].window, nullptr, TRUE);
    InvalidateRect(applet.window, nullptr, TRUE);
  }
  if (GetFocus() != applet.window && IsWindowVisible(m_window)) SetFocus(applet.window);
}

void ControlPanel::Open(int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_applets.size()) return;
  const Applet& applet = m_applets[static_cast<std::size_t>(index)];
  Call(m_libraries[applet.library], CPL_DBLCLK, applet.number, applet.data);
}

void ControlPanel::Move(int columns, int rows)
{
  if (m_applets.empty()) return;
  const int target = std::max(m_selected, 0) + columns + rows * Columns();
  // Left and right stop at the first and last cell; up and down stop where the column has no cell.
  if (target >= 0 && target < count()) Select(target);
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
  for (Applet& applet : m_applets) applet.icon = nullptr;
  m_selected = -1;
}

int ControlPanel::Columns() const
{
  RECT client{};
  GetClientRect(m_window, &client);
  return std::max((client.right - 2 * kMargin) / kCellWidth, 1);
}

SIZE ControlPanel::GridSize() const
{
  const int count = std::max(static_cast<int>(m_applets.size()), 1);
  const int rows = (count + kDefaultColumns - 1) / kDefaultColumns;
  return SIZE{static_cast<int16_t>(2 * kMargin + kDefaultColumns * kCellWidth),
              static_cast<int16_t>(2 * kMargin + rows * CellHeight() + StatusHeight())};
}

// The cells fill the window row by row, as many to a row as its width holds; the status line with the
// selected applet's information text runs along the bottom.
void ControlPanel::Layout()
{
  RECT client{};
  GetClientRect(m_window, &client);
  const int columns = Columns();
  for (std::size_t index = 0; index < m_applets.size(); ++index) {
    const int column = static_cast<int>(index) % columns;
    const int row = static_cast<int>(index) / columns;
    MoveWindow(m_applets[index].window, kMargin + column * kCellWidth, kMargin + row * CellHeight(), kCellWidth,
               CellHeight(), TRUE);
  }
  MoveWindow(m_info, kMargin, client.bottom - StatusHeight() + 3, std::max(client.right - 2 * kMargin, 0),
             m_lineHeight, TRUE);
}

// The line that parts the grid from the status line.
void ControlPanel::Paint(HDC dc) const
{
  RECT client{};
  GetClientRect(m_window, &client);
  const int y = client.bottom - StatusHeight();
  const HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  const RECT line{0, static_cast<int16_t>(y), client.right, static_cast<int16_t>(y + 1)};
  FillRect(dc, &line, shadow);
  DeleteObject(shadow);
}

// One cell: the icon centred at the top, the name centred under it; the selected applet's name on the
// highlight colour, with the focus frame around it while the cell has the focus.
void ControlPanel::PaintApplet(HWND cell, HDC dc) const
{
  const int index = IndexOf(cell);
  if (index < 0) return;
  const Applet& applet = m_applets[static_cast<std::size_t>(index)];
  RECT rect{};
  GetClientRect(cell, &rect);
  if (applet.icon) DrawIcon(dc, (rect.right - kIconSize) / 2, kIconTop, applet.icon);

  // The name's own size, at most the cell's width less a little and two lines.
  RECT name{0, 0, static_cast<int16_t>(rect.right - 4), 0};
  DrawText(dc, applet.name.c_str(), -1, &name, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  const int width = std::min<int>(name.right - name.left, rect.right - 4);
  const int height = std::min<int>(name.bottom - name.top, kNameLines * m_lineHeight);
  const int left = (rect.right - width) / 2;
  const int top = kIconTop + kIconSize + kNameGap;
  RECT text{static_cast<int16_t>(left - 1), static_cast<int16_t>(top), static_cast<int16_t>(left + width + 1),
            static_cast<int16_t>(top + height)};
  const bool selected = index == m_selected;
  const HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(dc, &text, back);
  DeleteObject(back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT inside{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + width),
              static_cast<int16_t>(top + height)};
  DrawText(dc, applet.name.c_str(), -1, &inside, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  if (selected && GetFocus() == cell) DrawFocusRect(dc, &text);
}

LRESULT CALLBACK AppletProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  ControlPanel* panel = PanelOf(GetParent(hwnd));
  if (!panel) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
  case WM_LBUTTONDOWN:
    panel->Select(panel->IndexOf(hwnd));
    SetFocus(hwnd);
    return 0;
  case WM_LBUTTONDBLCLK:
    panel->Open(panel->IndexOf(hwnd));
    return 0;
  case WM_KEYDOWN:
    switch (wParam) {
    case VK_LEFT: panel->Move(-1, 0); return 0;
    case VK_RIGHT: panel->Move(1, 0); return 0;
    case VK_UP: panel->Move(0, -1); return 0;
    case VK_DOWN: panel->Move(0, 1); return 0;
    case VK_HOME: panel->Select(0); return 0;
    case VK_END: panel->Select(panel->count() - 1); return 0;
    case VK_RETURN: panel->Open(panel->selected()); return 0;
    default: break;
    }
    break;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd, &paint);
    panel->PaintApplet(hwnd, dc);
    EndPaint(hwnd, &paint);
    return 0;
  }
  default:
    break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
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
    panel->Select(panel->selected());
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

bool RegisterClasses(HINSTANCE instance)
{
  WNDCLASS panel{};
  panel.style = CS_HREDRAW | CS_VREDRAW;
  panel.lpfnWndProc = PanelProc;
  panel.cbWndExtra = sizeof(LONG);
  panel.hInstance = instance;
  panel.hCursor = LoadCursor(nullptr, IDC_ARROW);
  panel.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  panel.lpszClassName = kClassName;
  WNDCLASS applet{};
  applet.style = CS_DBLCLKS;
  applet.lpfnWndProc = AppletProc;
  applet.hInstance = instance;
  applet.hCursor = LoadCursor(nullptr, IDC_ARROW);
  applet.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  applet.lpszClassName = kAppletClassName;
  return RegisterClass(&panel) != 0 && RegisterClass(&applet) != 0;
}

}  // namespace

// WinMain (CONTROL.EXE)
extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
  // The classes belong to the module: a second copy finds them registered by the first.
  if (!previous && !RegisterClasses(instance)) return 1;
  const HWND window = CreateWindow(kClassName, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  auto panel = std::make_unique<ControlPanel>(window, instance);
  SetWindowLongPtr(window, kPanelPointer, reinterpret_cast<LPARAM>(panel.get()));
  // The panel goes with WinMain, also when the task is ended from outside and WinMain is unwound; its window
  // forgets it first.
  struct Forget {
    HWND window;
    ~Forget()
    {
      if (IsWindow(window)) SetWindowLongPtr(window, kPanelPointer, 0);
    }
  } forget{window};
  const HWND info = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0,
                                 window, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kInfoId)), instance, nullptr);
  panel->setInfo(info);
  // The applets are loaded before the window shows: showing it deactivates another task's window, which lets
  // that task run, and whoever looks at the panel then finds it complete.
  panel->Load();

  // Centred on the screen and just large enough for the grid, unless CONTROL.INI places it.
  const std::string ini = ControlIni();
  const auto place = [&](const char* key) {
    return static_cast<int>(static_cast<int16_t>(GetPrivateProfileInt(kSection, key, -32768, ini.c_str())));
  };
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  const SIZE grid = panel->GridSize();
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  const int givenWidth = place("W");
  const int givenHeight = place("H");
  const int width = givenWidth > 0 ? givenWidth : grid.cx + frameWidth;
  const int height = givenHeight > 0 ? givenHeight : grid.cy + frameHeight;
  const int givenX = place("X");
  const int givenY = place("Y");
  const int x = givenX != -32768 ? givenX : (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = givenY != -32768 ? givenY : (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  MoveWindow(window, x, y, width, height, FALSE);

  ShowWindow(window, show);
  UpdateWindow(window);
  panel->Select(panel->selected());

  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}
