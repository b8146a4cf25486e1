// The private-profile writer of KERNEL against a model: a profile file with text made from the input, a
// sequence of WritePrivateProfileString calls (values set, keys deleted with a null value, sections deleted
// with a null key, names refused), a flush with all-null arguments, and then the file must hold exactly
// what the model says, read back twice: through GetPrivateProfileString, and by parsing the file's text
// with the small reader below, which shares no code with the platform.
//
// The model is the file's structure: its sections in order, each with its key lines in order (name and
// value). Its assumptions, which are how Windows 3.1 keeps a profile file:
//   - a line is up to LF; a ^Z ends the text; blanks are codes 1 to 32 (a CR before the LF is one);
//   - a line whose first non-blank character is '[' starts a section, named by what follows up to ']' or
//     the end of the line, without blanks around it; lines before the first section belong to none;
//   - a line of a section with an '=' and a non-empty name before it is a key line, its value what follows
//     the '=', without blanks around it; other lines (comments with ';', text without '=') are no keys;
//   - names compare without regard to case (ASCII and the Latin-1 capitals); the first section of a name
//     and its first key of a name are the ones read;
//   - setting a key rewrites its first line (with the name as now written), or adds it at the end of the
//     first section of that name, or adds the section with the key at the end of the file;
//   - a null value deletes the key's first line, so a later line of the same name is read from then on; a
//     null key deletes every section of that name;
//   - section and key names are taken without blanks around them; a name that would change the file's
//     structure is refused (FALSE, nothing written): an empty name, CR, LF or ^Z anywhere, ']' in a section
//     name, '=' in a key name, a key name beginning with '[' or ';'; a value with CR, LF or ^Z is refused.
// Names and values are drawn from a small alphabet, so that names collide in every case mix; blanks around
// a written value are not modelled (the value is read back without them), so values never begin or end
// with one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/drive_session.h"
#include <windows.h>

namespace {

constexpr char kFile[] = "C:\\PROF.INI";
// Other spellings of the same file: a write finds the file that is there.
constexpr const char* kSpellings[] = {kFile, "c:\\prof.ini", "C:\\Prof.Ini"};

// ---- The independent reader -------------------------------------------------------------------------------

bool Blank(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

std::string Trim(std::string_view text)
{
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

unsigned char Fold(char c)
{
  const auto code = static_cast<unsigned char>(c);
  const bool capital = (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7);
  return capital ? static_cast<unsigned char>(code + 32) : code;
}

bool SameName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

struct KeyLine {
  std::string name;
  std::string value;
  bool operator==(const KeyLine&) const = default;
};

struct Section {
  std::string name;
  std::vector<KeyLine> keys;
  bool operator==(const Section&) const = default;
};

using Profile = std::vector<Section>;

Profile Parse(std::string_view text)
{
  text = text.substr(0, text.find('\x1A'));
  Profile profile;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line[0] == '[') {
      line.remove_prefix(1);
      profile.push_back(Section{Trim(line.substr(0, line.find(']'))), {}});
    } else if (line[0] != ';' && !profile.empty()) {
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) continue;
      std::string name = Trim(line.substr(0, equals));
      if (!name.empty()) profile.back().keys.push_back(KeyLine{std::move(name), Trim(line.substr(equals + 1))});
    }
  }
  return profile;
}

Section* FirstSection(Profile& profile, std::string_view name)
{
  for (Section& section : profile)
    if (SameName(section.name, name)) return &section;
  return nullptr;
}

std::vector<KeyLine>::iterator FirstKey(Section& section, std::string_view name)
{
  for (auto it = section.keys.begin(); it != section.keys.end(); ++it)
    if (SameName(it->name, name)) return it;
  return section.keys.end();
}

// ---- The model of a write ---------------------------------------------------------------------------------

struct Write {
  std::string section;
  std::optional<std::string> key;     // none: delete the section
  std::optional<std::string> value;   // none: delete the key
};

bool Accepted(const Write& write)
{
  const std::string section = Trim(write.section);
  if (section.empty() || section.find_first_of("\r\n\x1A]") != std::string::npos) return false;
  if (!write.key) return true;
  const std::string key = Trim(*write.key);
  if (key.empty() || key[0] == '[' || key[0] == ';' || key.find_first_of("\r\n\x1A=") != std::string::npos)
    return false;
  return !write.value || write.value->find_first_of("\r\n\x1A") == std::string::npos;
}

