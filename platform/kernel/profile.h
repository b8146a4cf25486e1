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

#include "kernel/dospath.h"

namespace plat {

// Hash and equality of section and key names without regard to case (ASCII and Latin-1 letters), usable
// with std::string_view lookups so that finding a name allocates nothing.
struct FoldedNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};
struct FoldedNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
using FoldedNameIndex = std::unordered_map<std::string, uint32_t, FoldedNameHash, FoldedNameEqual>;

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
    FoldedNameIndex firstKey;  // name -> index of its first line in keys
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
  // key, or adds the section at the end of the text after a blank line. RemoveKey removes the first line
  // of that key in the section (later lines of the same name stay); RemoveSection removes the header and
  // every line up to the next section.
  std::optional<std::string> SetValue(std::string_view section, std::string_view key, std::string_view value) const;
  std::optional<std::string> RemoveKey(std::string_view section, std::string_view key) const;
  std::optional<std::string> RemoveSection(std::string_view section) const;

private:
  std::string Splice(uint32_t start, uint32_t end, std::string_view replacement) const;
  std::string_view LineBreak() const;

  std::string m_content;
  uint32_t m_textEnd = 0;      // the first ^Z, or the size of the content
  std::vector<Section> m_sections;
  FoldedNameIndex m_firstSection;   // name -> index of its first header in m_sections
};

// Folds a section or key name for comparison: ASCII and Latin-1 letters to lower case.
std::string FoldProfileName(std::string_view name);

// The cache of parsed profile files of the process. Files are named as the profile functions take them: a
// DOS path, where a bare name lies in the Windows directory. Every read revalidates its entry. The cheap way
// first: the directory of a cached file and the file itself are watched (inotify), and the thread that reads
// profiles is signalled when anything there changes; an entry found up to date since the last such report,
// with the platform's file change counter where it was, is served without a call to the host (a changed
// directory path is noticed within kDirectoryRecheckNs). Otherwise the file is looked at: when its identity,
// size or times changed, or it was changed so recently that a later change could carry the same times, it
// is read again (and parsed again when its bytes differ). Writes go through to the disk at once, each as a
// whole-file replacement.
class ProfileCache {
public:
  static ProfileCache& Instance();

  // The parsed file, or null when it does not exist or cannot be read.
  std::shared_ptr<const ProfileFile> Read(const char* fileName);

  enum class Edit { Set, RemoveKey, RemoveSection };
  // Applies one edit and writes the file; true when the file holds the result (also when nothing changed).
  bool Write(const char* fileName, Edit edit, std::string_view section, std::string_view key,
             std::string_view value);

  void Clear();

private:
  struct Entry;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  void Refresh(Entry& entry, bool& failed);
  std::shared_ptr<Entry> Validated(const ResolvedPath& path, bool& failed);
  std::shared_ptr<Entry> Lookup(const char* fileName, bool& failed);

  std::unordered_map<std::string, std::shared_ptr<Entry>> m_byHostPath;
  // The entries of the file names callers used before, so that a repeated read resolves nothing.
  std::unordered_map<std::string, std::shared_ptr<Entry>, NameHash, std::equal_to<>> m_byName;
};

// The DOS path a profile function means by its file name: a bare name lies in the Windows directory.
std::optional<ResolvedPath> ResolveProfilePath(const char* fileName);

}  // namespace plat
