/*
 * Carries out the emulated BIOS and DOS calls against in-memory state and a host directory,
 * logging video calls, opens, creates, writes, closes, deletions, renames and the exit to
 * m_events. int10 passes mode sets to setStandardMode and AH = 4Fh to vesa, which blank the
 * 256-by-256 cell screen that screenRow and attributeAt read unless told to keep it. File calls
 * resolve DOS paths through hostPath, map handles from 5 upward onto host descriptors in m_files,
 * and keep m_freeBytes in step with writes, truncation and deletion. The clock is m_startMs plus
 * m_nowMs, which tick advances.
 */
#include "host/emu_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace nvx::dos {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::sys_days kDosEpoch = std::chrono::year{1980} / 1 / 1;

// Case-blind comparison of equal-length names: win.com finds a host entry WIN.COM.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

EmuMachine::EmuMachine(fs::path driveC, BiosConfig bios) : m_drive(std::move(driveC)), m_bios(std::move(bios)) {
  // All slots start free; the zeros from m_files{} would otherwise pass handleIndex as open
  // descriptor 0 and be closed by the destructor.
  m_files.fill(-1);
}

EmuMachine::~EmuMachine() {
  for (int fd : m_files) {
    if (fd >= 0) ::close(fd);
  }
}

// ---- Video BIOS (INT 10h) ----

void EmuMachine::int10(Regs& regs) {
  MachineEvent event;
  event.kind = MachineEvent::Kind::Video;
  // in is taken before the switch and out after it, so an unhandled function shows identical
  // registers.
  event.in = regs;
  switch (regs.ah()) {
    case 0x00:   // set video mode AL; bit 7 keeps the screen
      setStandardMode(regs);
      break;
    case 0x02:   // cursor position DH, DL of page BH
      if (regs.bh() == 0) {
        m_cursorRow = regs.dh();
        m_cursorColumn = regs.dl();
      }
      break;
    case 0x09:   // character AL with attribute BL, CX times, at the cursor of page BH; the cursor stays
      if (regs.bh() == 0) {
        // Writing stops at the last column instead of wrapping: cursor column 250 with CX = 10
        // fills columns 250 to 255 only.
        for (unsigned i = 0; i < regs.cx && m_cursorColumn + i < kScreenColumns; ++i) {
          Cell& cell = m_screen[size_t{m_cursorRow} * kScreenColumns + m_cursorColumn + i];
          cell.ch = static_cast<char>(regs.al());
          cell.attribute = regs.bl();
        }
      }
      break;
    case 0x0B:   // BH = 00h: background or border colour BL
      if (regs.bh() == 0) m_border = static_cast<uint8_t>(regs.bl() & 0x1F);
      break;
    case 0x0F:   // current mode in AL, columns in AH, page in BH
      // AH is always 80 and AL is the standard mode even while a VESA mode is set; after setting
      // mode 83h AX reads 5083h, or 5003h when readBackKeepsNoClearBit is false.
      regs.ax = static_cast<uint16_t>((80 << 8) | m_mode |
                                      (m_noClear && m_bios.readBackKeepsNoClearBit ? 0x80 : 0x00));
      regs.setBh(0);
      break;
    case 0x12:   // BL = F1h: the maker's refresh-rate call, class BH, rate index CX
      if (regs.bl() == 0xF1) {
        for (const RefreshClass& known : m_bios.refreshClasses) {
          // The first listed class whose range holds CX wins; AL = 12h signals success, while an
          // unknown class or too high a rate leaves AL and the recorded setting unchanged.
          if (known.rateClass == regs.bh() && regs.cx <= known.maxRate) {
            regs.setAl(0x12);
            m_refresh = RefreshSetting{regs.bh(), regs.cx};
            break;
          }
        }
      }
      break;
    case 0x4F:   // VESA functions
      vesa(regs);
      break;
    default:
      break;
  }
  event.out = regs;
  m_events.push_back(std::move(event));
}

void EmuMachine::setStandardMode(Regs& regs) {
  // An unlisted mode changes nothing: mode, cursor and screen stay, and no register reports the
  // failure.
  uint8_t mode = static_cast<uint8_t>(regs.al() & 0x7F);
  if (std::find(m_bios.modes.begin(), m_bios.modes.end(), mode) == m_bios.modes.end()) return;
  m_mode = mode;
  m_noClear = (regs.al() & 0x80) != 0;
  m_vesaMode.reset();
  m_cursorRow = 0;
  m_cursorColumn = 0;
  if (!m_noClear) clearScreen();
}

