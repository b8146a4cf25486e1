// The foundation classes for Windows: application objects, windows with message maps, frame windows,
// dialogs, controls, GDI objects and device contexts. A thin layer over the Win16 API of windows.h.
//
// Ownership, as the framework has it:
// - A CWnd is "permanent" while it is attached to its window (Create, Attach, SubclassWindow): messages of
//   that window are dispatched through the object's message map. FromHandle gives a temporary wrapper for
//   any other window; temporary wrappers belong to the task that asked for them and live until its
//   application's next idle time (or DeleteTempMap).
// - When a window is destroyed, its object is detached in WM_NCDESTROY and then PostNcDestroy() runs. A
//   CFrameWnd deletes itself there, so frame windows must be allocated with `new`. Other windows are owned
//   by their C++ code; deleting an object whose window still exists destroys that window.
// - Creation that fails (Create/CreateEx/DoModal returning failure) never deletes the object.
// - CGdiObject and CDC destructors delete the Windows object they hold; wrappers from FromHandle do not.
//
// Application objects: every program (and every library that wants one) defines one CWinApp-derived object
// statically. A program's WinMain calls AfxWinMain, which binds the application object of that module to
// the running task; AfxGetApp() is the application of the current task. A library calls AfxInitLibrary with
// its instance handle when it is loaded; its object stays its own and is reachable through its global, and
// its module joins the chain of modules searched for resources (AfxFindResourceHandle), so dialogs, menus
// and bitmaps of a library are found while a program's task runs the library's code.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "afx.h"
#include "windows.h"

#define afx_msg
#define AFXAPI

class CWnd;
class CDC;
class CGdiObject;
class CPen;
class CBrush;
class CFont;
class CBitmap;

// ---- Small geometry types --------------------------------------------------------------------------------

