// CDC and the contexts of windows: CPaintDC, CClientDC, CWindowDC.
#include "state.h"

using afx::detail::DeviceContexts;
using afx::detail::HandleCast;

namespace {

template <class Handle>
HGDIOBJ ToObject(Handle h)
{
  return HandleCast<HGDIOBJ>(h);
}

// A null object selects or fills with a null handle.
HGDIOBJ ObjectOf(const CGdiObject* object) { return object != nullptr ? object->m_hObject : nullptr; }

}  // namespace

CDC::~CDC()
{
  // Detaching first removes the permanent-map entry before the object dies. Window contexts have
  // already detached in their own destructors, so their DCs are released there and never deleted
  // here. After the session has ended, the handle is dropped without calling GDI.
  HDC hDC = Detach();
  if (hDC != nullptr && afx::detail::SessionRunning()) {
    ::DeleteDC(hDC);
  }
}

// A handle that has a permanent object answers with that object. Any other handle gets a temporary
// wrapper, which is valid only until DeleteTempMap runs at the first idle call or at AfxWinTerm.
CDC* CDC::FromHandle(HDC hDC)
{
  if (hDC == nullptr) {
    return nullptr;
  }
  if (CDC* permanent = DeviceContexts().Permanent(hDC); permanent != nullptr) {
    return permanent;
  }
  return afx::detail::TempDeviceContexts().Get(hDC, [hDC] {
    auto wrapper = std::make_unique<CDC>();
    wrapper->m_hDC = hDC;
    return wrapper;
  });
}

void CDC::DeleteTempMap()
{
  // Each wrapper's handle is cleared before it is deleted, so ~CDC does not delete a DC that the
  // wrapper never owned.
  afx::detail::TempDeviceContexts().DeleteAll([](CDC& wrapper) { wrapper.m_hDC = nullptr; });
}

// Attach fails on a null handle or on an object that already holds one. When several objects
// attach the same DC, only the first becomes the one that FromHandle finds.
BOOL CDC::Attach(HDC hDC)
{
  if (hDC == nullptr || m_hDC != nullptr) {
    return FALSE;
  }
  if (DeviceContexts().Permanent(hDC) == nullptr) {
    DeviceContexts().SetPermanent(hDC, this);
  }
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach()
{
  HDC hDC = m_hDC;
  if (hDC != nullptr) {
    DeviceContexts().RemovePermanent(hDC, this);
  }
  m_hDC = nullptr;
  return hDC;
}

// With no source context, the memory DC is made compatible with the screen. A null result from GDI
// makes Attach return FALSE.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr)); }

// Detach runs before the deletion, so the map entry goes even if DeleteDC fails.
BOOL CDC::DeleteDC() { return m_hDC == nullptr ? FALSE : ::DeleteDC(Detach()); }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

CPen* CDC::SelectObject(CPen* pPen)
{
  // The previously selected object comes back as a wrapper, usually a temporary one. It is fit for
  // selecting back during the same message, not for keeping.
  return CPen::FromHandle(HandleCast<HPEN>(::SelectObject(m_hDC, ObjectOf(pPen))));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
  return CBrush::FromHandle(HandleCast<HBRUSH>(::SelectObject(m_hDC, ObjectOf(pBrush))));
}

CFont* CDC::SelectObject(CFont* pFont)
{
  return CFont::FromHandle(HandleCast<HFONT>(::SelectObject(m_hDC, ObjectOf(pFont))));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
  return CBitmap::FromHandle(HandleCast<HBITMAP>(::SelectObject(m_hDC, ObjectOf(pBitmap))));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
  // Stock objects come back as plain CGdiObject wrappers, whatever their kind.
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

COLORREF CDC::GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hDC, crColor); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                      nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
  return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
  ::FillRect(m_hDC, lpRect, HandleCast<HBRUSH>(ObjectOf(pBrush)));
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
  ::FrameRect(m_hDC, lpRect, HandleCast<HBRUSH>(ObjectOf(pBrush)));
}

void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
// The old position comes back from GDI as one packed value, which CPoint converts.
CPoint CDC::MoveTo(int x, int y) { return CPoint(static_cast<LPARAM>(::MoveTo(m_hDC, x, y))); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
// The string must be non-null and terminated, because lstrlen gives the count.
BOOL CDC::TextOut(int x, int y, LPCSTR lpszString) { return TextOut(x, y, lpszString, ::lstrlen(lpszString)); }

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
  return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
  // GDI packs the width and height of the text into one value.
  return CSize(::GetTextExtent(m_hDC, lpszString, nCount));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }

// ---- Window contexts --------------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(AfxGetSafeHwnd(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// EndPaint is called only if BeginPaint produced a DC. Detaching afterwards leaves ~CDC nothing to
// delete, since a paint DC must not go to DeleteDC.
CPaintDC::~CPaintDC()
{
  if (m_hDC != nullptr) {
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
  }
}

// A DC from GetDC must be handed back with ReleaseDC, which the destructor does after detaching.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(AfxGetSafeHwnd(pWnd)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC()
{
  if (m_hDC != nullptr) {
    ::ReleaseDC(m_hWnd, Detach());
  }
}

// This DC covers the whole window, its non-client area included.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(AfxGetSafeHwnd(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC()
{
  if (m_hDC != nullptr) {
    ::ReleaseDC(m_hWnd, Detach());
  }
}
