// A saved set ("last good configuration") written into a drive as the video mode utility writes one: the
// copies in a slot directory of <dir>\LASTGOOD and the manifest SET.INI naming them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nvx::dos::testing_support {

// The reflected CRC-32 (EDB88320h), by a table: an implementation of its own, not the program's.
inline uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The host file for a DOS path on C: ("C:\WINDOWS\WIN.INI" -> <root>/WINDOWS/WIN.INI).
inline std::filesystem::path HostFile(const std::filesystem::path& root, std::string_view dosPath) {
  std::string relative(dosPath.substr(dosPath.starts_with("C:\\") ? 3 : 0));
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return root / relative;
}

inline void WriteHostFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::string> ReadHostFile(const std::filesystem::path& file) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

struct SavedEntry {
  std::string dosPath;                 // the file in place, "C:\WINDOWS\SYSTEM.INI"
  std::optional<std::string> bytes;    // its saved bytes; none: it did not exist when the set was saved
};

struct SavedSet {
  std::string dir = "NORVO";           // the utility's directory on C:, which holds LASTGOOD
  char slot = 'A';
  std::string mode = "640x480 16 colors (Small fonts)";
  std::string date = "1992-06-01 14:05";
  std::string state = "applied";
  std::string applying = "1024x768 256 colors (Large fonts)";
  std::vector<SavedEntry> files;
};

// The FileN= value of an entry.
inline std::string FileLine(const SavedEntry& entry) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", entry.bytes ? Crc32(*entry.bytes) : 0u);
  return entry.dosPath + "," + (entry.bytes ? std::to_string(entry.bytes->size()) : "-1") + "," + crc;
}

inline std::string Manifest(const SavedSet& set) {
  std::string text = "[LastGood]\r\nSlot=" + std::string(1, set.slot) + "\r\nMode=" + set.mode + "\r\nDate=" +
                     set.date + "\r\nState=" + set.state + "\r\nApplying=" + set.applying + "\r\nFiles=" +
                     std::to_string(set.files.size()) + "\r\n";
  for (size_t i = 0; i < set.files.size(); ++i) {
    text += "File" + std::to_string(i + 1) + "=" + FileLine(set.files[i]) + "\r\n";
  }
  return text;
}

// The host directory of the set: <root>/<dir>/LASTGOOD.
inline std::filesystem::path SetDir(const std::filesystem::path& root, const SavedSet& set) {
  return root / set.dir / "LASTGOOD";
}

inline std::filesystem::path SavedCopy(const std::filesystem::path& root, const SavedSet& set, size_t index) {
  return SetDir(root, set) / std::string(1, set.slot) / ("F" + std::to_string(index + 1) + ".SAV");
}

// Writes the slot's copies and SET.INI.
inline void WriteSavedSet(const std::filesystem::path& root, const SavedSet& set) {
  std::filesystem::create_directories(SetDir(root, set) / std::string(1, set.slot));
  for (size_t i = 0; i < set.files.size(); ++i) {
    if (set.files[i].bytes) WriteHostFile(SavedCopy(root, set, i), *set.files[i].bytes);
  }
  WriteHostFile(SetDir(root, set) / "SET.INI", Manifest(set));
}

}  // namespace nvx::dos::testing_support