void EmuMachine::vesa(Regs& regs) {
  switch (regs.al()) {
    case 0x02: {   // set mode BX; bit 15 keeps the screen, bit 14 asks for the linear frame buffer
      // Both flag bits are masked off before the lookup: BX = C101h sets mode 101h and, with bit
      // 15 set, keeps the screen.
      uint16_t mode = static_cast<uint16_t>(regs.bx & 0x3FFF);
      if (std::find(m_bios.vesaModes.begin(), m_bios.vesaModes.end(), mode) == m_bios.vesaModes.end()) {
        regs.ax = 0x014F;   // supported function, failed
        return;
      }
      m_vesaMode = mode;
      m_cursorRow = 0;
      m_cursorColumn = 0;
      if ((regs.bx & 0x8000) == 0) clearScreen();
      regs.ax = 0x004F;
      return;
    }
    case 0x03:   // current mode in BX
      regs.bx = m_vesaMode.value_or(m_mode);
      regs.ax = 0x004F;
      return;
    default:     // a function this BIOS does not have: AX comes back unchanged
      return;
  }
}

void EmuMachine::clearScreen() {
  std::fill(m_screen.begin(), m_screen.end(), Cell{});
}

std::vector<MachineEvent> EmuMachine::videoCalls() const {
  std::vector<MachineEvent> calls;
  std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(calls),
               [](const MachineEvent& e) { return e.kind == MachineEvent::Kind::Video; });
  return calls;
}

std::string EmuMachine::screenRow(int row) const {
  if (row < 0 || row >= kScreenRows) return {};
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    text += m_screen[static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column)].ch;
  }
  // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row comes
  // back empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

uint8_t EmuMachine::attributeAt(int row, int column) const {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return 0;
  return m_screen[static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column)].attribute;
}

// ---- DOS (INT 21h): files on drive C: ----

std::optional<fs::path> EmuMachine::hostPath(std::string_view dosPath) const {
  // A drive letter other than C gives no path; a path without one is taken as on C:.
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(dosPath[0])) != 'C') return std::nullopt;
    dosPath.remove_prefix(2);
  }
  // The current directory of C: is its root.
  fs::path path = m_drive;
  size_t start = 0;
  // The loop runs once past the last separator to take the final name; doubled, leading and
  // trailing separators give empty names, which are skipped.
  while (start <= dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dosPath.size();
    std::string_view name = dosPath.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // Names never lead out of the drive.
    if (name == "." || name == ".." || name.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path next = path / upper(name);
    std::error_code ec;
    // An entry matching case-blind replaces the upper-case name; a directory that cannot be listed
    // yields no entries through ec, so the upper-case name stands.
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ec)) {
      if (sameName(entry.path().filename().string(), name)) {
        next = entry.path();
        break;
      }
    }
    path = next;
  }
  return path;
}

int EmuMachine::handleIndex(int16_t handle) const {
  // Handles 5 to 19 map to slots 0 to 14; anything else, or a free slot, gives -1.
  int index = handle - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(kMaxFiles) || m_files[static_cast<size_t>(index)] < 0) return -1;
  return index;
}

int16_t EmuMachine::openHost(const char* path, bool create) {
  std::optional<fs::path> host = hostPath(path);
  auto slot = std::find(m_files.begin(), m_files.end(), -1);
  if (!host || slot == m_files.end()) return -1;
  std::error_code ec;
  if (fs::is_directory(*host, ec)) return -1;
  if (create && isReadOnly(*host)) return -1;   // access denied
  // The old size is credited before O_TRUNC empties the file; a name that does not exist yet adds
  // nothing.
  if (create) giveBack(*host);                  // the old contents are truncated away
  int fd = create ? ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                  : ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  *slot = fd;
  return static_cast<int16_t>(kFirstHandle + (slot - m_files.begin()));
}

int16_t EmuMachine::dosOpen(const char* path) {
  int16_t handle = openHost(path, false);
  m_events.push_back({MachineEvent::Kind::Open, {}, {}, path, {}, handle});
  return handle;
}

int16_t EmuMachine::dosCreate(const char* path) {
  int16_t handle = openHost(path, true);
  m_events.push_back({MachineEvent::Kind::Create, {}, {}, path, {}, handle});
  return handle;
}

int16_t EmuMachine::dosRead(int16_t handle, char* buffer, uint16_t count) {
  int index = handleIndex(handle);
  if (index < 0) return -1;
  ssize_t got = ::read(m_files[static_cast<size_t>(index)], buffer, count);
  return got < 0 ? int16_t{-1} : static_cast<int16_t>(got);
}

