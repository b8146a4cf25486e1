// An emulated PC for the DOS programs on the host: a video BIOS with a text screen that can be read back, and
// DOS with files on a host directory standing for drive C: (with read-only marks and a free space that can
// run out), standard output that can be read back, a keyboard queue and a virtual clock.
//
// The clock advances only when the program looks at it (or at the keyboard), so a 12-second wait takes no
// real time and its course is the same on every run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"

namespace nvx::dos {

// A class of the maker's refresh-rate call (BH) that the BIOS knows, with rate indexes 0 to maxRate (CX).
struct RefreshClass {
  uint8_t rateClass = 0;
  uint16_t maxRate = 0;
};

struct BiosConfig {
  // Standard modes AH = 00h accepts (AL without bit 7).
  std::vector<uint8_t> modes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                             0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13};
  // VESA modes AX = 4F02h accepts (BX without bits 14 and 15).
  std::vector<uint16_t> vesaModes{0x100, 0x101, 0x103, 0x105, 0x107, 0x110, 0x111, 0x112,
                                  0x113, 0x114, 0x115, 0x116, 0x117, 0x118, 0x119, 0x11A, 0x11B};
  // The maker's refresh-rate call (AH = 12h, BL = F1h); empty: a BIOS without the extension, which leaves
  // AL as it was.
  std::vector<RefreshClass> refreshClasses;
  // AH = 0Fh reports bit 7 of AL ("screen not cleared") of the last mode set, as the IBM BIOS does.
  bool readBackKeepsNoClearBit = true;
};

// One thing the program did, in order. Keyboard and clock polls are not recorded.
struct MachineEvent {
  enum class Kind { Video, Open, Create, Write, Close, Delete, Rename, Exit };
  Kind kind = Kind::Video;
  Regs in{};          // Video: registers passed
  Regs out{};         // Video: registers returned
  std::string path;   // Open, Create, Delete, Rename: the DOS path (Rename: the old one)
  std::string data;   // Write: the bytes; Rename: the new path
  int32_t result = 0; // Open, Create: the handle or -1; Write: bytes written; Delete, Rename: 0 or the DOS
                      // error code; Exit: the return code
};

class EmuMachine {
 public:
  static constexpr int kScreenRows = 256;   // every row and column DH and DL can address
  static constexpr int kScreenColumns = 256;

  explicit EmuMachine(std::filesystem::path driveC, BiosConfig bios = {});
  ~EmuMachine();
  EmuMachine(const EmuMachine&) = delete;
  EmuMachine& operator=(const EmuMachine&) = delete;

  // The machine the DOS programs run on.
  void int10(Regs& regs);
  int16_t dosOpen(const char* path);
  int16_t dosCreate(const char* path);
  int16_t dosRead(int16_t handle, char* buffer, uint16_t count);
  int16_t dosWrite(int16_t handle, const char* data, uint16_t count);
  void dosClose(int16_t handle);
  uint16_t dosDelete(const char* path);
  uint16_t dosRename(const char* from, const char* to);
  int16_t dosAttributes(const char* path);
  bool dosDiskSpace(uint8_t drive, DosDiskSpace& space);
  uint16_t dosProgramPath(char* out, uint16_t size);
  bool dosKeyWaiting();
  uint8_t dosReadKey();
  void dosGetDate(DosDate& date);
  void dosGetTime(DosTime& time);
  void dosExit(uint8_t code);

  // The program's own path as DOS gives it after the environment; empty: none given.
  void setProgramPath(std::string path) { m_programPath = std::move(path); }
  // Drive C:'s free space in bytes: writes beyond it are cut short (the disk is full), removing or
  // truncating a file gives its bytes back. Unset: the drive never fills.
  void setFreeBytes(std::optional<uint64_t> bytes) { m_freeBytes = bytes; }
  std::optional<uint64_t> freeBytes() const { return m_freeBytes; }
  // The read-only attribute of a file on C:: such a file cannot be removed or created anew.
  void setReadOnly(std::string_view dosPath, bool readOnly);
  // What the program wrote to standard output (handle 1) and standard error (handle 2).
  const std::string& console() const { return m_console; }

  // The clock: the date and time at the start, and how far each look at the clock or the keyboard moves
  // it on.
  void setClock(DosDate date, DosTime time);
  void setPollStep(uint32_t milliseconds) { m_pollStepMs = milliseconds; }
  uint64_t elapsedMilliseconds() const { return m_nowMs; }

  // The keyboard: a key typed ahead is waiting from the start; pressKeyAt makes one arrive later.
  void typeAhead(uint8_t key) { pressKeyAt(0, key); }
  void pressKeyAt(uint64_t milliseconds, uint8_t key);
  size_t keysLeft() const { return m_keys.size(); }

  // What can be seen afterwards.
  const std::vector<MachineEvent>& events() const { return m_events; }
  std::vector<MachineEvent> videoCalls() const;
  uint8_t currentMode() const { return m_mode; }
  std::optional<uint16_t> vesaMode() const { return m_vesaMode; }
  uint8_t borderColour() const { return m_border; }
  struct RefreshSetting {
    uint8_t rateClass;
    uint16_t rate;
  };
  std::optional<RefreshSetting> refreshSetting() const { return m_refresh; }
  std::string screenRow(int row) const;   // the characters of a row, trailing blanks removed
  uint8_t attributeAt(int row, int column) const;
  std::optional<uint8_t> exitCode() const { return m_exitCode; }
  // The host file a DOS path names (whether or not it exists); empty when it is outside drive C:.
  std::optional<std::filesystem::path> hostPath(std::string_view dosPath) const;

 private:
  struct Cell {
    char ch = ' ';
    uint8_t attribute = 0x07;
  };
  struct Key {
    uint64_t arrivesMs;
    uint8_t key;
  };

  void setStandardMode(Regs& regs);
  void vesa(Regs& regs);
  void clearScreen();
  void tick() { m_nowMs += m_pollStepMs; }
  int handleIndex(int16_t handle) const;
  int16_t openHost(const char* path, bool create);
  bool isReadOnly(const std::filesystem::path& host) const { return m_readOnly.contains(host); }
  void giveBack(const std::filesystem::path& host);

  std::filesystem::path m_drive;
  BiosConfig m_bios;
  std::vector<MachineEvent> m_events;
  std::vector<Cell> m_screen = std::vector<Cell>(size_t{kScreenRows} * kScreenColumns);
  uint8_t m_mode = 0x03;
  bool m_noClear = false;
  std::optional<uint16_t> m_vesaMode;
  uint8_t m_border = 0;
  uint8_t m_cursorRow = 0;
  uint8_t m_cursorColumn = 0;
  std::optional<RefreshSetting> m_refresh;

  static constexpr int16_t kFirstHandle = 5;   // 0 to 4 are the standard devices
  static constexpr size_t kMaxFiles = 15;
  std::array<int, kMaxFiles> m_files{};        // host descriptors, -1 when free
  std::set<std::filesystem::path> m_readOnly;  // host files with the read-only attribute
  std::optional<uint64_t> m_freeBytes;
  std::string m_programPath = "C:\\NORVO\\NVXSAFE.EXE";
  std::string m_console;

  int64_t m_startMs = 0;                       // the clock's start, milliseconds since 1 January 1980
  uint64_t m_nowMs = 0;                        // milliseconds since the start
  uint32_t m_pollStepMs = 5;
  std::vector<Key> m_keys;
  std::optional<uint8_t> m_exitCode;
};

static_assert(SafeMachine<EmuMachine>);

}  // namespace nvx::dos
