// The private-profile functions of KERNEL, and the same on win.ini.
#include <cstring>

#include "profile.h"
#include "win16/kernel.h"

namespace plat {

namespace {

constexpr const char* kWinIni = "WIN.INI";

// The parsed file a profile function reads; null when it does not exist or cannot be read.
std::shared_ptr<const ProfileFile> ReadProfile(LPCSTR fileName) { return ProfileCache::Instance().Read(fileName); }

// Section and key names without the blanks (codes 1 to 32) around them, as the file's own names are read.
std::string_view TrimBlanks(const char* text)
{
  std::string_view view(text);
  auto blank = [](char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; };
  while (!view.empty() && blank(view.front()))
    view.remove_prefix(1);
  while (!view.empty() && blank(view.back()))
    view.remove_suffix(1);
  return view;
}

// Copies at most size - 1 characters and a NUL; returns the number of characters copied.
int CopyBounded(std::string_view text, LPSTR buffer, int size)
{
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

// The key names of a section, each ended by a NUL, the list ended by an empty name. A list that does not
// fit is cut after size - 2 bytes and ended by two NULs, and size - 2 is returned.
int CopyKeyList(const ProfileFile& file, const ProfileFile::Section& section, LPSTR buffer, int size)
{
  const auto capacity = static_cast<std::size_t>(size);
  std::size_t used = 0;
  for (const ProfileFile::Key& key : section.keys) {
    const std::string_view name = file.KeyName(key);
    if (used + name.size() + 1 + 1 > capacity) {
      if (capacity < 2) {
        buffer[0] = '\0';
        return 0;
      }
      const std::size_t fits = capacity - 2 > used ? std::min(name.size(), capacity - 2 - used) : 0;
      std::memcpy(buffer + used, name.data(), fits);
      buffer[capacity - 2] = '\0';
      buffer[capacity - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, name.data(), name.size());
    used += name.size();
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  if (used == 0 && capacity > 1)
    buffer[1] = '\0';
  return static_cast<int>(used);
}

// Texts that would change the structure of the file when written into it are refused: a line break or a ^Z
// anywhere, a ']' in a section name, an '=' in a key name, or a key that would read as a section header or
// a comment. Names are checked without their surrounding blanks.
bool SafeSectionName(std::string_view text)
{
  return !text.empty() && text.find_first_of("\r\n\x1A]") == std::string_view::npos;
}

bool SafeKeyName(std::string_view text)
{
  return !text.empty() && text[0] != '[' && text[0] != ';' &&
         text.find_first_of("\r\n\x1A=") == std::string_view::npos;
}

bool SafeValue(std::string_view text) { return text.find_first_of("\r\n\x1A") == std::string_view::npos; }

// GetPrivateProfileInt's reading of a value: blanks, an optional sign, then decimal digits up to the first
// other character; no digits read as 0. The result wraps to 16 bits as the Win16 UINT does.
UINT ParseProfileInt(std::string_view text)
{
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 && static_cast<unsigned char>(text[i]) <= 32)
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  if (negative)
    value = 0U - value;
  return static_cast<UINT>(value);
}

}  // namespace

}  // namespace plat

// GetPrivateProfileString (KERNEL): the value of a key, or with no key the key names of the section; the
// default when the file, the section or the key is missing. Returns the number of characters copied.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName)
{
  if (!buffer || size <= 0)
    return 0;
  const std::string_view fallback = defaultValue ? defaultValue : "";
  if (!section) {
    buffer[0] = '\0';
    return 0;
  }
  const auto file = plat::ReadProfile(fileName);
  const plat::ProfileFile::Section* found = file ? file->FindSection(plat::TrimBlanks(section)) : nullptr;
  if (!found)
    return plat::CopyBounded(fallback, buffer, size);
  if (!key)
    return plat::CopyKeyList(*file, *found, buffer, size);
  const plat::ProfileFile::Key* entry = file->FindKey(*found, plat::TrimBlanks(key));
  return plat::CopyBounded(entry ? file->Value(*entry) : fallback, buffer, size);
}

// GetPrivateProfileInt (KERNEL): the key's value read as a decimal number, or the default when the key is
// missing.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName)
{
  const auto fallback = static_cast<UINT>(defaultValue);
  if (!section || !key)
    return fallback;
  const auto file = plat::ReadProfile(fileName);
  const plat::ProfileFile::Section* found = file ? file->FindSection(plat::TrimBlanks(section)) : nullptr;
  const plat::ProfileFile::Key* entry = found ? file->FindKey(*found, plat::TrimBlanks(key)) : nullptr;
  return entry ? plat::ParseProfileInt(file->Value(*entry)) : fallback;
}

// WritePrivateProfileString (KERNEL): sets the first key of that name (creating the section and the key
// when missing); a null value deletes the key's first line (later lines of the same name stay, as Windows
// deletes the one entry it would read), a null key the whole section. Null section, key and value
// flush the profile cache: every write already went to the disk whole, so there is nothing left to do.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
  if (!section && !key && !value)
    return TRUE;
  if (!section || !fileName)
    return FALSE;
  const std::string_view sectionName = plat::TrimBlanks(section);
  const std::string_view keyName = key ? plat::TrimBlanks(key) : std::string_view();
  if (!plat::SafeSectionName(sectionName) || (key && !plat::SafeKeyName(keyName)) ||
      (key && value && !plat::SafeValue(value)))
    return FALSE;
  using Edit = plat::ProfileCache::Edit;
  const Edit edit = !key ? Edit::RemoveSection : !value ? Edit::RemoveKey : Edit::Set;
  return plat::ProfileCache::Instance().Write(fileName, edit, sectionName, keyName, value ? value : "") ? TRUE
                                                                                                       : FALSE;
}

// GetProfileString, GetProfileInt, WriteProfileString (KERNEL): the same on win.ini in the Windows directory.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size)
{
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, plat::kWinIni);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue)
{
  return GetPrivateProfileInt(section, key, defaultValue, plat::kWinIni);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
  if (!section && !key && !value)
    return TRUE;
  return WritePrivateProfileString(section, key, value, plat::kWinIni);
}
