// The GDI subset: device contexts, colours, brushes, pens, fonts, bitmaps, text, and the few drawing helpers
// that Windows keeps in USER (FillRect, FrameRect, InvertRect, DrawFocusRect, DrawText, TabbedTextOut,
// DrawIcon) and the one of KERNEL (MulDiv).
//
// Every function works on the current session's screen (see plat/session.h). Coordinates are 16-bit, as
// in Win16; a device context maps them onto the screen or onto the bitmap selected into a memory context.
#pragma once

#include <type_traits>

#include "win16/types.h"

// ---- Colours ----------------------------------------------------------------------------------------------

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- Structures -------------------------------------------------------------------------------------------

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
  int16_t lfHeight;        // < 0: character height in pixels; > 0: cell height; 0: the default size
  int16_t lfWidth;         // average character width; 0 = matched to the height
  int16_t lfEscapement;
  int16_t lfOrientation;
  int16_t lfWeight;        // FW_NORMAL (400), FW_BOLD (700); 0 = FW_NORMAL
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
using LPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
  int16_t tmHeight;           // cell height: ascent + descent
  int16_t tmAscent;
  int16_t tmDescent;
  int16_t tmInternalLeading;  // cell height less the character (em) height
  int16_t tmExternalLeading;
  int16_t tmAveCharWidth;
  int16_t tmMaxCharWidth;
  int16_t tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;      // TMPF_FIXED_PITCH set means a VARIABLE pitch font, as in Windows
  BYTE tmCharSet;
  int16_t tmOverhang;
  int16_t tmDigitizedAspectX;
  int16_t tmDigitizedAspectY;
};
using LPTEXTMETRIC = TEXTMETRIC*;

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  int16_t lbHatch;
};

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;   // x is the width; y is unused
  COLORREF lopnColor;
};

// A device-dependent bitmap as GetObject describes it.
struct BITMAP {
  int16_t bmType;        // 0
  int16_t bmWidth;
  int16_t bmHeight;
  int16_t bmWidthBytes;  // bytes per scan line, an even number
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void* bmBits;          // always null: the bits are kept by the platform
};
using LPBITMAP = BITMAP*;

// The header of a device-independent bitmap: what a BITMAP resource starts with (no file header), and
// each image of an ICON resource (whose height counts the XOR image and the AND mask together).
#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;          // > 0: bottom-up rows; < 0: top-down
  WORD biPlanes;
  WORD biBitCount;        // 1, 4, 8 or 24
  DWORD biCompression;    // BI_RGB
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;        // 0 = the full table of 2^biBitCount entries
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAPFILEHEADER {
  WORD bfType;            // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;

// ---- Constants --------------------------------------------------------------------------------------------

// GetStockObject
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;

// SetBkMode
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations of BitBlt, StretchBlt and PatBlt (ternary: pattern, source, destination).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations of pens (SetROP2).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Pen styles
inline constexpr UINT PS_SOLID = 0;
inline constexpr UINT PS_DASH = 1;
inline constexpr UINT PS_DOT = 2;
inline constexpr UINT PS_DASHDOT = 3;
inline constexpr UINT PS_DASHDOTDOT = 4;
inline constexpr UINT PS_NULL = 5;
inline constexpr UINT PS_INSIDEFRAME = 6;

// Brush styles
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;

// Font weights, character sets, pitch and family
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// Text alignment (SetTextAlign)
inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// DrawText formats
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_TABSTOP = 0x0080;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_EXTERNALLEADING = 0x0200;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_INTERNAL = 0x1000;

// GetDeviceCaps
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMBRUSHES = 16;
inline constexpr int NUMPENS = 18;
inline constexpr int NUMMARKERS = 20;
inline constexpr int NUMFONTS = 22;
inline constexpr int NUMCOLORS = 24;
inline constexpr int PDEVICESIZE = 26;
inline constexpr int CURVECAPS = 28;
inline constexpr int LINECAPS = 30;
inline constexpr int POLYGONALCAPS = 32;
inline constexpr int TEXTCAPS = 34;
inline constexpr int CLIPCAPS = 36;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int DT_RASDISPLAY = 1;   // TECHNOLOGY of the screen
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;

// GetObject and region results
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

extern "C" {

// ---- Device contexts --------------------------------------------------------------------------------------
// Window and desktop contexts come from USER (GetDC, BeginPaint); GDI makes memory contexts.

HDC CreateCompatibleDC(HDC dc);     // a memory context holding a 1 x 1 monochrome bitmap; dc may be null
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);                 // the new depth of the saved-state stack, 0 on failure
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the top of the stack
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the previous object of that kind, null on failure
BOOL DeleteObject(HGDIOBJ object);             // FALSE while the object is selected into a context
HGDIOBJ GetStockObject(int index);
int GetObject(HGDIOBJ object, int size, void* buffer);  // bytes copied; BITMAP, LOGBRUSH, LOGPEN, LOGFONT

// ---- Colours and modes ------------------------------------------------------------------------------------

COLORREF GetNearestColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);    // the previous colour
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);  // the previous colour
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);                // the previous mode, 0 on failure
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);                  // the previous mode
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT flags);          // the previous flags
UINT GetTextAlign(HDC dc);

