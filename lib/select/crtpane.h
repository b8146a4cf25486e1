// ACRTPANE: one preview pane of the mode list dialog. It takes over an owner-drawn button of the dialog
// and paints on it a small monitor with an icon and a line of text, scaled to show how large icons and
// icon titles look in a mode. The left pane shows the mode Windows runs in now (its icon always 32 x 32),
// the right pane the mode the user has picked.
#pragma once

#include <cstdint>

#include <afxwin.h>

inline constexpr int kPaneTextSize = 256;     // 255 characters and the terminator
inline constexpr int kPaneIconOffset = 24;    // the icon's top-left corner from the pane's, in pixels

class ACRTPANE : public CButton {
public:
  // iconFlag 1: the pane draws its icon and text from the start (left pane); 0: only once resolutions are
  // given (right pane).
  ACRTPANE(const char* pictureName, const char* iconName, int16_t iconFlag);
  ~ACRTPANE() override;

  // Loads the bitmaps and takes over the dialog's control with that id; 1 on success, else 0.
  int16_t ATTACH(UINT controlId, CWnd* dialog);
  // Loads the picture and then the icon bitmap from the library's resources; 1 when both loaded.
  int16_t LOADBITMAPS();
  // Current and selected resolution; values of 0 or below change nothing. Repaints at once when changed.
  void SETRESOLUTIONS(int16_t currentWidth, int16_t currentHeight, int16_t selectedWidth, int16_t selectedHeight);
  // Makes the pane's font with a character height of `height` pixels, unless it already has that height.
  void MAKEFONT(int16_t height);
  // The pane's text: string-table text `number`, or empty for 0.
  void SETTEXT(int16_t number);
  // The face name of the pane's font; the next MAKEFONT with a non-zero height makes a new font.
  void SETFACENAME(const char* name);

  // The owner-draw hook: the picture stretched over the button, then the icon and the text when the icon
  // flag is set.
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // ---- Fields, in their declaration order ----------------------------------------------------------------

  const char* m_pictureName = nullptr;   // bitmap resource of the monitor ("crt")
  const char* m_iconName = nullptr;      // bitmap resource of the icon ("iconbmp")
  UINT m_controlId = 0;                  // the button taken over
  int16_t m_currentWidth = 1;
  int16_t m_selectedWidth = 1;
  int16_t m_currentHeight = 1;
  int16_t m_selectedHeight = 1;
  int16_t m_drawn = 0;                   // 1 once the pane has been painted
  int16_t m_iconFlag = 0;                // 1: the icon and the text are drawn over the picture
  int16_t m_fontChanged = 0;             // 1 after a new font, until resolutions are stored
  CWnd* m_parentDialog = nullptr;        // the dialog whose button the pane took over
  CFont* m_font = nullptr;               // the pane's font, owned; null until made
  char m_text[kPaneTextSize] = {};
  LOGFONT m_fontDescription{};           // face name and height as set, every other field zero
  int16_t m_requestedHeight = 0;         // the last height MAKEFONT was given
  CBitmap m_picture;
  CBitmap m_icon;
};