class CPoint : public POINT {
public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{static_cast<int16_t>(x0), static_cast<int16_t>(y0)} {}
  CPoint(POINT p) : POINT(p) {}
  // From the lParam of a mouse message: x in the low word, y in the high word, both signed.
  explicit CPoint(LPARAM lParam)
      : POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))} {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx0, int cy0) : SIZE{static_cast<int16_t>(cx0), static_cast<int16_t>(cy0)} {}
  CSize(SIZE s) : SIZE(s) {}
  // From an extent as GetTextExtent answers it: width in the low word, height in the high word.
  explicit CSize(DWORD extent)
      : SIZE{static_cast<int16_t>(LOWORD(extent)), static_cast<int16_t>(HIWORD(extent))} {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b)
      : RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)}
  {
  }
  CRect(const RECT& r) : RECT(r) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { *this = CRect(); }
  void OffsetRect(int dx, int dy) { *this = CRect(left + dx, top + dy, right + dx, bottom + dy); }
  void InflateRect(int dx, int dy) { *this = CRect(left - dx, top - dy, right + dx, bottom + dy); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const CRect& o) const
  {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// ---- Message maps ----------------------------------------------------------------------------------------
//
// A class with a message map declares DECLARE_MESSAGE_MAP() and defines, in its source file,
//
//   BEGIN_MESSAGE_MAP(CMyFrame, CFrameWnd)
//     ON_WM_CLOSE()
//     ON_COMMAND(168, OnHelpCommand)
//     ON_MESSAGE(WM_USER + 1, OnMyMessage)
//   END_MESSAGE_MAP()
//
// DECLARE_MESSAGE_MAP() leaves the class in protected access: put it last, or follow it with an access
// specifier. Each entry holds the message (and for WM_COMMAND the notification code and id range), a tag and
// the handler as a member function pointer of that signature; a handler of the wrong signature does not
// compile.
// Dispatch searches the class's map, then its base class's map and so on; a message no map handles goes to
// Default(), the window's original window procedure.
//
// WM_COMMAND: ON_COMMAND(id) is hit by every command with that id that does not come from a control, whatever
// its lParam holds (menus, accelerators, and commands posted with a value in lParam, which the handler reads
// with GetCurrentMessage()->lParam), and by BN_CLICKED from the control with that id. ON_CONTROL(code, id)
// and its forms (ON_LBN_SELCHANGE, ON_LBN_DBLCLK ...) are hit by that notification from the control with
// that id; ON_BN_CLICKED (notification 0) is the same as ON_COMMAND. A command counts as coming from a
// control when the low word of lParam is a window whose control id is the command id. A control
// notification is first offered to the control's own object (OnChildNotify). WM_NCDESTROY is the
// framework's own (OnNcDestroy, then PostNcDestroy).

// Signature tags of message map entries.
enum AfxSig : uint8_t {
  AfxSig_end = 0,
  AfxSig_vv,         // void ()                               commands, WM_CLOSE, WM_PAINT, WM_DESTROY
  AfxSig_vu,         // void (UINT)                           WM_TIMER, ON_COMMAND_RANGE (the id)
  AfxSig_vuii,       // void (UINT, int, int)                 WM_SIZE
  AfxSig_vul,        // void (UINT, LPARAM)                   WM_SYSCOMMAND
  AfxSig_bv,         // BOOL ()                               WM_QUERYENDSESSION
  AfxSig_vb,         // void (BOOL)                           WM_ENDSESSION
  AfxSig_hDWu,       // HBRUSH (CDC*, CWnd*, UINT)            WM_CTLCOLOR
  AfxSig_viDRAW,     // void (int, LPDRAWITEMSTRUCT)          WM_DRAWITEM
  AfxSig_lwl,        // LRESULT (WPARAM, LPARAM)              ON_MESSAGE
  AfxSig_iCREATE,    // int (LPCREATESTRUCT)                  WM_CREATE
  AfxSig_bD,         // BOOL (CDC*)                           WM_ERASEBKGND
  AfxSig_vuuu,       // void (UINT, UINT, UINT)               WM_KEYDOWN, WM_KEYUP, WM_CHAR
  AfxSig_vup,        // void (UINT, CPoint)                   mouse messages
};

// The handler of an entry: one member of this union, the one its signature tag names.
union AfxHandler {
  void (CWnd::*vv)();
  void (CWnd::*vu)(UINT);
  void (CWnd::*vuii)(UINT, int, int);
  void (CWnd::*vul)(UINT, LPARAM);
  BOOL (CWnd::*bv)();
  void (CWnd::*vb)(BOOL);
  HBRUSH (CWnd::*hDWu)(CDC*, CWnd*, UINT);
  void (CWnd::*viDRAW)(int, LPDRAWITEMSTRUCT);
  LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
  int (CWnd::*iCREATE)(LPCREATESTRUCT);
  BOOL (CWnd::*bD)(CDC*);
  void (CWnd::*vuuu)(UINT, UINT, UINT);
  void (CWnd::*vup)(UINT, CPoint);
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // the window message
  UINT nCode;      // WM_COMMAND: the notification code (0 for commands and BN_CLICKED)
  UINT nID;        // WM_COMMAND: the first id of the range
  UINT nLastID;    // WM_COMMAND: the last id of the range
  AfxSig nSig;
  AfxHandler pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();   // null for the root (CWnd)
  const AFX_MSGMAP_ENTRY* lpEntries;      // ended by an entry with AfxSig_end
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                   \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
  const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
  {                                                                                              \
    using ThisClass = theClass;                                                                  \
    using TheBaseClass = baseClass;                                                              \
    static_assert(std::is_base_of_v<CWnd, ThisClass> && std::is_base_of_v<TheBaseClass, ThisClass>, \
                  "a message map belongs to a window class and names one of its bases");         \
    static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                               \
  {0, 0, 0, 0, AfxSig_end, {.vv = nullptr}}};                                           \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
  return &messageMap;                                                                   \
  }

#define AFX_MSG_ENTRY_(message, code, id, lastId, sig, type, memberFxn)                              \
  {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId), \
   AfxSig_##sig, {.sig = static_cast<type>(&ThisClass::memberFxn)}},

// Commands and control notifications.
#define ON_COMMAND(id, memberFxn) AFX_MSG_ENTRY_(WM_COMMAND, 0, id, id, vv, void (CWnd::*)(), memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  AFX_MSG_ENTRY_(WM_COMMAND, 0, id, idLast, vu, void (CWnd::*)(UINT), memberFxn)
#define ON_CONTROL(code, id, memberFxn) \
  AFX_MSG_ENTRY_(WM_COMMAND, code, id, id, vv, void (CWnd::*)(), memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// Any message, handled as LRESULT OnMessage(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  AFX_MSG_ENTRY_(message, 0, 0, 0, lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)

// Window messages with their standard handlers: ON_WM_SIZE() maps WM_SIZE to OnSize. The _AS forms take
// the handler's name, for classes whose handlers have names of their own: ON_WM_SIZE_AS(ONSIZE).
#define ON_WM_CREATE_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_CREATE, 0, 0, 0, iCREATE, int (CWnd::*)(LPCREATESTRUCT), memberFxn)
#define ON_WM_CREATE() ON_WM_CREATE_AS(OnCreate)
#define ON_WM_DESTROY_AS(memberFxn) AFX_MSG_ENTRY_(WM_DESTROY, 0, 0, 0, vv, void (CWnd::*)(), memberFxn)
#define ON_WM_DESTROY() ON_WM_DESTROY_AS(OnDestroy)
#define ON_WM_PAINT_AS(memberFxn) AFX_MSG_ENTRY_(WM_PAINT, 0, 0, 0, vv, void (CWnd::*)(), memberFxn)
#define ON_WM_PAINT() ON_WM_PAINT_AS(OnPaint)
#define ON_WM_CLOSE_AS(memberFxn) AFX_MSG_ENTRY_(WM_CLOSE, 0, 0, 0, vv, void (CWnd::*)(), memberFxn)
#define ON_WM_CLOSE() ON_WM_CLOSE_AS(OnClose)
#define ON_WM_SIZE_AS(memberFxn) AFX_MSG_ENTRY_(WM_SIZE, 0, 0, 0, vuii, void (CWnd::*)(UINT, int, int), memberFxn)
#define ON_WM_SIZE() ON_WM_SIZE_AS(OnSize)
#define ON_WM_SYSCOMMAND_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_SYSCOMMAND, 0, 0, 0, vul, void (CWnd::*)(UINT, LPARAM), memberFxn)
#define ON_WM_SYSCOMMAND() ON_WM_SYSCOMMAND_AS(OnSysCommand)
#define ON_WM_CTLCOLOR_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_CTLCOLOR, 0, 0, 0, hDWu, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), memberFxn)
#define ON_WM_CTLCOLOR() ON_WM_CTLCOLOR_AS(OnCtlColor)
#define ON_WM_QUERYENDSESSION_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_QUERYENDSESSION, 0, 0, 0, bv, BOOL (CWnd::*)(), memberFxn)
#define ON_WM_QUERYENDSESSION() ON_WM_QUERYENDSESSION_AS(OnQueryEndSession)
#define ON_WM_ENDSESSION_AS(memberFxn) AFX_MSG_ENTRY_(WM_ENDSESSION, 0, 0, 0, vb, void (CWnd::*)(BOOL), memberFxn)
#define ON_WM_ENDSESSION() ON_WM_ENDSESSION_AS(OnEndSession)
#define ON_WM_DRAWITEM_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_DRAWITEM, 0, 0, 0, viDRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), memberFxn)
#define ON_WM_DRAWITEM() ON_WM_DRAWITEM_AS(OnDrawItem)
#define ON_WM_TIMER_AS(memberFxn) AFX_MSG_ENTRY_(WM_TIMER, 0, 0, 0, vu, void (CWnd::*)(UINT), memberFxn)
#define ON_WM_TIMER() ON_WM_TIMER_AS(OnTimer)
#define ON_WM_ERASEBKGND_AS(memberFxn) AFX_MSG_ENTRY_(WM_ERASEBKGND, 0, 0, 0, bD, BOOL (CWnd::*)(CDC*), memberFxn)
#define ON_WM_ERASEBKGND() ON_WM_ERASEBKGND_AS(OnEraseBkgnd)
#define ON_WM_KEYDOWN_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_KEYDOWN, 0, 0, 0, vuuu, void (CWnd::*)(UINT, UINT, UINT), memberFxn)
#define ON_WM_KEYDOWN() ON_WM_KEYDOWN_AS(OnKeyDown)
#define ON_WM_KEYUP_AS(memberFxn) AFX_MSG_ENTRY_(WM_KEYUP, 0, 0, 0, vuuu, void (CWnd::*)(UINT, UINT, UINT), memberFxn)
#define ON_WM_KEYUP() ON_WM_KEYUP_AS(OnKeyUp)
#define ON_WM_CHAR_AS(memberFxn) AFX_MSG_ENTRY_(WM_CHAR, 0, 0, 0, vuuu, void (CWnd::*)(UINT, UINT, UINT), memberFxn)
#define ON_WM_CHAR() ON_WM_CHAR_AS(OnChar)
#define ON_WM_LBUTTONDOWN_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_LBUTTONDOWN, 0, 0, 0, vup, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_LBUTTONDOWN() ON_WM_LBUTTONDOWN_AS(OnLButtonDown)
#define ON_WM_LBUTTONUP_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_LBUTTONUP, 0, 0, 0, vup, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_LBUTTONUP() ON_WM_LBUTTONUP_AS(OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_LBUTTONDBLCLK, 0, 0, 0, vup, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_LBUTTONDBLCLK() ON_WM_LBUTTONDBLCLK_AS(OnLButtonDblClk)
#define ON_WM_MOUSEMOVE_AS(memberFxn) \
  AFX_MSG_ENTRY_(WM_MOUSEMOVE, 0, 0, 0, vup, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_MOUSEMOVE() ON_WM_MOUSEMOVE_AS(OnMouseMove)

// ---- Windows ---------------------------------------------------------------------------------------------

// The window procedure of every window the framework creates or subclasses.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers (once) a window class of the current application whose window procedure is AfxWndProc, and
// answers its name. The name stays valid for the life of the process.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

class CWnd : public CObject {
public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object of a window: the permanent one, else a temporary wrapper (null for a null handle).
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  // Deletes the temporary wrappers (done at idle time by CWinApp::OnIdle).
  static void DeleteTempMap();

  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Takes over an existing window: its messages go through this object's message map first, and to the
  // window's previous window procedure by Default().
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // A child window with control id nID.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID);
  // className null: the framework's default class. Messages sent while the window is created (WM_CREATE
  // ...) reach this object when the class's window procedure is AfxWndProc.
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();

  // Window state.
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  DWORD GetStyle() const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  void BringWindowToTop();

  // Text.
  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  int GetWindowTextLength() const;

  // Geometry and painting.
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT nIDEvent);
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // Child controls.
  CWnd* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Menus and fonts.
  HMENU GetMenu() const;
  BOOL SetMenu(HMENU hMenu);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // Offered every message of the application's loop whose target is this window or a descendant (or an
  // owned popup) before it is dispatched; TRUE consumes it. The base answers FALSE.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // The message being handled by the current window procedure call of this task.
  static const MSG* GetCurrentMessage();

  // The default processing of the current message: the window's original window procedure.
  LRESULT Default();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: reflection to the control, then the message map. FALSE when nothing handled it.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // A message of the parent about this control (WM_COMMAND, WM_DRAWITEM); TRUE when handled here.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Called after the window has been destroyed and the object detached. The base does nothing.
  virtual void PostNcDestroy();

  virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  // Dispatches one message through the message maps; FALSE when no entry handled it.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // Standard handlers: each does the default processing.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnQueryEndSession();
  afx_msg void OnEndSession(BOOL bEnding);
  // Reflects the message to the control's own object (OnChildNotify), else the default processing.
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // WM_NCDESTROY: default processing, detach, end the application when this was its main window, then
  // PostNcDestroy.
  afx_msg void OnNcDestroy();

  // The window procedure this object's window had before it was subclassed; null for framework classes.
  WNDPROC m_pfnSuper = nullptr;

  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend BOOL CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// A null-safe GetSafeHwnd: the window handle of pWnd, or null for a null pointer.
inline HWND AfxGetSafeHwnd(const CWnd* pWnd) { return pWnd != nullptr ? pWnd->m_hWnd : nullptr; }

// ---- Frame windows ---------------------------------------------------------------------------------------

class CFrameWnd : public CWnd {
public:
  // The framework's default position and size (CW_USEDEFAULT).
  static const CRect rectDefault;

  CFrameWnd() = default;
  ~CFrameWnd() override = default;

  // A top-level (or owned) frame window. className null: the framework's frame class (CS_HREDRAW |
  // CS_VREDRAW, arrow cursor, COLOR_WINDOW background). lpszMenuName: a MENU resource of the application
  // or of a library in the resource chain; a menu that cannot be loaded fails the creation.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr);
  // Loads an ACCELERATOR resource that PreTranslateMessage applies to messages of this frame.
  BOOL LoadAccelTable(LPCSTR lpszResourceName);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  HACCEL m_hAccelTable = nullptr;

protected:
  // WM_CLOSE destroys the frame.
  afx_msg void OnClose();
  // Frames delete themselves once their window is gone.
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()
};

// ---- Dialogs ---------------------------------------------------------------------------------------------

// The dialog procedure of every framework dialog: WM_INITDIALOG reaches OnInitDialog; every other message
// goes through the dialog object's message map (the dialog window is subclassed with AfxWndProc).
BOOL CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A modeless dialog made from a DIALOG resource. The object owns its window: deleting it destroys the
// dialog; PostNcDestroy does not delete the object.
class CDialog : public CWnd {
public:
  CDialog() = default;
  ~CDialog() override = default;

  // Creates the dialog window from the template (looked up with AfxFindResourceHandle); WM_INITDIALOG runs
  // OnInitDialog inside this call. pParentWnd null: no owner.
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // WM_INITDIALOG. The base answers TRUE (USER sets the focus to the first tab stop).
  virtual BOOL OnInitDialog();
  void EndDialog(int nResult);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void MapDialogRect(LPRECT lpRect) const;
  void SetDefID(UINT nID);
  DWORD GetDefID();

  // Keyboard and mouse input for this dialog or its controls goes through IsDialogMessage (Tab, arrows,
  // Enter, Esc, mnemonics); TRUE when it took the message.
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  // IDOK and IDCANCEL: a modeless dialog destroys its window.
  virtual void OnOK();
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()
};

// A modal dialog: DoModal runs it to its end.
class CModalDialog : public CDialog {
public:
  explicit CModalDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CModalDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CModalDialog() override = default;

  // Shows the dialog until EndDialog; answers EndDialog's value, or -1 when the dialog could not be made.
  // Without a parent window the dialog has no owner.
  virtual int DoModal();

protected:
  // IDOK and IDCANCEL end the dialog with IDOK and IDCANCEL.
  void OnOK() override;
  void OnCancel() override;

  std::string m_templateName;     // a named template; empty when m_nIDTemplate is used
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;
};

// ---- Controls --------------------------------------------------------------------------------------------

class CButton : public CWnd {
public:
  CButton() = default;
  ~CButton() override = default;

  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  UINT GetState() const;
  void SetState(BOOL bHighlight);
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);

  // Painting of an owner-drawn button (BS_OWNERDRAW): the parent's WM_DRAWITEM for this button comes here.
  // The base draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
public:
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
};

class CListBox : public CWnd {
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int AddString(LPCSTR lpszItem);
  int InsertString(int nIndex, LPCSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int GetText(int nIndex, LPSTR lpszBuffer) const;
  int GetTextLen(int nIndex) const;
  int SetTopIndex(int nIndex);
  BOOL SetTabStops(int nTabStops, const int16_t* rgTabStops);
  BOOL SetTabStops(int cxEachStop);
};

class CEdit : public CWnd {
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  DWORD GetSel() const;
  void ReplaceSel(LPCSTR lpszNewText);
  int GetLineCount() const;
  void LimitText(int nChars = 0);
};

// ---- GDI objects -----------------------------------------------------------------------------------------

class CGdiObject : public CObject {
public:
  CGdiObject() = default;
  ~CGdiObject() override;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  static CGdiObject* FromHandle(HGDIOBJ hObject);
  static void DeleteTempMap();

  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int nCount, void* lpObject) const;
  BOOL CreateStockObject(int nIndex);
};

class CPen : public CGdiObject {
public:
  CPen() = default;
  // Throws CResourceException when the pen cannot be made.
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  operator HPEN() const;
  static CPen* FromHandle(HPEN hPen);
};

class CBrush : public CGdiObject {
public:
  CBrush() = default;
  // A solid brush; throws CResourceException when it cannot be made.
  explicit CBrush(COLORREF crColor);
  BOOL CreateSolidBrush(COLORREF crColor);
  operator HBRUSH() const;
  static CBrush* FromHandle(HBRUSH hBrush);
};

class CFont : public CGdiObject {
public:
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
  operator HFONT() const;
  static CFont* FromHandle(HFONT hFont);
};

class CBitmap : public CGdiObject {
public:
  // A BITMAP resource, looked up with AfxFindResourceHandle.
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  operator HBITMAP() const;
  static CBitmap* FromHandle(HBITMAP hBitmap);
};

// ---- Device contexts -------------------------------------------------------------------------------------

class CDC : public CObject {
public:
  CDC() = default;
  // Deletes a context this object holds (CreateCompatibleDC or Attach).
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }

  static CDC* FromHandle(HDC hDC);
  static void DeleteTempMap();
  BOOL Attach(HDC hDC);
  HDC Detach();

  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();
  int SaveDC();
  BOOL RestoreDC(int nSavedDC);
  int GetDeviceCaps(int nIndex) const;

  // Each answers the object of that kind that was selected before (a temporary wrapper unless a permanent
  // object holds it), or null on failure.
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  CGdiObject* SelectStockObject(int nIndex);

  COLORREF GetNearestColor(COLORREF crColor) const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;

  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop);
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  void DrawFocusRect(LPCRECT lpRect);
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y);
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF GetPixel(int x, int y) const;
  BOOL DrawIcon(int x, int y, HICON hIcon);

  BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, LPCSTR lpszString);
  int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
};