void Apply(Profile& profile, const Write& write)
{
  const std::string sectionName = Trim(write.section);
  if (!write.key) {
    std::erase_if(profile, [&](const Section& s) { return SameName(s.name, sectionName); });
    return;
  }
  const std::string keyName = Trim(*write.key);
  Section* section = FirstSection(profile, sectionName);
  if (!write.value) {
    if (!section) return;
    const auto key = FirstKey(*section, keyName);
    if (key != section->keys.end()) section->keys.erase(key);
    return;
  }
  const KeyLine line{keyName, Trim(*write.value)};
  if (!section) {
    profile.push_back(Section{sectionName, {line}});
    return;
  }
  const auto key = FirstKey(*section, keyName);
  if (key != section->keys.end())
    *key = line;
  else
    section->keys.push_back(line);
}

// ---- Input ------------------------------------------------------------------------------------------------

// The file's text: the characters that make its structure, in every case, and a few rarer ones.
constexpr char kTextAlphabet[] = "[]=;aAbB \t\r\n\n\n\n1\x1A\xC9\xE9";
// Names: mostly letters that collide; now and then a character a name may not hold.
constexpr char kNameAlphabet[] = "aAbBaAbB\xC9\xE9 \t1.;[=]\r\n\x1A";
// Values: anything a value may hold, a line break or ^Z now and then.
constexpr char kValueAlphabet[] = "aB1 =;[]\t\"\xE9x\r\n\x1A";

std::string Draw(FuzzedDataProvider& input, std::string_view alphabet, size_t maxLength)
{
  const size_t length = input.ConsumeIntegralInRange<size_t>(0, maxLength);
  std::string text;
  for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i)
    text += alphabet[input.ConsumeIntegralInRange<size_t>(0, alphabet.size() - 1)];
  return text;
}

std::string DrawName(FuzzedDataProvider& input);
std::string DrawValue(FuzzedDataProvider& input);

// The initial file: lines of every kind a profile file has (headers, keys, comments, blank lines, lines of
// anything), with the names the writes use, so that sections and keys of the same name come more than
// once; CR LF or LF line breaks, blanks in front now and then, and sometimes a ^Z.
std::string DrawFileText(FuzzedDataProvider& input)
{
  std::string text;
  const size_t lines = input.ConsumeIntegralInRange<size_t>(0, 24);
  for (size_t i = 0; i < lines && input.remaining_bytes() > 0; ++i) {
    const uint8_t kind = input.ConsumeIntegral<uint8_t>();
    if (kind & 0x80) text += (kind & 0x40) ? " " : "\t";
    switch (kind % 8) {
      case 0:
      case 1: text += "[" + DrawName(input) + ((kind & 0x20) ? "]" : "] ;x"); break;
      case 2:
      case 3:
      case 4: text += DrawName(input) + ((kind & 0x20) ? "=" : " = ") + DrawValue(input); break;
      case 5: text += ";" + DrawName(input) + "=" + DrawValue(input); break;
      case 6: break;
      default: text += Draw(input, std::string_view(kTextAlphabet, sizeof kTextAlphabet - 1), 12); break;
    }
    text += (kind & 0x10) ? "\n" : "\r\n";
  }
  if (input.ConsumeIntegral<uint8_t>() < 16) text.insert(input.ConsumeIntegralInRange<size_t>(0, text.size()), "\x1A");
  if (input.ConsumeBool() && !text.empty() && text.back() == '\n') text.pop_back();   // no line break at the end
  return text;
}

// A name: mostly short and plain, so that writes meet the same sections and keys again.
std::string DrawName(FuzzedDataProvider& input)
{
  const uint8_t kind = input.ConsumeIntegral<uint8_t>();
  if (kind < 200) {
    static constexpr const char* kCommon[] = {"a", "A", "b", "B", "ab", "Ab", "aB", "\xC9", "\xE9", "a b"};
    return kCommon[kind % std::size(kCommon)];
  }
  if (kind < 220) return " " + std::string(kind % 2 ? "a" : "B") + "\t";   // blanks around: taken without them
  return Draw(input, std::string_view(kNameAlphabet, sizeof kNameAlphabet - 1), 4);
}

std::string DrawValue(FuzzedDataProvider& input)
{
  std::string value = Draw(input, std::string_view(kValueAlphabet, sizeof kValueAlphabet - 1), 12);
  // Blanks around a value are not kept by a read; the model leaves them out.
  while (!value.empty() && Blank(value.front())) value.erase(0, 1);
  while (!value.empty() && Blank(value.back())) value.pop_back();
  return value;
}

// ---- Reading back -----------------------------------------------------------------------------------------