int16_t EmuMachine::dosWrite(int16_t handle, const char* data, uint16_t count) {
  // Standard output and error go to m_console whatever m_files holds, and use no disk space.
  if (handle == 1 || handle == 2) {
    m_console.append(data, count);
    m_events.push_back({MachineEvent::Kind::Write, {}, {}, {}, std::string(data, count), count});
    return static_cast<int16_t>(count);
  }
  int index = handleIndex(handle);
  // A full disk takes what fits and reports the shorter count.
  uint16_t fits = m_freeBytes ? static_cast<uint16_t>(std::min<uint64_t>(count, *m_freeBytes)) : count;
  ssize_t put = index < 0 ? -1 : ::write(m_files[static_cast<size_t>(index)], data, fits);
  if (put > 0 && m_freeBytes) *m_freeBytes -= static_cast<uint64_t>(put);
  int16_t result = put < 0 ? int16_t{-1} : static_cast<int16_t>(put);
  // The event keeps all count bytes asked for; result is the count actually written, or -1 for an
  // unopened handle or failed write.
  m_events.push_back({MachineEvent::Kind::Write, {}, {}, {}, std::string(data, count), result});
  return result;
}

void EmuMachine::dosClose(int16_t handle) {
  int index = handleIndex(handle);
  m_events.push_back({MachineEvent::Kind::Close, {}, {}, {}, {}, handle});
  if (index < 0) return;
  ::close(m_files[static_cast<size_t>(index)]);
  m_files[static_cast<size_t>(index)] = -1;
}

uint16_t EmuMachine::dosDelete(const char* path) {
  std::optional<fs::path> host = hostPath(path);
  uint16_t result = DOSERR_FILE_NOT_FOUND;
  std::error_code ec;
  // A path outside C: or under a missing directory is DOSERR_PATH_NOT_FOUND; a directory or
  // read-only file is DOSERR_ACCESS_DENIED, and a name that is neither file nor directory keeps
  // DOSERR_FILE_NOT_FOUND.
  if (!host || !fs::is_directory(host->parent_path(), ec)) {
    result = DOSERR_PATH_NOT_FOUND;
  } else if (fs::is_directory(*host, ec) || (fs::is_regular_file(*host, ec) && isReadOnly(*host))) {
    result = DOSERR_ACCESS_DENIED;
  } else if (fs::is_regular_file(*host, ec)) {
    giveBack(*host);
    result = ::unlink(host->c_str()) == 0 ? 0 : DOSERR_ACCESS_DENIED;
  }
  m_events.push_back({MachineEvent::Kind::Delete, {}, {}, path, {}, result});
  return result;
}

// Renaming never replaces: a new name that exists is refused, as DOS does.
uint16_t EmuMachine::dosRename(const char* from, const char* to) {
  std::optional<fs::path> oldHost = hostPath(from);
  std::optional<fs::path> newHost = hostPath(to);
  uint16_t result = 0;
  std::error_code ec;
  // Checks run in order: the paths and the new name's directory, then the old file, then whether
  // the new name is taken.
  if (!oldHost || !newHost || !fs::is_directory(newHost->parent_path(), ec)) {
    result = DOSERR_PATH_NOT_FOUND;
  } else if (!fs::is_regular_file(*oldHost, ec)) {
    result = DOSERR_FILE_NOT_FOUND;
  } else if (fs::exists(*newHost, ec)) {
    result = DOSERR_ACCESS_DENIED;
  } else {
    fs::rename(*oldHost, *newHost, ec);
    if (ec) {
      result = DOSERR_ACCESS_DENIED;
    } else if (m_readOnly.erase(*oldHost) != 0) {
      m_readOnly.insert(*newHost);
    }
  }
  m_events.push_back({MachineEvent::Kind::Rename, {}, {}, from, to, result});
  return result;
}

int16_t EmuMachine::dosAttributes(const char* path) {
  std::optional<fs::path> host = hostPath(path);
  std::error_code ec;
  if (!host) return -1;
  // Directories report only ATTR_DIRECTORY; a read-only file reports ATTR_ARCHIVE with
  // ATTR_READ_ONLY, any other file ATTR_ARCHIVE alone.
  if (fs::is_directory(*host, ec)) return ATTR_DIRECTORY;
  if (!fs::is_regular_file(*host, ec)) return -1;
  return static_cast<int16_t>(ATTR_ARCHIVE | (isReadOnly(*host) ? ATTR_READ_ONLY : 0));
}

