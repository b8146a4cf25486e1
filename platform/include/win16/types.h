// The Win16 types on a 64-bit host.
//
// Widths follow Windows 3.1: int-sized API values are 16-bit, WPARAM is 16-bit, LPARAM is wide enough for a
// host pointer and carries 32-bit values sign-extended. Handles are small numbers in platform tables, given
// distinct pointer types so that one kind of handle cannot be passed for another.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint16_t;
using BOOL = int16_t;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPBYTE = uint8_t*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#ifndef NULL
#define NULL nullptr
#endif

// Far and pascal have no meaning on the host; they are kept so that declarations read as in Win16.
#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define EXPORT

// A handle type: a distinct pointer type whose value is a small table index (0 is the null handle).
#define NVX_HANDLE(name) \
  struct name##__;       \
  using name = name##__*

NVX_HANDLE(HANDLE_);
using HANDLE = HANDLE_;
NVX_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
NVX_HANDLE(HGLOBAL);
using HLOCAL = HGLOBAL;
NVX_HANDLE(HRSRC);
NVX_HANDLE(HWND);
NVX_HANDLE(HMENU);
NVX_HANDLE(HACCEL);
NVX_HANDLE(HICON);
NVX_HANDLE(HCURSOR);
NVX_HANDLE(HDC);
NVX_HANDLE(HGDIOBJ);
NVX_HANDLE(HBRUSH);
NVX_HANDLE(HPEN);
NVX_HANDLE(HFONT);
NVX_HANDLE(HBITMAP);
NVX_HANDLE(HPALETTE);
NVX_HANDLE(HRGN);
NVX_HANDLE(HTASK);

using HFILE = int16_t;
inline constexpr HFILE HFILE_ERROR = -1;

using FARPROC = void (*)();

// Word and byte helpers of the Win16 API.
constexpr WORD LOWORD(intptr_t l) { return static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF); }
constexpr WORD HIWORD(intptr_t l) { return static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
// A 32-bit value from two words, sign-extended into an LPARAM as every 32-bit value travels.
constexpr LPARAM MAKELPARAM(WORD low, WORD high)
{
  return static_cast<LPARAM>(static_cast<int32_t>(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16)));
}
constexpr LONG MAKELONG(WORD low, WORD high) { return static_cast<LONG>(MAKELPARAM(low, high)); }

// Resource identifiers: an integer id travels in the pointer of a name.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

struct RECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
using LPRECT = RECT*;

struct POINT {
  int16_t x;
  int16_t y;
};

struct SIZE {
  int16_t cx;
  int16_t cy;
};