std::string ReadFileText()
{
  OFSTRUCT of{};
  const HFILE file = OpenFile(kFile, &of, OF_READ);
  if (file == HFILE_ERROR) std::abort();
  std::string text;
  char chunk[4096];
  for (;;) {
    const UINT got = _lread(file, chunk, sizeof chunk);
    if (got == static_cast<UINT>(HFILE_ERROR)) std::abort();
    if (got == 0) break;
    text.append(chunk, got);
  }
  _lclose(file);
  return text;
}

std::string ProfileString(const char* section, const char* key, const char* file)
{
  static char buffer[8192];
  const int length = GetPrivateProfileString(section, key, "\x7F<none>", buffer, sizeof buffer, file);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) std::abort();
  if (key != nullptr) return std::string(buffer, static_cast<size_t>(length));
  // A key list: names each ended by a NUL, the list by an empty name.
  return std::string(buffer, static_cast<size_t>(length) + 1);
}

// What GetPrivateProfileString answers must be what the model holds: each section's first key of each
// name, and each section's key list.
void CheckReads(const Profile& model, const std::vector<std::string>& allNames, const char* file)
{
  // Each name once, whatever its case: a read of one spelling is a read of all.
  std::vector<std::string> names;
  for (const std::string& name : allNames) {
    bool seen = false;
    for (const std::string& kept : names) seen = seen || SameName(kept, name);
    if (!seen) names.push_back(name);
  }
  Profile copy = model;
  for (const std::string& sectionName : names) {
    Section* section = FirstSection(copy, sectionName);
    if (section == nullptr) {
      if (ProfileString(sectionName.c_str(), "a", file) != "\x7F<none>") std::abort();
      continue;
    }
    std::string list;
    for (const KeyLine& key : section->keys) list += key.name + '\0';
    list += '\0';
    if (section->keys.empty()) list = std::string(1, '\0');
    if (ProfileString(sectionName.c_str(), nullptr, file) != list) std::abort();
    for (const std::string& keyName : names) {
      const auto key = FirstKey(*section, keyName);
      const std::string expected = key == section->keys.end() ? "\x7F<none>" : key->value;
      if (ProfileString(sectionName.c_str(), keyName.c_str(), file) != expected) std::abort();
    }
  }
}

}  // namespace

// Every write of a profile file reaches the disk whole (written, synced, renamed): on a memory file system
// the syncs cost nothing, so many more sequences are tried per second. The drive goes there when the host
// has one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) setenv("TMPDIR", "/dev/shm", 1);
  testsupport::EnsureProcessSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  testsupport::EnsureProcessSession();
  FuzzedDataProvider input(data, size);
  const std::string initial = DrawFileText(input);
  if (!testsupport::WriteFileThroughDos(kFile, initial)) std::abort();

  Profile model = Parse(initial);
  // Every name used, trimmed, and the names of the initial file: the reads ask for each of them.
  std::vector<std::string> names = {"a", "b"};
  for (const Section& section : model) {
    names.push_back(section.name);
    for (const KeyLine& key : section.keys) names.push_back(key.name);
  }

  for (int step = 0; step < 40 && input.remaining_bytes() > 0; ++step) {
    const uint8_t op = input.ConsumeIntegral<uint8_t>();
    Write write;
    write.section = DrawName(input);
    if (op % 8 != 0) write.key = DrawName(input);            // 1 in 8: delete the section
    if (write.key && op % 8 != 1) write.value = DrawValue(input);   // 1 in 8: delete the key
    const char* file = kSpellings[(op >> 3) % std::size(kSpellings)];

    const bool accepted = Accepted(write);
    const BOOL written = WritePrivateProfileString(write.section.c_str(), write.key ? write.key->c_str() : nullptr,
                                                   write.value ? write.value->c_str() : nullptr, file);
    if (written != (accepted ? TRUE : FALSE)) std::abort();
    if (accepted) {
      Apply(model, write);
      names.push_back(Trim(write.section));
      if (write.key) names.push_back(Trim(*write.key));
    }
    // Now and then the cache is checked in the middle of the sequence.
    if (op >= 0xF0) CheckReads(model, names, file);
  }
  std::erase_if(names, [](const std::string& name) { return name.empty() || name.find('\0') != std::string::npos; });

  // Flushed, the file holds the model: read through the profile functions and by the reader above.
  if (!WritePrivateProfileString(nullptr, nullptr, nullptr, kFile)) std::abort();
  CheckReads(model, names, kFile);
  if (Parse(ReadFileText()) != model) std::abort();
  return 0;
}