// Drive C: in clusters of one 512-byte sector; one that never fills reports 32 MB free.
bool EmuMachine::dosDiskSpace(uint8_t drive, DosDiskSpace& space) {
  // DOS numbers drives from 1 = A: for this call, with 0 the default drive, so 0 and 3 both mean
  // C: here.
  if (drive != 0 && drive != 3) return false;
  space.sectorsPerCluster = 1;
  space.bytesPerSector = 512;
  // 1,000,000 free bytes report 1953 clusters; anything above 65535 sectors' worth is capped at
  // 65535.
  space.freeClusters = static_cast<uint16_t>(std::min<uint64_t>(m_freeBytes.value_or(65535u * 512u) / 512u, 65535u));
  space.totalClusters = 65535;
  return true;
}

uint16_t EmuMachine::dosProgramPath(char* out, uint16_t size) {
  if (size == 0) return 0;
  // The path is cut to size - 1 characters plus a terminator: size 8 gives C:\NORV and returns 7.
  size_t n = std::min<size_t>(m_programPath.size(), size - 1u);
  std::copy_n(m_programPath.begin(), n, out);
  out[n] = '\0';
  return static_cast<uint16_t>(n);
}

void EmuMachine::setReadOnly(std::string_view dosPath, bool readOnly) {
  // Marks are kept by host path and hold whether or not the file exists; paths outside C: are
  // ignored.
  std::optional<fs::path> host = hostPath(dosPath);
  if (!host) return;
  if (readOnly) {
    m_readOnly.insert(*host);
  } else {
    m_readOnly.erase(*host);
  }
}

void EmuMachine::giveBack(const fs::path& host) {
  std::error_code ec;
  uintmax_t size = fs::file_size(host, ec);
  if (!ec && m_freeBytes) *m_freeBytes += size;
}

// ---- DOS: keyboard and clock ----

void EmuMachine::pressKeyAt(uint64_t milliseconds, uint8_t key) {
  Key entry{milliseconds, key};
  // upper_bound places a key after others arriving at the same time, so keys typed ahead keep
  // their order.
  auto at = std::upper_bound(m_keys.begin(), m_keys.end(), entry,
                             [](const Key& a, const Key& b) { return a.arrivesMs < b.arrivesMs; });
  m_keys.insert(at, entry);
}

bool EmuMachine::dosKeyWaiting() {
  tick();
  // Each poll moves the clock first: from 0 with the default 5 ms step, a key due at 12,000 ms is
  // seen on the 2,400th poll.
  return !m_keys.empty() && m_keys.front().arrivesMs <= m_nowMs;
}

uint8_t EmuMachine::dosReadKey() {
  // Function 08h waits for a key: the clock runs on to the next one.
  if (m_keys.empty()) return 0;
  m_nowMs = std::max(m_nowMs, m_keys.front().arrivesMs);
  uint8_t key = m_keys.front().key;
  m_keys.erase(m_keys.begin());
  return key;
}

void EmuMachine::setClock(DosDate date, DosTime time) {
  using namespace std::chrono;
  sys_days day = year{date.year} / month{date.month} / std::chrono::day{date.day};
  // One day and one second after day zero, with 50 hundredths, sets the start to 86,401,500 ms.
  int64_t seconds = (day - kDosEpoch).count() * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
  m_startMs = seconds * 1000 + time.hundredths * 10;
}

void EmuMachine::dosGetDate(DosDate& date) {
  using namespace std::chrono;
  int64_t seconds = (m_startMs + static_cast<int64_t>(m_nowMs)) / 1000;
  year_month_day ymd{kDosEpoch + days{seconds / 86400}};
  date.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
  date.month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
  date.day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
}

void EmuMachine::dosGetTime(DosTime& time) {
  tick();
  int64_t ms = m_startMs + static_cast<int64_t>(m_nowMs);
  // The time of day wraps every 86,400 s: 86,401,500 ms reads as 00:00:01.50.
  int64_t ofDay = ms / 1000 % 86400;
  time.hour = static_cast<uint8_t>(ofDay / 3600);
  time.minute = static_cast<uint8_t>(ofDay / 60 % 60);
  time.second = static_cast<uint8_t>(ofDay % 60);
  time.hundredths = static_cast<uint8_t>(ms % 1000 / 10);
}

void EmuMachine::dosExit(uint8_t code) {
  // Only records the code and logs it; nothing here stops the program.
  m_exitCode = code;
  m_events.push_back({MachineEvent::Kind::Exit, {}, {}, {}, {}, code});
}

}  // namespace nvx::dos
