// ACRTPANE: a preview pane of the mode list dialog, painted on an owner-drawn button it takes over.
#include "select/crtpane.h"

#include <cstring>

#include "nvxmoded.h"

ACRTPANE::ACRTPANE(const char* pictureName, const char* iconName, int16_t iconFlag)
    : m_pictureName(pictureName), m_iconName(iconName), m_iconFlag(iconFlag)
{
}

ACRTPANE::~ACRTPANE()
{
  delete m_font;
  m_font = nullptr;
  // The button goes with the pane (CWnd's destructor destroys a window still attached).
}

// ATTACH
int16_t ACRTPANE::ATTACH(UINT controlId, CWnd* dialog)
{
  if (!LOADBITMAPS()) return 0;
  if (dialog == nullptr || !SubclassDlgItem(controlId, dialog)) return 0;
  m_parentDialog = dialog;
  m_controlId = controlId;
  return 1;
}

// LOADBITMAPS
// When the picture cannot be loaded, the icon is not tried.
int16_t ACRTPANE::LOADBITMAPS()
{
  m_picture.DeleteObject();
  m_icon.DeleteObject();
  if (!m_picture.LoadBitmap(m_pictureName)) return 0;
  if (!m_icon.LoadBitmap(m_iconName)) return 0;
  return 1;
}

// SETRESOLUTIONS
// Nothing changes for a value of 0 or below, nor for the same values while the font is unchanged.
void ACRTPANE::SETRESOLUTIONS(int16_t currentWidth, int16_t currentHeight, int16_t selectedWidth, int16_t selectedHeight)
{
  if (currentWidth <= 0 || currentHeight <= 0 || selectedWidth <= 0 || selectedHeight <= 0) return;
  if (!m_fontChanged && currentWidth == m_currentWidth && currentHeight == m_currentHeight &&
      selectedWidth == m_selectedWidth && selectedHeight == m_selectedHeight) {
    return;
  }
  m_currentWidth = currentWidth;
  m_currentHeight = currentHeight;
  m_selectedWidth = selectedWidth;
  m_selectedHeight = selectedHeight;
  m_iconFlag = 1;
  m_fontChanged = 0;
  if (m_drawn && m_parentDialog != nullptr && m_hWnd != nullptr) {
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
  }
}

// MAKEFONT
// A font of h pixels character height; the description already holding -h means the font is there.
void ACRTPANE::MAKEFONT(int16_t height)
{
  m_requestedHeight = height;
  if (static_cast<int32_t>(m_fontDescription.lfHeight) + height == 0) return;
  m_fontDescription.lfHeight = static_cast<int16_t>(-height);
  delete m_font;
  m_font = nullptr;
  try {
    m_font = new CFont;
  } catch (CMemoryException* e) {
    // Without a font the text is drawn in the context's current font.
    e->Delete();
  }
  if (m_font != nullptr && !m_font->CreateFontIndirect(&m_fontDescription)) {
    delete m_font;
    m_font = nullptr;
  }
  m_fontChanged = 1;
}

// SETTEXT
void ACRTPANE::SETTEXT(int16_t number)
{
  m_text[0] = '\0';
  if (number != 0) DOLOADSTRING(number, m_text, sizeof m_text);
}

// SETFACENAME
void ACRTPANE::SETFACENAME(const char* name)
{
  memset(m_fontDescription.lfFaceName, 0, sizeof m_fontDescription.lfFaceName);
  if (name != nullptr) {
    const size_t length = strnlen(name, sizeof m_fontDescription.lfFaceName - 1);
    memcpy(m_fontDescription.lfFaceName, name, length);
  }
  m_fontDescription.lfHeight = 0;
}

// The owner-draw hook, for every draw action: the monitor over the whole button, the icon 24 pixels in from
// the corner scaled by current / selected resolution, and the text at a fifth of the width and half the
// height.
void ACRTPANE::DrawItem(LPDRAWITEMSTRUCT item)
{
  if (item == nullptr) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CDC memory;
  if (dc == nullptr || !memory.CreateCompatibleDC(dc)) return;
  CBitmap* previous = memory.SelectObject(&m_picture);
  if (previous == nullptr) return;   // the memory context is released with `memory`

  const RECT& r = item->rcItem;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  BITMAP picture{};
  m_picture.GetObject(sizeof picture, &picture);
  dc->StretchBlt(r.left, r.top, width, height, &memory, 0, 0, picture.bmWidth, picture.bmHeight, SRCCOPY);

  if (m_iconFlag) {
    if (memory.SelectObject(&m_icon) != nullptr && m_selectedWidth != 0 && m_selectedHeight != 0) {
      BITMAP icon{};
      m_icon.GetObject(sizeof icon, &icon);
      dc->StretchBlt(r.left + kPaneIconOffset, r.top + kPaneIconOffset,
                     MulDiv(icon.bmWidth, m_currentWidth, m_selectedWidth),
                     MulDiv(icon.bmHeight, m_currentHeight, m_selectedHeight), &memory, 0, 0, icon.bmWidth,
                     icon.bmHeight, SRCCOPY);
    }
    if (m_text[0] != '\0') {
      CFont* oldFont = m_font != nullptr ? dc->SelectObject(m_font) : nullptr;
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(RGB(0, 0, 0));
      dc->TextOut(width / 5, height / 2, m_text);
      if (oldFont != nullptr) dc->SelectObject(oldFont);
    }
  }
  m_drawn = 1;
  memory.SelectObject(previous);
}