// The context of WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

protected:
  HWND m_hWnd;
};

// The client area of a window (null: the desktop): GetDC in the constructor, ReleaseDC in the destructor.
class CClientDC : public CDC {
public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

protected:
  HWND m_hWnd;
};

// The whole window (null: the desktop): GetWindowDC, ReleaseDC.
class CWindowDC : public CDC {
public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

protected:
  HWND m_hWnd;
};

// ---- Application ------------------------------------------------------------------------------------------

class CWinApp : public CObject {
public:
  // lpszAppName null: the application name is the module's file name as GetModuleFileName reports it.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;          // the command line after the program name, possibly empty
  int m_nCmdShow = 0;
  CWnd* m_pMainWnd = nullptr;           // destroying it ends the message loop
  MSG m_msgCur{};                       // the message the loop handles now

  virtual BOOL InitApplication();       // first instance only; the base answers TRUE
  virtual BOOL InitInstance();          // the base answers TRUE
  // The message loop: idle processing while the queue is empty, then GetMessage, PreTranslateMessage,
  // TranslateMessage and DispatchMessage, until WM_QUIT; answers ExitInstance().
  virtual int Run();
  // The standard pre-translation: the target window and its parents (owners), each offered the message
  // with its PreTranslateMessage, up to the first that takes it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Idle processing; lCount counts the calls since the last message. The base deletes the temporary
  // wrappers on the first call and then answers FALSE (no more idle work).
  virtual BOOL OnIdle(LONG lCount);
  // The exit code: the wParam of WM_QUIT.
  virtual int ExitInstance();

  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
  HICON LoadIcon(LPCSTR lpszResourceName) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;

protected:
  // One message: FALSE on WM_QUIT.
  virtual BOOL PumpMessage();

private:
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
  friend BOOL AfxInitLibrary(HINSTANCE);
  void BindModule(HINSTANCE hInstance);

