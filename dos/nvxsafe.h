// NVXSAFE, the recovery command: shows the last good configuration that the video mode utility saved before
// it changed system.ini, win.ini, the work sections' INI files and win.com, and with /R puts those files
// back, from the DOS prompt, when the new mode has left Windows unusable.
//
// The saved set lies in LASTGOOD beside the program (else in C:\NORVO\LASTGOOD): the manifest SET.INI, whose
// Slot= names the slot directory (A or B) that holds the saved copies F1.SAV, F2.SAV, ... of its File1=,
// File2=, ... lines ("DOS path,size,CRC-32"; size -1 for a file that did not exist). A restore checks every
// saved copy first and restores nothing from a damaged set; it then writes each file under the work name
// NVXSAFE.$$$ in the target's directory, removes the old file and renames the work file, so that a power cut
// leaves the old or the restored file and at most a work file, which the next restore overwrites. Last,
// the manifest is rewritten with State=restored (SET.NEW written, SET.INI removed, SET.NEW renamed).
//
// Output goes to standard output through DOS, with CR LF line ends. This header builds both for 16-bit real
// mode (freestanding, no library) and for the host.
#pragma once

#include <stdint.h>

#include "machine.h"

namespace nvx::dos {

// Exit codes.
inline constexpr uint8_t SAFE_DONE = 0;        // listed, restored, or help shown
inline constexpr uint8_t SAFE_NO_SET = 1;      // there is no saved set
inline constexpr uint8_t SAFE_DAMAGED = 2;     // the manifest or a saved copy is damaged: nothing restored
inline constexpr uint8_t SAFE_DISK_FULL = 3;   // the disk is full
inline constexpr uint8_t SAFE_READ_ONLY = 4;   // a file in place is read-only: nothing restored
inline constexpr uint8_t SAFE_WRITE = 5;       // a file could not be written, removed or renamed
inline constexpr uint8_t SAFE_USAGE = 6;       // an option NVXSAFE does not know

inline constexpr uint16_t SAFE_PATH_CHARS = 255;        // paths are held in 256-byte buffers
inline constexpr uint16_t SAFE_MANIFEST_BYTES = 6144;   // SET.INI: 7 lines and 16 files of 255 characters
inline constexpr uint16_t SAFE_MAX_FILES = 16;
inline constexpr uint16_t SAFE_CHUNK = 2048;            // bytes copied per read and write

// The common reflected CRC-32 (polynomial EDB88320h), continued over more bytes: start with FFFFFFFFh and
// complement the end result.
inline uint32_t CRC32UPDATE(uint32_t crc, const char* data, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    crc ^= static_cast<uint8_t>(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

template <SafeMachine M>
class NVXSAFE {
 public:
  explicit NVXSAFE(M& machine) : m_machine(machine) {}

  uint8_t RUN(const char* tail, uint16_t length) {
    // One option at most: /R restores, /? helps; nothing lists.
    m_tail[0] = '\0';
    APPEND(m_tail, tail, length < 127 ? length : 127);
    uint16_t n = 0;
    while (m_tail[n] != '\0' && m_tail[n] != '\r') ++n;
    while (n != 0 && (m_tail[n - 1] == ' ' || m_tail[n - 1] == '\t')) --n;
    m_tail[n] = '\0';
    char* option = m_tail;
    while (*option == ' ' || *option == '\t') ++option;
    bool restore = false;
    if (*option != '\0') {
      char letter = UPPER(option[1]);
      if ((option[0] != '/' && option[0] != '-') || option[2] != '\0' || (letter != 'R' && letter != '?')) {
        SAY("NVXSAFE does not know the option %.\n", option);
        return HELP(SAFE_USAGE);
      }
      if (letter == '?') return HELP(SAFE_DONE);
      restore = true;
    }

    FINDSET();
    uint8_t code = READMANIFEST();
    if (code != SAFE_DONE) return code;
    return restore ? RESTORE() : LIST();
  }

 private:
  // Set from the manifest's FileN= lines (all of 1 to Files= are there before one is used).
  struct SavedFile {
    const char* path;      // in the manifest, ended by a comma
    uint16_t pathLength;
    int32_t size;          // -1: the file did not exist when the set was saved
    uint32_t crc;
  };
  // A file's size and CRC-32 as it is now.
  struct Check {
    bool present = false;
    bool readable = true;
    uint32_t size = 0;
    uint32_t crc = 0;
  };

  // The keys of [LastGood] besides FileN, in upper case.
  enum : uint16_t { KEY_SLOT, KEY_MODE, KEY_DATE, KEY_STATE, KEY_APPLYING, KEY_FILES, KEYS };
  static constexpr const char* KEYNAMES[KEYS] = {"SLOT", "MODE", "DATE", "STATE", "APPLYING", "FILES"};

  static char UPPER(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

  [[gnu::noinline]] static uint16_t LENGTH(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
  }

  // ---- DOS services: one call site each, for the real machine expands each call in place ----

  [[gnu::noinline]] int16_t OPEN(const char* path) { return m_machine.dosOpen(path); }
  [[gnu::noinline]] int16_t CREATE(const char* path) { return m_machine.dosCreate(path); }
  [[gnu::noinline]] int16_t READ(int16_t file, char* buffer, uint16_t count) {
    return m_machine.dosRead(file, buffer, count);
  }
  [[gnu::noinline]] int16_t WRITE(int16_t file, const char* data, uint16_t count) {
    return m_machine.dosWrite(file, data, count);
  }
  [[gnu::noinline]] void CLOSE(int16_t file) { m_machine.dosClose(file); }
  [[gnu::noinline]] uint16_t DELETE(const char* path) { return m_machine.dosDelete(path); }
  [[gnu::noinline]] int16_t ATTRIBUTES(const char* path) { return m_machine.dosAttributes(path); }

  // ---- Output: standard output through DOS ----

  void PUTN(const char* text, uint16_t count) { WRITE(1, text, count); }

  // Writes a message: each '%' takes the next argument, each line feed is written as CR LF.
  void SAY(const char* text, const char* a = "", const char* b = "", const char* c = "") {
    const char* arguments[3] = {a, b, c};
    uint16_t next = 0;
    for (;;) {
      uint16_t n = 0;
      while (text[n] != '\0' && text[n] != '%' && text[n] != '\n') ++n;
      PUTN(text, n);
      text += n;
      if (*text == '\0') return;
      if (*text++ == '\n') {
        PUTN("\r\n", 2);
      } else if (next < 3) {
        const char* argument = arguments[next++];
        PUTN(argument, LENGTH(argument));
      }
    }
  }

  uint8_t HELP(uint8_t code) {
    SAY("Puts back the display files saved before the video mode utility last changed them.\n\n"
        "NVXSAFE     shows the saved files\n"
        "NVXSAFE /R  restores them; then type WIN\n\n"
        "Exit codes: 0 done, 1 nothing saved, 2 saved set damaged, 3 disk full,\n"
        "4 a file is read-only, 5 a file could not be written, 6 unknown option.\n");
    return code;
  }

  // ---- Paths ----

  // Appends text to a 256-byte path buffer; false when it does not fit.
  static bool APPEND(char* path, const char* text, uint16_t count) {
    uint16_t n = LENGTH(path);
    if (n + count > SAFE_PATH_CHARS) return false;
    for (uint16_t i = 0; i < count; ++i) path[n + i] = text[i];
    path[n + count] = '\0';
    return true;
  }
  static bool APPEND(char* path, const char* text) { return APPEND(path, text, LENGTH(text)); }

  // The saved set beside the program (the directory of its own path), else in C:\NORVO.
  void FINDSET() {
    char program[SAFE_PATH_CHARS + 1] = {};
    uint16_t n = m_machine.dosProgramPath(program, sizeof program);
    while (n != 0 && program[n - 1] != '\\' && program[n - 1] != ':') --n;
    if (n > 1 && program[n - 1] == '\\') --n;
    program[n] = '\0';
    if (n == 0 || !SETAT(program)) SETAT("C:\\NORVO");
  }

  // Takes <dir>\LASTGOOD as the set's directory; true when its SET.INI is there.
  bool SETAT(const char* dir) {
    m_home[0] = '\0';
    APPEND(m_home, dir);
    MANIFESTPATH(m_set, "");
    char manifest[SAFE_PATH_CHARS + 1];
    MANIFESTPATH(manifest, "\\SET.INI");
    return ATTRIBUTES(manifest) >= 0;
  }

  // <home>\LASTGOOD<name>
  void MANIFESTPATH(char* path, const char* name) {
    path[0] = '\0';
    APPEND(path, m_home);
    APPEND(path, "\\LASTGOOD");
    APPEND(path, name);
  }

  // <set>\<slot>\F<n>.SAV (n from 1 to 16)
  void SAVEDPATH(char* path, uint16_t index) {
    char name[] = {'\\', m_slot, '\\', 'F', '1', '\0', '\0'};
    name[index < 9 ? 4 : 5] = static_cast<char>('0' + (index + 1u) % 10u);
    MANIFESTPATH(path, name);
    APPEND(path, ".SAV");
  }

  void TARGETPATH(char* path, uint16_t index) {
    path[0] = '\0';
    APPEND(path, m_files[index].path, m_files[index].pathLength);
  }

  // The work file NVXSAFE.$$$ in the directory of file <index>.
  void WORKPATH(char* path, uint16_t index) {
    TARGETPATH(path, index);
    uint16_t n = LENGTH(path);
    while (n != 0 && path[n - 1] != '\\') --n;
    path[n] = '\0';
    APPEND(path, "NVXSAFE.$$$");
  }

  // ---- The manifest ----

  // The text after the key (upper case) it starts with; nullptr when it does not.
  [[gnu::noinline]] static const char* AFTER(const char* text, const char* key) {
    while (*key != '\0') {
      if (UPPER(*text++) != *key++) return nullptr;
    }
    return text;
  }

  // The text starts with the key and then, after blanks, <end>.
  static bool STARTS(const char* text, const char* key, char end) {
    text = AFTER(text, key);
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') ++text;
    return *text == end;
  }

  // A decimal number (optionally negative), then blanks, then <end>; false when anything else is there.
  [[gnu::noinline]] static bool NUMBER(const char* text, char end, int32_t& value) {
    bool negative = *text == '-';
    if (negative) ++text;
    int32_t n = 0;
    uint16_t digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
      if (++digits > 9) return false;
      n = n * 10 + (*text - '0');
    }
    while (*text == ' ' || *text == '\t') ++text;
    value = negative ? -n : n;
    return digits != 0 && *text == end;
  }

  // "path,size,CRC": a full DOS path ("X:\..."), a size of -1 or more, 8 hexadecimal digits.
  static bool FILELINE(const char* value, SavedFile& file) {
    const char* comma = value;
    while (*comma != ',' && *comma != '\0') ++comma;
    uint16_t length = static_cast<uint16_t>(comma - value);
    if (*comma != ',' || length < 4 || length > 200) return false;
    if (UPPER(value[0]) < 'A' || UPPER(value[0]) > 'Z' || value[1] != ':' || value[2] != '\\') return false;
    for (uint16_t i = 0; i + 1u < length; ++i) {
      if (value[i] == '.' && value[i + 1] == '.') return false;   // a path never climbs out of its directories
    }
    file.path = value;
    file.pathLength = length;
    const char* crc = ++comma;
    while (*crc != ',' && *crc != '\0') ++crc;
    if (*crc != ',' || !NUMBER(comma, ',', file.size) || file.size < -1) return false;
    file.crc = 0;
    uint16_t digits = 0;
    for (++crc; *crc != '\0'; ++crc, ++digits) {
      char c = UPPER(*crc);
      if (c >= '0' && c <= '9') {
        c = static_cast<char>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        c = static_cast<char>(c - 'A' + 10);
      } else {
        return false;
      }
      file.crc = (file.crc << 4) | static_cast<uint8_t>(c);
    }
    return digits == 8;
  }

  // Reads SET.INI: its line ends become 0s, so that each line is a string. Keys of the [LastGood] section
  // are matched without regard to case; unknown keys are left.
  uint8_t READMANIFEST() {
    char path[SAFE_PATH_CHARS + 1];
    MANIFESTPATH(path, "\\SET.INI");
    int16_t file = OPEN(path);
    if (file < 0) {
      SAY("There is no saved configuration in %: nothing to show or restore.\n"
          "The video mode utility saves one each time it changes the display mode.\n",
          m_set);
      return SAFE_NO_SET;
    }
    m_length = 0;
    for (int16_t got; m_length < SAFE_MANIFEST_BYTES &&
                      (got = READ(file, m_manifest + m_length,
                                               static_cast<uint16_t>(SAFE_MANIFEST_BYTES - m_length))) > 0;) {
      m_length = static_cast<uint16_t>(m_length + got);
    }
    CLOSE(file);
    if (m_length == SAFE_MANIFEST_BYTES || !PARSE()) {
      SAY("The list of the saved set, %, is damaged.\nNothing was restored.\n", path);
      return SAFE_DAMAGED;
    }
    return SAFE_DONE;
  }

  bool PARSE() {
    for (uint16_t i = 0; i < m_length; ++i) {
      if (m_manifest[i] == '\r' || m_manifest[i] == '\n') m_manifest[i] = '\0';
    }
    m_manifest[m_length] = '\0';
    bool inSection = false;
    uint32_t seen = 0;
    for (const char*& v : m_values) v = "";
    for (char* line = m_manifest; line < m_manifest + m_length; line += LENGTH(line) + 1) {
      char* key = line;
      while (*key == ' ' || *key == '\t') ++key;
      if (*key == '[') {
        inSection = STARTS(key + 1, "LASTGOOD", ']');
        if (inSection) m_section = line;
        continue;
      }
      const char* value = key;
      while (*value != '=' && *value != '\0') ++value;
      if (!inSection || *value++ != '=') continue;
      while (*value == ' ' || *value == '\t') ++value;
      uint16_t k = 0;
      while (k < KEYS && !STARTS(key, KEYNAMES[k], '=')) ++k;
      int32_t n = 0;
      if (k < KEYS) {
        m_values[k] = value;
        if (k == KEY_STATE) m_state = line;
      } else if (const char* number = AFTER(key, "FILE"); number != nullptr && NUMBER(number, '=', n)) {
        if (n < 1 || n > SAFE_MAX_FILES || !FILELINE(value, m_files[n - 1])) return false;
        seen |= 1u << (n - 1);
      }
    }
    const char* slot = m_values[KEY_SLOT];
    m_slot = UPPER(slot[0]);
    int32_t files = 0;
    // Every file from 1 to Files= is there.
    bool whole = (m_slot == 'A' || m_slot == 'B') && slot[1] == '\0' &&
                 NUMBER(m_values[KEY_FILES], '\0', files) && files >= 1 && files <= SAFE_MAX_FILES &&
                 seen == (1u << files) - 1u;
    m_count = static_cast<uint16_t>(files);
    return whole;
  }

  bool STATEIS(const char* state) const { return STARTS(m_values[KEY_STATE], state, '\0'); }

  // ---- Files ----

  Check CHECKFILE(const char* path) {
    Check check;
    int16_t file = OPEN(path);
    if (file < 0) return check;
    check.present = true;
    uint32_t crc = 0xFFFFFFFFu;
    for (;;) {
      int16_t got = READ(file, m_chunk, SAFE_CHUNK);
      if (got < 0) check.readable = false;
      if (got <= 0) break;
      crc = CRC32UPDATE(crc, m_chunk, static_cast<uint16_t>(got));
      check.size += static_cast<uint16_t>(got);
    }
    CLOSE(file);
    check.crc = ~crc;
    return check;
  }

  bool MATCHES(const Check& check, const SavedFile& file) const {
    if (file.size < 0) return !check.present;
    return check.present && check.readable && check.size == static_cast<uint32_t>(file.size) && check.crc == file.crc;
  }

  // The saved copy of file <index> is whole: a file that did not exist has no copy to check.
  bool SAVEDWHOLE(uint16_t index) {
    if (m_files[index].size < 0) return true;
    char saved[SAFE_PATH_CHARS + 1];
    SAVEDPATH(saved, index);
    return MATCHES(CHECKFILE(saved), m_files[index]);
  }

  // ---- NVXSAFE: the listing ----

  uint8_t LIST() {
    SAY("The last good configuration, saved in %\n  Mode:  %\n  Saved: %\n", m_set, m_values[KEY_MODE],
        m_values[KEY_DATE]);
    if (STATEIS("APPLYING")) {
      const char* applying = m_values[KEY_APPLYING];
      SAY(*applying != '\0' ? "The last change, to %, was interrupted: the files in place may be mixed.\n"
                             : "The last change was interrupted: the files in place may be mixed.\n",
          applying);
    } else if (STATEIS("APPLIED") && *m_values[KEY_APPLYING] != '\0') {
      SAY("Since then the display was changed to %.\n", m_values[KEY_APPLYING]);
    } else if (STATEIS("RESTORED")) {
      SAY("These files were put back by the last restore.\n");
    }
    SAY("\n");
    bool damaged = false;
    bool unfinished = false;
    for (uint16_t i = 0; i < m_count; ++i) {
      char path[SAFE_PATH_CHARS + 1];
      WORKPATH(path, i);
      if (ATTRIBUTES(path) >= 0) unfinished = true;
      TARGETPATH(path, i);
      const SavedFile& file = m_files[i];
      Check now = CHECKFILE(path);
      const char* state = now.present ? "changed since it was saved" : "missing";
      if (!SAVEDWHOLE(i)) {
        damaged = true;
        state = "the saved copy is DAMAGED";
      } else if (MATCHES(now, file)) {
        state = file.size < 0 ? "absent, as when saved" : "as saved";
      } else if (file.size < 0) {
        state = "did not exist when saved: a restore removes it";
      }
      SAY("  %  %\n", path, state);
    }
    if (damaged) {
      SAY("\nThe saved set is damaged: a restore would put nothing back.\n");
      return SAFE_DAMAGED;
    }
    if (unfinished) SAY("\nA restore was interrupted and left a work file NVXSAFE.$$$: a restore finishes it.");
    SAY("\nTo put these files back, type %\\NVXSAFE /R\n", m_home);
    return SAFE_DONE;
  }

  // ---- NVXSAFE /R: the restore ----

  uint8_t RESTORE() {
    char path[SAFE_PATH_CHARS + 1];
    char other[SAFE_PATH_CHARS + 1];
    // Every saved copy is checked, and every file in place that is read-only found, before anything is
    // written; and each file's work copy needs room beside the old file.
    for (uint16_t i = 0; i < m_count; ++i) {
      TARGETPATH(path, i);
      if (!SAVEDWHOLE(i)) {
        SAVEDPATH(other, i);
        SAY("The saved copy of % (%) is damaged.\nNothing was restored.\n", path, other);
        return SAFE_DAMAGED;
      }
    }
    for (uint16_t i = 0; i < m_count; ++i) {
      TARGETPATH(path, i);
      int16_t attributes = ATTRIBUTES(path);
      if (attributes >= 0 && (attributes & ATTR_READ_ONLY) != 0) {
        SAY("% is read-only. Nothing was restored.\nType ATTRIB -R % and then NVXSAFE /R again.\n", path, path);
        return SAFE_READ_ONLY;
      }
      if (m_files[i].size > 0 && !ROOMFOR(path, static_cast<uint32_t>(m_files[i].size))) {
        SAY("The disk is full: there is no room to restore %.\n"
            "Nothing was restored. Delete some files, then type NVXSAFE /R again.\n",
            path);
        return SAFE_DISK_FULL;
      }
    }

    for (uint16_t i = 0; i < m_count; ++i) {
      uint8_t code = RESTOREFILE(i);
      if (code == SAFE_DONE) continue;
      if (i != 0) SAY("The files listed above were restored; the others were not.\n");
      SAY(code == SAFE_DISK_FULL ? "Delete some files, then type NVXSAFE /R again.\n"
                                 : "Type NVXSAFE /R again to finish.\n");
      return code;
    }
    if (!MARKRESTORED()) SAY("(The list %\\SET.INI could not be updated.)\n", m_set);
    SAY("The last good configuration (%) is back in place. Type WIN to start Windows.\n", m_values[KEY_MODE]);
    return SAFE_DONE;
  }

  // Free clusters on the path's drive for a file of <bytes>; true when DOS cannot tell.
  bool ROOMFOR(const char* path, uint32_t bytes) {
    DosDiskSpace space;
    if (!m_machine.dosDiskSpace(static_cast<uint8_t>(UPPER(path[0]) - 'A' + 1), space)) return true;
    uint32_t cluster = uint32_t{space.sectorsPerCluster} * space.bytesPerSector;
    return cluster == 0 || (bytes + cluster - 1u) / cluster <= space.freeClusters;
  }

  uint8_t RESTOREFILE(uint16_t index) {
    char target[SAFE_PATH_CHARS + 1];
    char work[SAFE_PATH_CHARS + 1];
    TARGETPATH(target, index);
    WORKPATH(work, index);
    if (m_files[index].size < 0) {
      // The file did not exist when the set was saved.
      uint16_t error = DELETE(target);
      DELETE(work);
      if (error == DOSERR_FILE_NOT_FOUND || error == DOSERR_PATH_NOT_FOUND) return SAFE_DONE;
      if (error != 0) return FAILED("% could not be removed.\n", target, SAFE_WRITE);
      SAY("Removed  %\n", target);
      return SAFE_DONE;
    }

    char saved[SAFE_PATH_CHARS + 1];
    SAVEDPATH(saved, index);
    int16_t from = OPEN(saved);
    if (from < 0) return FAILED("% could not be read.\n", saved, SAFE_WRITE);
    int16_t to = CREATE(work);
    uint8_t code = to < 0 ? SAFE_WRITE : SAFE_DONE;
    while (code == SAFE_DONE) {
      int16_t got = READ(from, m_chunk, SAFE_CHUNK);
      if (got < 0) code = SAFE_WRITE;
      if (got <= 0) break;
      int16_t put = WRITE(to, m_chunk, static_cast<uint16_t>(got));
      if (put != got) code = put < 0 ? SAFE_WRITE : SAFE_DISK_FULL;
    }
    if (to >= 0) CLOSE(to);
    CLOSE(from);
    if (code == SAFE_DONE) {
      uint16_t error = DELETE(target);
      if (error != 0 && error != DOSERR_FILE_NOT_FOUND) code = SAFE_READ_ONLY;
    }
    if (code != SAFE_DONE) {
      DELETE(work);
      if (code == SAFE_DISK_FULL) return FAILED("The disk is full: % was not restored.\n", target, code);
      if (code == SAFE_READ_ONLY) return FAILED("% could not be replaced.\n", target, SAFE_WRITE);
      return FAILED("% could not be written.\n", target, code);
    }
    if (m_machine.dosRename(work, target) != 0) {
      SAY("% could not be renamed to %.\n", work, target);
      return SAFE_WRITE;
    }
    SAY("Restored %\n", target);
    return SAFE_DONE;
  }

  uint8_t FAILED(const char* message, const char* path, uint8_t code) {
    SAY(message, path);
    return code;
  }

  // The manifest anew, with CR LF line ends and State=restored, put in place of SET.INI.
  bool MARKRESTORED() {
    char next[SAFE_PATH_CHARS + 1];
    char manifest[SAFE_PATH_CHARS + 1];
    MANIFESTPATH(next, "\\SET.NEW");
    MANIFESTPATH(manifest, "\\SET.INI");
    int16_t file = CREATE(next);
    if (file < 0) return false;
    static constexpr char restored[] = "State=restored";
    bool written = true;
    for (const char* line = m_manifest; line < m_manifest + m_length; line += LENGTH(line) + 1) {
      if (*line == '\0') continue;
      // The state's line is replaced; without one, it is added after the section's first line.
      const char* text = line == m_state ? restored : line;
      for (uint16_t i = 0; i < 2; ++i) {
        uint16_t n = LENGTH(text);
        written = written && WRITE(file, text, n) == static_cast<int16_t>(n) &&
                  WRITE(file, "\r\n", 2) == 2;
        if (line != m_section || m_state != nullptr) break;
        text = restored;
      }
    }
    CLOSE(file);
    if (!written) {
      DELETE(next);
      return false;
    }
    DELETE(manifest);
    return m_machine.dosRename(next, manifest) == 0;
  }

  // The buffers are filled before they are read, so they are not cleared first (which would cost the real
  // program's size).
  M& m_machine;
  char m_tail[128];
  char m_home[SAFE_PATH_CHARS + 1];        // the program's directory, or C:\NORVO
  char m_set[SAFE_PATH_CHARS + 1];         // <home>\LASTGOOD
  char m_manifest[SAFE_MANIFEST_BYTES + 1];
  uint16_t m_length = 0;
  // Pointers into the manifest's lines.
  const char* m_section = nullptr;         // the [LastGood] line
  const char* m_state = nullptr;           // the State= line
  const char* m_values[KEYS] = {};         // the values of the keys, "" for those not given
  char m_slot = '\0';
  SavedFile m_files[SAFE_MAX_FILES];
  uint16_t m_count = 0;
  char m_chunk[SAFE_CHUNK];
};

// The whole program: the run, then the exit with the code.
template <SafeMachine M>
uint8_t NVXSAFEMAIN(M& machine, const char* tail, uint16_t length) {
  NVXSAFE<M> program(machine);
  uint8_t code = program.RUN(tail, length);
  machine.dosExit(code);
  return code;
}

}  // namespace nvx::dos
