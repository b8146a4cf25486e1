// Private-profile (INI) files: the parsed form of one file, the edits a write makes to its text, and the
// session-wide cache of parsed files.
//
// Text rules: the text ends at the first ^Z (0x1A); lines end with LF (a CR before it, like every code from
// 1 to 32, is a blank); a line whose first non-blank character is '[' is a section header, one whose first
// non-blank character is ';' a comment; other lines with '=' are keys. Blanks around section names, key
// names and values do not count. Section and key names match without regard to case; of several keys of
// one name in a section, and of several sections of one name, the first counts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dospath.h"

namespace plat {

class ProfileFile {
public:
  struct Key {
    uint32_t lineStart = 0;    // first byte of the line
    uint32_t lineEnd = 0;      // the line's LF, or the end of the text
    uint32_t nameStart = 0, nameEnd = 0;
    uint32_t valueStart = 0, valueEnd = 0;
  };
  struct Section {
    uint32_t headerStart = 0;  // first byte of the header line
    uint32_t nameStart = 0, nameEnd = 0;
    uint32_t bodyStart = 0;    // first byte after the header line
    uint32_t end = 0;          // first byte of the next header line, or the end of the text
    std::vector<Key> keys;     // in file order, every key line
    std::unordered_map<std::string, uint32_t> firstKey;   // folded name -> index into keys
  };

  // Parses a file's whole content (the bytes after a ^Z are kept but not read).
  explicit ProfileFile(std::string content);

  const std::string& content() const { return m_content; }
  std::string_view text(uint32_t start, uint32_t end) const { return {m_content.data() + start, end - start}; }

  const Section* FindSection(std::string_view name) const;
  const Key* FindKey(const Section& section, std::string_view name) const;
  std::string_view KeyName(const Key& key) const { return text(key.nameStart, key.nameEnd); }
  std::string_view Value(const Key& key) const { return text(key.valueStart, key.valueEnd); }

  // The content after a write, or nothing when the write changes nothing. SetValue sets the first key of
  // that name (the line becomes key=value, its line break stays), or adds the key after the section's last
  // key, or adds the section at the end of the text after a blank line. RemoveKey removes every line of
  // that key in the section; RemoveSection removes the header and every line up to the next section.
  std::optional<std::string> SetValue(std::string_view section, std::string_view key, std::string_view value) const;
  std::optional<std::string> RemoveKey(std::string_view section, std::string_view key) const;
  std::optional<std::string> RemoveSection(std::string_view section) const;

private:
  std::string Splice(uint32_t start, uint32_t end, std::string_view replacement) const;
  std::string_view LineBreak() const;

  std::string m_content;
  uint32_t m_textEnd = 0;      // the first ^Z, or the size of the content
  std::vector<Section> m_sections;
  std::unordered_map<std::string, uint32_t> m_firstSection;   // folded name -> index into m_sections
};

// Folds a section or key name for comparison: ASCII and Latin-1 letters to lower case.
std::string FoldProfileName(std::string_view name);

// The cache of parsed profile files of the process, by host path. Every read revalidates its entry: when
// the platform's file change counter moved, the file's identity, size or times changed, or the file was
// changed so recently that a later change could carry the same times, the file is read again (and parsed
// again when its bytes differ). Writes go through to the disk at once, each as a whole-file replacement.
class ProfileCache {
public:
  static ProfileCache& Instance();

  // The parsed file, or null when it does not exist or cannot be read.
  std::shared_ptr<const ProfileFile> Read(const ResolvedPath& path);

  enum class Edit { Set, RemoveKey, RemoveSection };
  // Applies one edit and writes the file; true when the file holds the result (also when nothing changed).
  bool Write(const ResolvedPath& path, Edit edit, std::string_view section, std::string_view key,
             std::string_view value);

  void Clear();

private:
  struct Entry;
  std::shared_ptr<Entry> Validated(const ResolvedPath& path, bool& failed);
  std::unordered_map<std::string, std::shared_ptr<Entry>> m_entries;
};

// The DOS path a profile function means by its file argument: a bare name lies in the Windows directory.
// A fully qualified name that was resolved to an existing file before is remembered (`remembered` uses
// that); the caller resolves again when the remembered file turns out to be gone.
std::optional<ResolvedPath> ResolveProfilePath(const char* file, bool remembered);

}  // namespace plat