  std::string m_moduleName;   // the application name when none was given
  std::string m_cmdLine;      // the copy m_lpCmdLine points at
};

// The application object of the current task (null when none runs in this task).
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
// The module whose resources the framework uses first: set with AfxSetResourceHandle for this task, else
// the task's application instance.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The module holding a resource: AfxGetResourceHandle() when it has it, else the first module of the
// resource chain that has it: the task's application, the libraries initialised with AfxInitLibrary
// (newest first), then every other module that defines an application object statically (a library whose
// start has not run yet). AfxGetResourceHandle() when none has it.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

// Binds the application object of module hInstance (the CWinApp object that lies in that module; else the
// most recently constructed free one made at run time, which lies in no module) to the current task and
// sets its instance, command line and name. FALSE when there is no application object.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Releases the current task's application object; its temporary wrappers are deleted.
void AfxWinTerm();
// The body of a framework program's WinMain: AfxWinInit, InitApplication (first instance), InitInstance,
// Run; answers the exit code (ExitInstance's value; -1 when the application could not start).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// For a library's start: binds the library's application object (chosen as AfxWinInit chooses), sets its
// instance and name, puts the module first in the resource chain and runs InitInstance. FALSE when there
// is no such object or InitInstance fails.
BOOL AfxInitLibrary(HINSTANCE hInstance);
// For a library's end: ExitInstance, and the module leaves the resource chain.
void AfxTermLibrary(HINSTANCE hInstance);
