// CGdiObject and its kinds: pens, brushes, fonts and bitmaps.
#include "state.h"

using afx::detail::GdiObjects;
using afx::detail::HandleCast;

namespace {

// The object of a handle as wrapper class T: the permanent object when it is one, else a temporary T.
template <class T>
T* TypedFromHandle(HGDIOBJ h, afx::detail::TempMap<HGDIOBJ, T>& temporaries)
{
  // dynamic_cast rejects a permanent object of another class. For example, a handle attached as a
  // plain CGdiObject through CreateStockObject gives CBrush::FromHandle a temporary CBrush
  // instead.
  if (h == nullptr) {
    return nullptr;
  }
  if (auto* permanent = dynamic_cast<T*>(GdiObjects().Permanent(h)); permanent != nullptr) {
    return permanent;
  }
  return temporaries.Get(h, [h] {
    auto wrapper = std::make_unique<T>();
    wrapper->m_hObject = h;
    return wrapper;
  });
}

template <class Handle>
HGDIOBJ ToObject(Handle h)
{
  return HandleCast<HGDIOBJ>(h);
}

}  // namespace

// ---- CGdiObject -------------------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
  if (hObject == nullptr) {
    return nullptr;
  }
  // Permanent objects are returned whatever their class; only handles without one get a plain
  // temporary wrapper.
  if (CGdiObject* permanent = GdiObjects().Permanent(hObject); permanent != nullptr) {
    return permanent;
  }
  return afx::detail::TempGdiObjects().Get(hObject, [hObject] {
    auto wrapper = std::make_unique<CGdiObject>();
    wrapper->m_hObject = hObject;
    return wrapper;
  });
}

void CGdiObject::DeleteTempMap()
{
  // Clearing the handle first makes ~CGdiObject's DeleteObject return FALSE, so temporary wrappers
  // never delete the GDI objects they only pointed to. Each typed kind has its own map, and all
  // five are emptied.
  auto release = [](CGdiObject& wrapper) { wrapper.m_hObject = nullptr; };
  afx::detail::TempGdiObjects().DeleteAll(release);
  afx::detail::TempPens().DeleteAll(release);
  afx::detail::TempBrushes().DeleteAll(release);
  afx::detail::TempFonts().DeleteAll(release);
  afx::detail::TempBitmaps().DeleteAll(release);
}

// Fails on a null handle or when this object already holds one.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
  if (hObject == nullptr || m_hObject != nullptr) {
    return FALSE;
  }
  // A handle can be held by several objects (stock objects); the first one is the one FromHandle finds.
  if (GdiObjects().Permanent(hObject) == nullptr) {
    GdiObjects().SetPermanent(hObject, this);
  }
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
  HGDIOBJ hObject = m_hObject;
  if (hObject != nullptr) {
    GdiObjects().RemovePermanent(hObject, this);
  }
  m_hObject = nullptr;
  return hObject;
}

BOOL CGdiObject::DeleteObject()
{
  if (m_hObject == nullptr) {
    return FALSE;
  }
  // The handle is detached before deletion, so the map never points at a deleted handle. After the
  // session ends, nothing is passed to GDI and the result is FALSE.
  HGDIOBJ hObject = Detach();
  return afx::detail::SessionRunning() ? ::DeleteObject(hObject) : FALSE;
}

int CGdiObject::GetObject(int nCount, void* lpObject) const
{
  // With no handle attached, the result is 0 and the buffer is not touched.
  return m_hObject == nullptr ? 0 : ::GetObject(m_hObject, nCount, lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

// ---- CPen -------------------------------------------------------------------------------------------------

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
  // A failed creation gives a null handle, Attach refuses it, and the constructor throws the
  // shared resource exception. No half-made pen is left behind.
  if (!CreatePen(nPenStyle, nWidth, crColor)) {
    AfxThrowResourceException();
  }
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
  return Attach(ToObject(::CreatePen(nPenStyle, nWidth, crColor)));
}

CPen::operator HPEN() const { return HandleCast<HPEN>(m_hObject); }

CPen* CPen::FromHandle(HPEN hPen) { return TypedFromHandle(ToObject(hPen), afx::detail::TempPens()); }

// ---- CBrush -----------------------------------------------------------------------------------------------

CBrush::CBrush(COLORREF crColor)
{
  // The same rule holds for brushes: a creation failure throws rather than leaving an empty
  // object.
  if (!CreateSolidBrush(crColor)) {
    AfxThrowResourceException();
  }
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(ToObject(::CreateSolidBrush(crColor))); }

CBrush::operator HBRUSH() const { return HandleCast<HBRUSH>(m_hObject); }

CBrush* CBrush::FromHandle(HBRUSH hBrush) { return TypedFromHandle(ToObject(hBrush), afx::detail::TempBrushes()); }

// ---- CFont ------------------------------------------------------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(ToObject(::CreateFontIndirect(lpLogFont))); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
  return Attach(ToObject(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                      cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                      lpszFacename)));
}

CFont::operator HFONT() const { return HandleCast<HFONT>(m_hObject); }

CFont* CFont::FromHandle(HFONT hFont) { return TypedFromHandle(ToObject(hFont), afx::detail::TempFonts()); }

// ---- CBitmap ----------------------------------------------------------------------------------------------

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
  // An object that already holds a bitmap, or a null name, is refused before any resource search.
  if (m_hObject != nullptr || lpszResourceName == nullptr) {
    return FALSE;
  }
  // The bitmap is taken from the first module in the resource chain that has it.
  return Attach(ToObject(::LoadBitmap(AfxFindResourceHandle(lpszResourceName, RT_BITMAP), lpszResourceName)));
}

// The ID is cut to 16 bits to form the resource name, so 0x10001 loads resource 1.
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(static_cast<WORD>(nIDResource))); }

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
  return Attach(ToObject(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
  // A null pDC passes a null context to GDI.
  return Attach(ToObject(::CreateCompatibleBitmap(pDC != nullptr ? pDC->m_hDC : nullptr, nWidth, nHeight)));
}

CBitmap::operator HBITMAP() const { return HandleCast<HBITMAP>(m_hObject); }

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
  return TypedFromHandle(ToObject(hBitmap), afx::detail::TempBitmaps());
}