// ---- Brushes, pens, bitmaps -------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);   // BS_SOLID and BS_NULL
HBRUSH CreatePatternBrush(HBITMAP bitmap);           // the top-left 8 x 8 pixels of the bitmap
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A BITMAP resource of the module (1-, 4- and 8-bit device-independent bitmaps); the bitmap has the screen's
// format, a 1-bit black-and-white one is monochrome.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// ---- Drawing ----------------------------------------------------------------------------------------------

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);   // the colour set, or (COLORREF)-1 when clipped
COLORREF GetPixel(HDC dc, int x, int y);                   // (COLORREF)-1 outside the surface or clip
DWORD MoveTo(HDC dc, int x, int y);                        // the previous position: x | y << 16
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);                         // the end point itself is not drawn
DWORD GetCurrentPosition(HDC dc);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);

// USER's rectangle helpers (kept with the rest of the drawing code).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);
void DrawFocusRect(HDC dc, const RECT* rect);             // a dotted frame drawn with XOR: twice removes it
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Clipping ---------------------------------------------------------------------------------------------

int GetClipBox(HDC dc, RECT* rect);                         // logical coordinates; the region type
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
BOOL PtVisible(HDC dc, int x, int y);

// ---- Fonts and text ---------------------------------------------------------------------------------------
// Text is Windows ANSI (code page 1252). Fonts are scalable faces chosen through a substitution table
// (Arial, Helv, MS Sans Serif, System and every unknown face: a sans-serif face; Courier and Courier New: a
// monospaced face), drawn without anti-aliasing.

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                 BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirect(const LOGFONT* font);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR faceName);
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);          // width | height << 16
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// Tab stops in pixels; no stops: every 8 average character widths; one stop: that distance repeated.
LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const int16_t* tabStops,
                   int tabOrigin);                             // width | height << 16 of the text drawn
DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabCount, const int16_t* tabStops);
// DrawText (USER): the height of the text drawn; with DT_CALCRECT it only measures and adjusts rect.
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

// ---- Arithmetic (KERNEL) ----------------------------------------------------------------------------------

// number * numerator / denominator, multiplied in 32 bits and rounded to the nearest integer (halves away
// from zero); -32768 when the denominator is 0 or the result does not fit in 16 bits.
int MulDiv(int number, int numerator, int denominator);

}  // extern "C"

// Every kind of GDI handle passes where an HGDIOBJ is asked for, as it does in Windows.
template <class H>
concept NvxGdiHandle = std::is_same_v<H, HBRUSH> || std::is_same_v<H, HPEN> || std::is_same_v<H, HFONT> ||
                       std::is_same_v<H, HBITMAP> || std::is_same_v<H, HPALETTE> || std::is_same_v<H, HRGN>;

template <NvxGdiHandle H>
inline HGDIOBJ SelectObject(HDC dc, H object)
{
  return SelectObject(dc, reinterpret_cast<HGDIOBJ>(object));
}
template <NvxGdiHandle H>
inline BOOL DeleteObject(H object)
{
  return DeleteObject(reinterpret_cast<HGDIOBJ>(object));
}
template <NvxGdiHandle H>
inline int GetObject(H object, int size, void* buffer)
{
  return GetObject(reinterpret_cast<HGDIOBJ>(object), size, buffer);
}
