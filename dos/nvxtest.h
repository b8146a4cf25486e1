// nvxtest, the DOS preview program: sets the candidate refresh rate and video mode through the video BIOS,
// shows the sample text, waits up to 12 seconds for a key and reports through two files.
//
// Command line (argument 0 is the program): 1 the done marker, 2 the text file, 3 the rate index (CX of the
// refresh-rate call, negative for none), 4 the class (BH of the refresh-rate call), 5 to 8 AH, AL, BL, BH of
// the mode-setting call, 9 the text attribute. Numbers are hexadecimal.
//
// The order of work is the protocol with the library: the text file is read and deleted before any video
// call, the text mode is restored before any file is written at the end, and the empty done marker is the
// very last thing written.
//
// This header builds both for 16-bit real mode (freestanding, no library) and for the host.
#pragma once

#include <stdint.h>

#include "machine.h"

namespace nvx::dos {

// Exit codes, and the first thing of the report.
inline constexpr uint16_t ERR_ARGUMENTS = 1001;   // arguments 1 to 4 missing, or the text file did not open
inline constexpr uint16_t ERR_CLASS = 1004;       // argument 4 outside 0 to 10
inline constexpr uint16_t ERR_RATE = 1005;        // argument 3 above 10
inline constexpr uint16_t ERR_MODE = 1006;        // the mode did not take
inline constexpr uint16_t ERR_REFRESH = 1007;     // the BIOS refused the refresh-rate call

inline constexpr uint16_t TAIL_CHARS = 127;       // DOS passes at most 127 characters of command tail
inline constexpr uint16_t MAX_ARGUMENTS = 9;      // arguments beyond 9 are ignored
inline constexpr uint16_t TEXT_CHARS = 4095;      // the text buffer holds 4095 characters and a 0
inline constexpr uint16_t LEFT_MARGIN = 8;
inline constexpr uint16_t START_ROW = 5;
inline constexpr uint8_t DEFAULT_ATTRIBUTE = 0x0F;
inline constexpr uint32_t WAIT_SECONDS = 12;

// The command tail split into arguments. argv[0] stands for the program and is never set.
struct CommandTail {
  char text[TAIL_CHARS + 1];
  const char* argv[MAX_ARGUMENTS + 1];
  uint16_t argc;   // arguments after argument 0
};

// Copies the command tail (at most 127 characters, ending at a carriage return or a 0) and splits it at
// blanks and tabs.
inline void SPLITTAIL(CommandTail& args, const char* tail, uint16_t length) {
  uint16_t n = 0;
  while (n < length && n < TAIL_CHARS && tail[n] != '\r' && tail[n] != '\0') {
    args.text[n] = tail[n];
    ++n;
  }
  args.text[n] = '\0';
  for (auto& arg : args.argv) arg = nullptr;
  args.argc = 0;

  char* p = args.text;
  for (;;) {
    while (*p == ' ' || *p == '\t') *p++ = '\0';
    if (*p == '\0' || args.argc == MAX_ARGUMENTS) break;
    args.argv[++args.argc] = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
}

// HEXVALUE: a hexadecimal argument as a 16-bit number. An absent argument, or one whose first character
// is 0 or 1 as a signed byte (so also any character of 80h and above), is 0. An optional "-" negates;
// digits are read up to the first other character into 32 bits; the result is their low 16 bits.
inline int16_t HEXVALUE(const char* arg) {
  if (arg == nullptr || static_cast<signed char>(arg[0]) <= 1) return 0;
  bool negative = false;
  if (*arg == '-') {
    negative = true;
    ++arg;
  }
  uint32_t value = 0;
  for (;; ++arg) {
    char c = *arg;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    value = (value << 4) | digit;
  }
  uint16_t low = static_cast<uint16_t>(value);
  if (negative) low = static_cast<uint16_t>(0u - low);
  return static_cast<int16_t>(low);
}

// The DOS date and time as seconds since 1 January 1980, so that a wait runs on across midnight and the
// end of a month or year.
inline uint32_t DOSSECONDS(const DosDate& date, const DosTime& time) {
  static constexpr uint16_t daysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  uint16_t years = date.year >= 1980 ? static_cast<uint16_t>(date.year - 1980) : 0;
  // Leap days in the years before this one; 2100 is not a leap year.
  uint32_t days = uint32_t{years} * 365u + (years + 3u) / 4u;
  if (date.year > 2100) --days;
  bool leap = years % 4 == 0 && date.year != 2100;
  uint8_t month = date.month >= 1 && date.month <= 12 ? date.month : 1;
  days += daysBeforeMonth[month - 1];
  if (leap && month > 2) ++days;
  days += date.day >= 1 ? date.day - 1u : 0u;
  return days * 86400u + uint32_t{time.hour} * 3600u + uint32_t{time.minute} * 60u + time.second;
}

// Writes a 16-bit number in decimal; returns the number of characters (at most 5).
inline uint16_t DECIMAL(uint16_t value, char* out) {
  char digits[5];
  uint16_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10u);
    value = static_cast<uint16_t>(value / 10u);
  } while (value != 0);
  for (uint16_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

template <Machine M>
class NVXTEST {
 public:
  explicit NVXTEST(M& machine) : m_machine(machine) {}

  // The main sequence up to and including FINISH; returns the exit code, which the caller hands to DOS.
  uint16_t RUN(const char* tail, uint16_t length) {
    SPLITTAIL(m_args, tail, length);
    if (m_args.argc < 4) return FINISH(ERR_ARGUMENTS);   // no file names known yet: nothing is written
    m_doneMarker = m_args.argv[1];
    m_textFile = m_args.argv[2];
    if (!READTEXT()) return FINISH(ERR_ARGUMENTS);

    int16_t rate = HEXVALUE(m_args.argv[3]);
    if (rate >= 0 && rate > 10) return FINISH(ERR_RATE);
    // The class is checked also when no refresh-rate call will be made.
    int16_t rateClass = HEXVALUE(m_args.argv[4]);
    if (rateClass < 0 || rateClass > 10) return FINISH(ERR_CLASS);

    if (rate >= 0) {
      // The maker's refresh-rate extension answers AL = 12h when it took the rate.
      m_regs.ax = 0x1200;
      m_regs.bx = static_cast<uint16_t>((rateClass << 8) | 0xF1);
      m_regs.cx = static_cast<uint16_t>(rate);
      m_machine.int10(m_regs);
      if (m_regs.al() != 0x12) return FINISH(ERR_REFRESH);
    }

    uint8_t mode[4] = {0, 0, 0, 0};   // AH, AL, BL, BH of the mode-setting call
    for (uint16_t i = 0; i < 4; ++i) {
      if (m_args.argc >= 5 + i) mode[i] = static_cast<uint8_t>(HEXVALUE(m_args.argv[5 + i]));
    }
    if (m_args.argc >= 9) m_attribute = static_cast<uint8_t>(HEXVALUE(m_args.argv[9]));

    m_regs.ax = static_cast<uint16_t>((mode[0] << 8) | mode[1]);
    m_regs.bx = static_cast<uint16_t>((mode[3] << 8) | mode[2]);
    if (rate >= 0) m_regs.cx = static_cast<uint16_t>(rate);
    m_machine.int10(m_regs);
    if (mode[0] == 0x00) {
      // A standard mode: read it back (AH = 0Fh) and compare all 8 bits of AL.
      m_regs.setAh(0x0F);
      m_machine.int10(m_regs);
      if (m_regs.al() != mode[1]) return FINISH(ERR_MODE);
    } else if (m_regs.ah() != 0x00) {
      // Any other call (VESA 4Fh and the like) returns AH = 00h on success.
      return FINISH(ERR_MODE);
    }

    // Border (or background) colour blue.
    m_regs.setAh(0x0B);
    m_regs.bx = 0x0001;
    m_regs.cx = 0x0001;
    m_machine.int10(m_regs);

    m_column = LEFT_MARGIN;
    m_row = START_ROW;
    SETCURSOR();
    SHOWTEXT(m_text);
    WAITKEY(WAIT_SECONDS);
    return FINISH(0);
  }

 private:
  // Reads the text file in text mode (carriage return and line feed read as one line end) until 4095
  // characters are stored or a Ctrl+Z, a 0 byte or the end of the file comes; then deletes it.
  bool READTEXT() {
    int16_t file = m_machine.dosOpen(m_textFile);
    if (file < 0) return false;
    uint16_t stored = 0;
    while (stored < TEXT_CHARS) {
      int16_t c = NEXTBYTE(file);
      if (c == '\r' && PEEKBYTE(file) == '\n') c = NEXTBYTE(file);
      if (c < 0 || c == 0x1A || c == 0) break;   // ^Z ends the text as it ends a text-mode file
      m_text[stored++] = static_cast<char>(c);
    }
    m_text[stored] = '\0';
    m_machine.dosClose(file);
    m_machine.dosDelete(m_textFile);
    return true;
  }

  int16_t PEEKBYTE(int16_t file) {
    if (m_chunkPos == m_chunkLen) {
      int16_t got = m_machine.dosRead(file, m_chunk, sizeof m_chunk);
      m_chunkPos = 0;
      m_chunkLen = got > 0 ? static_cast<uint16_t>(got) : 0;
      if (m_chunkLen == 0) return -1;
    }
    return static_cast<uint8_t>(m_chunk[m_chunkPos]);
  }

  int16_t NEXTBYTE(int16_t file) {
    int16_t c = PEEKBYTE(file);
    if (c >= 0) ++m_chunkPos;
    return c;
  }

  void SETCURSOR() {
    m_regs.setAh(0x02);
    m_regs.setBh(0x00);
    m_regs.setDh(static_cast<uint8_t>(m_row));
    m_regs.setDl(static_cast<uint8_t>(m_column));
    m_machine.int10(m_regs);
  }

  // One character with the current attribute at the cursor (the BIOS call does not move the cursor),
  // then the cursor one column right. Long lines are not wrapped.
  void PUTCHAR(char c) {
    m_regs.ax = static_cast<uint16_t>(0x0900 | static_cast<uint8_t>(c));
    m_regs.bx = m_attribute;
    m_regs.cx = 0x0001;
    m_machine.int10(m_regs);
    ++m_column;
    SETCURSOR();
  }

  // SHOWTEXT: line feed goes to the left margin of the next row, carriage return to the left margin of
  // the current row; everything else is written.
  void SHOWTEXT(const char* text) {
    for (; *text != '\0'; ++text) {
      if (*text == '\n') {
        ++m_row;
        m_column = LEFT_MARGIN;
        SETCURSOR();
      } else if (*text == '\r') {
        m_column = LEFT_MARGIN;
        SETCURSOR();
      } else {
        PUTCHAR(*text);
      }
    }
  }

  uint32_t NOWSECONDS() {
    DosDate date;
    DosTime time;
    m_machine.dosGetDate(date);
    m_machine.dosGetTime(time);
    DosDate after;
    m_machine.dosGetDate(after);
    if (after.day != date.day || after.month != date.month || after.year != date.year) {
      // Midnight passed between the two calls: take the time again for the new date.
      m_machine.dosGetTime(time);
      date = after;
    }
    return DOSSECONDS(date, time);
  }

  // WAITKEY: keys typed before the wait are discarded; then a key ends the wait, or the time-out does.
  // One "@" is written each time a new second begins.
  int16_t WAITKEY(uint32_t seconds) {
    uint32_t start = NOWSECONDS();
    uint32_t last = start;
    while (m_machine.dosKeyWaiting()) m_machine.dosReadKey();
    for (;;) {
      if (m_machine.dosKeyWaiting()) return m_machine.dosReadKey();
      uint32_t now = NOWSECONDS();
      if (now - start >= seconds) return -1;
      if (now - last >= 1) {
        last = now;
        PUTCHAR('@');
      }
    }
  }

  // FINISH: back to the 80 x 25 colour text mode, the report when the code is an error and the text file
  // is known, the empty done marker when it is known. A file that cannot be created is skipped.
  uint16_t FINISH(uint16_t code) {
    m_regs.ax = 0x0003;
    m_machine.int10(m_regs);
    if (code != 0 && m_textFile != nullptr) {
      int16_t file = m_machine.dosCreate(m_textFile);
      if (file >= 0) {
        static constexpr char tail[] = ", error \r\n";
        char line[5 + sizeof tail];
        uint16_t n = DECIMAL(code, line);
        for (char c : tail) {
          if (c != '\0') line[n++] = c;
        }
        m_machine.dosWrite(file, line, n);
        m_machine.dosClose(file);
      }
    }
    if (m_doneMarker != nullptr) {
      int16_t file = m_machine.dosCreate(m_doneMarker);
      if (file >= 0) m_machine.dosClose(file);
    }
    return code;
  }

  M& m_machine;
  Regs m_regs{};
  CommandTail m_args{};
  const char* m_doneMarker = nullptr;
  const char* m_textFile = nullptr;
  char m_text[TEXT_CHARS + 1] = {};
  char m_chunk[128] = {};
  uint16_t m_chunkPos = 0;
  uint16_t m_chunkLen = 0;
  uint8_t m_attribute = DEFAULT_ATTRIBUTE;
  uint16_t m_column = 0;
  uint16_t m_row = 0;
};

// The whole program: the main sequence, then the exit with the code.
template <Machine M>
uint16_t NVXTESTMAIN(M& machine, const char* tail, uint16_t length) {
  NVXTEST<M> program(machine);
  uint16_t code = program.RUN(tail, length);
  machine.dosExit(static_cast<uint8_t>(code));   // DOS keeps the low 8 bits
  return code;
}

}  // namespace nvx::dos
