// DIALOG and DIALOGEX templates: the dialog's header (style, position, menu, class, caption, font), then
// each control's (aligned to four bytes), read through one bounded reader.
#include "dialog.h"
#include "kernel/lereader.h"
#include "plat/module.h"

namespace user {

namespace {

// A NUL-ended UTF-16 string as ANSI text (characters beyond Latin-1 become '?').
std::string ReadText(plat::LeReader& r)
{
  std::string out;
  for (;;) {
    // Reading stops at the NUL or when the reader runs out. Characters past the 1024th are still
    // read, so the reader ends after the terminator, but they are left out of the result.
    const WORD c = r.word();
    if (!r.ok() || c == 0) break;
    if (out.size() < 1024) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  }
  return out;
}

// A name or ordinal field: 0 = none, 0xFFFF then an ordinal, else a string.
std::string ReadNameOrOrdinal(plat::LeReader& r, WORD& ordinal)
{
  ordinal = 0;
  // Peeks rather than reads, so a string field keeps its first character for ReadText.
  const WORD first = r.peekWord();
  if (!r.ok()) return {};
  if (first == 0) {
    r.word();
    return {};
  }
  if (first == 0xFFFF) {
    // The 0xFFFF marker is consumed first; the next word is the ordinal itself.
    r.word();
    ordinal = r.word();
    return {};
  }
  return ReadText(r);
}

// Maps the ordinal class atoms 0x80 to 0x85 to class names. Any other atom falls back to STATIC,
// including 0, which an item with an empty class field passes.
const char* PredefinedClass(WORD atom)
{
  switch (atom) {
  case 0x80: return "BUTTON";
  case 0x81: return "EDIT";
  case 0x82: return "STATIC";
  case 0x83: return "LISTBOX";
  case 0x84: return "SCROLLBAR";
  case 0x85: return "COMBOBOX";
  default: return "STATIC";
  }
}

}  // namespace

std::optional<DialogTemplate> ParseTemplate(std::span<const uint8_t> bytes)
{
  plat::LeReader r(bytes);
  DialogTemplate t;
  const WORD ver = r.word();
  const WORD sig = r.word();
  // A DIALOGEX header starts with version 1 and signature 0xFFFF. Otherwise those two words are
  // the low and high halves of the old header's style.
  const bool ex = ver == 1 && sig == 0xFFFF;
  if (ex) {
    r.dword();   // help id
    t.exStyle = r.dword();
    t.style = r.dword();
  } else {
    // For example, words 0x00C0 then 0x80C8 give the style 0x80C800C0.
    t.style = static_cast<DWORD>(ver) | (static_cast<DWORD>(sig) << 16);
    t.exStyle = r.dword();
  }
  const WORD count = r.word();
  // Coordinates are signed 16-bit values, so a stored 0xFFFF reads as -1.
  t.x = static_cast<int16_t>(r.word());
  t.y = static_cast<int16_t>(r.word());
  t.cx = static_cast<int16_t>(r.word());
  t.cy = static_cast<int16_t>(r.word());
  t.menu = ReadNameOrOrdinal(r, t.menuOrdinal);
  WORD classOrdinal = 0;
  t.className = ReadNameOrOrdinal(r, classOrdinal);
  t.caption = ReadText(r);
  if (t.style & DS_SETFONT) {
    t.pointSize = r.word();
    if (ex) {
      t.weight = r.word();
      t.italic = r.byte() != 0;
      r.byte();   // character set
    }
    t.face = ReadText(r);
  }
  // A header cut short gives no template at all.
  if (!r.ok()) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    // Each item starts on a four-byte boundary, so padding after the previous item's data is
    // skipped.
    r.alignDword();
    ItemTemplate it;
    if (ex) {
      r.dword();   // help id
      it.exStyle = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.exStyle = r.dword();
    }
    it.x = static_cast<int16_t>(r.word());
    it.y = static_cast<int16_t>(r.word());
    it.cx = static_cast<int16_t>(r.word());
    it.cy = static_cast<int16_t>(r.word());
    // DIALOGEX stores a 32-bit id; only its low word is kept.
    it.id = ex ? static_cast<WORD>(r.dword()) : r.word();
    WORD cls = 0;
    it.className = ReadNameOrOrdinal(r, cls);
    if (it.className.empty()) it.className = PredefinedClass(cls);
    it.text = ReadNameOrOrdinal(r, it.textOrdinal);
    // Set only for an 0xFFFF ordinal with a non-zero value; an ordinal of 0 reads the same as no
    // text.
    it.textIsOrdinal = it.text.empty() && it.textOrdinal != 0;
    // The length of the item's creation data, whose bytes follow at once and are kept with the
    // item.
    const WORD extra = r.word();
    if (extra) {
      const auto data = r.bytes(extra);
      it.data.assign(data.begin(), data.end());
    }
    // A read past the end inside any item rejects the whole template, not just that item.
    if (!r.ok()) return std::nullopt;
    t.items.push_back(std::move(it));
  }
  return t;
}

std::optional<DialogTemplate> TemplateFromResource(HINSTANCE instance, LPCSTR name)
{
  auto bytes = plat::ResourceBytes(instance, name, RT_DIALOG);
  // A resource that gives no bytes yields no template without parsing.
  if (bytes.empty()) return std::nullopt;
  return ParseTemplate(bytes);
}

}  // namespace user
