// Strings of KERNEL and USER: lstrlen and friends, AnsiUpper and AnsiLower, wsprintf.
//
// The character set is Windows ANSI (code page 1252): the accented letters of its upper half change case too.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "win16/kernel.h"

namespace {

unsigned char UpperAnsi(unsigned char c)
{
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7)   // a-grave .. thorn, but not the division sign
    return static_cast<unsigned char>(c - 0x20);
  switch (c) {
  case 0x9A: return 0x8A;   // s caron
  case 0x9C: return 0x8C;   // oe
  case 0x9E: return 0x8E;   // z caron
  case 0xFF: return 0x9F;   // y diaeresis
  default: return c;
  }
}

unsigned char LowerAnsi(unsigned char c)
{
  if (c >= 'A' && c <= 'Z')
    return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)   // A-grave .. Thorn, but not the multiplication sign
    return static_cast<unsigned char>(c + 0x20);
  switch (c) {
  case 0x8A: return 0x9A;
  case 0x8C: return 0x9C;
  case 0x8E: return 0x9E;
  case 0x9F: return 0xFF;
  default: return c;
  }
}

// A single character passed in place of a string: the high word of the "pointer" is 0.
bool IsCharacterArgument(LPSTR string) { return (reinterpret_cast<uintptr_t>(string) >> 16) == 0; }

template <class Convert>
LPSTR ConvertCase(LPSTR string, Convert convert)
{
  if (IsCharacterArgument(string)) {
    auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(string) & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(convert(c)));
  }
  for (char* p = string; *p; ++p)
    *p = static_cast<char>(convert(static_cast<unsigned char>(*p)));
  return string;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// The output of wsprintf: at most `capacity` - 1 characters, always terminated.
class Output {
public:
  Output(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
  void put(char c)
  {
    if (m_length + 1 < m_capacity)
      m_buffer[m_length++] = c;
  }
  void put(const char* text, size_t length)
  {
    for (size_t i = 0; i < length; ++i)
      put(text[i]);
  }
  void pad(char c, size_t count)
  {
    for (size_t i = 0; i < count; ++i)
      put(c);
  }
  int finish()
  {
    if (m_capacity > 0)
      m_buffer[m_length] = '\0';
    return static_cast<int>(m_length);
  }

private:
  char* m_buffer;
  size_t m_capacity;
  size_t m_length = 0;
};

constexpr size_t kWsprintfLimit = 1024;

}  // namespace

extern "C" {

// lstrlen (KERNEL): a null string has length 0.
int lstrlen(LPCSTR string) { return string ? static_cast<int>(std::strlen(string)) : 0; }

// lstrcpy (KERNEL): null when either argument is null.
LPSTR lstrcpy(LPSTR destination, LPCSTR source)
{
  if (!destination || !source)
    return nullptr;
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

// lstrcat (KERNEL)
LPSTR lstrcat(LPSTR destination, LPCSTR source)
{
  if (!destination || !source)
    return nullptr;
  std::memmove(destination + std::strlen(destination), source, std::strlen(source) + 1);
  return destination;
}

// lstrcmp (USER): byte order; a null string sorts before every other.
int lstrcmp(LPCSTR a, LPCSTR b)
{
  if (!a || !b)
    return Sign((a != nullptr) - (b != nullptr));
  return Sign(std::strcmp(a, b));
}

// lstrcmpi (USER): as lstrcmp on the letters folded to upper case.
int lstrcmpi(LPCSTR a, LPCSTR b)
{
  if (!a || !b)
    return Sign((a != nullptr) - (b != nullptr));
  for (;; ++a, ++b) {
    int ca = UpperAnsi(static_cast<unsigned char>(*a));
    int cb = UpperAnsi(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0)
      return Sign(ca - cb);
  }
}

// AnsiUpper (USER): a string in place, or one character given in the low byte of the argument.
LPSTR AnsiUpper(LPSTR string) { return ConvertCase(string, UpperAnsi); }

// AnsiLower (USER)
LPSTR AnsiLower(LPSTR string) { return ConvertCase(string, LowerAnsi); }

// wvsprintf (USER)
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args)
{
  if (!buffer)
    return 0;
  Output out(buffer, kWsprintfLimit);
  if (!format)
    return out.finish();
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out.put(*p);
      continue;
    }
    ++p;
    bool left = false;
    bool zero = false;
    bool prefix = false;
    for (;; ++p) {
      if (*p == '-')
        left = true;
      else if (*p == '0')
        zero = true;
      else if (*p == '#')
        prefix = true;
      else
        break;
    }
    size_t width = 0;
    while (*p >= '0' && *p <= '9')
      width = std::min<size_t>(width * 10 + static_cast<size_t>(*p++ - '0'), kWsprintfLimit);
    bool hasPrecision = false;
    size_t precision = 0;
    if (*p == '.') {
      hasPrecision = true;
      ++p;
      while (*p >= '0' && *p <= '9')
        precision = std::min<size_t>(precision * 10 + static_cast<size_t>(*p++ - '0'), kWsprintfLimit);
    }
    bool isLong = false;
    if (*p == 'l' || *p == 'L') {
      isLong = true;
      ++p;
    }
    if (*p == '\0')
      break;

    std::string body;     // digits or text, without sign or prefix
    std::string lead;     // sign or "0x"
    bool numeric = true;
    switch (*p) {
    case 'd':
    case 'i': {
      // A plain %d takes a 16-bit int; %ld a 32-bit LONG.
      int32_t value = va_arg(args, int);
      if (!isLong)
        value = static_cast<int16_t>(value);
      int64_t magnitude = value;
      if (magnitude < 0) {
        lead = "-";
        magnitude = -magnitude;
      }
      body = std::to_string(magnitude);
      break;
    }
    case 'u':
    case 'x':
    case 'X': {
      uint32_t value = va_arg(args, unsigned int);
      if (!isLong)
        value &= 0xFFFF;
      if (*p == 'u') {
        body = std::to_string(value);
      } else {
        const char* digits = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        do {
          body.insert(body.begin(), digits[value & 0xF]);
          value >>= 4;
        } while (value);
        if (prefix)
          lead = *p == 'x' ? "0x" : "0X";
      }
      break;
    }
    case 'c':
      numeric = false;
      body.assign(1, static_cast<char>(va_arg(args, int)));
      break;
    case 's': {
      numeric = false;
      const char* text = va_arg(args, const char*);
      if (!text)
        text = "(null)";
      size_t length = hasPrecision ? strnlen(text, precision) : std::strlen(text);
      body.assign(text, std::min(length, kWsprintfLimit));
      break;
    }
    default:   // "%%" and unknown types print the character itself
      out.put(*p);
      continue;
    }
    if (numeric && hasPrecision && body.size() < precision)
      body.insert(0, precision - body.size(), '0');
    size_t length = lead.size() + body.size();
    size_t fill = width > length ? width - length : 0;
    if (left) {
      out.put(lead.data(), lead.size());
      out.put(body.data(), body.size());
      out.pad(' ', fill);
    } else if (zero && numeric) {
      out.put(lead.data(), lead.size());
      out.pad('0', fill);
      out.put(body.data(), body.size());
    } else {
      out.pad(' ', fill);
      out.put(lead.data(), lead.size());
      out.put(body.data(), body.size());
    }
  }
  return out.finish();
}

// wsprintf (USER)
int wsprintf(LPSTR buffer, LPCSTR format, ...)
{
  va_list args;
  va_start(args, format);
  int length = wvsprintf(buffer, format, args);
  va_end(args);
  return length;
}

}  // extern "C"
