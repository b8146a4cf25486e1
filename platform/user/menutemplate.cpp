// MENU templates: a header (version 0, offset of the items), then the items, each its flags, a command id
// unless it opens a popup, and its text; MF_END marks the last item of a level.
#include "kernel/lereader.h"
#include "menu.h"

namespace user {

namespace {

// Parses one level of a MENU template; returns false on a malformed template.
bool ParseLevel(plat::LeReader& r, Menu* menu, int depth)
{
  if (depth > 8) return false;
  for (;;) {
    const WORD flags = r.word();
    const WORD id = (flags & MF_POPUP) ? 0 : r.word();
    if (!r.ok()) return false;
    std::string text;
    for (;;) {
      const WORD c = r.word();
      if (!r.ok()) return false;
      if (c == 0) break;
      if (text.size() < 255) text.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    MenuItem item;
    item.flags = static_cast<UINT>(flags & static_cast<UINT>(~MF_END));
    item.text = text;
    if (flags & MF_POPUP) {
      Menu* sub = NewMenu(true);
      item.id = sub->handle;
      if (!ParseLevel(r, sub, depth + 1)) return false;
    } else {
      item.id = id;
      if (id == 0 && text.empty() && !(flags & ~MF_END)) item.flags |= MF_SEPARATOR;
    }
    menu->items.push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

}  // namespace

HMENU MenuFromTemplate(const uint8_t* p, size_t size)
{
  if (!p || size < 4) return nullptr;
  plat::LeReader r(std::span(p, size));
  const WORD version = r.word();
  const WORD offset = r.word();
  if (version != 0) return nullptr;
  r.seek(r.pos() + offset);
  Menu* m = NewMenu(false);
  if (!ParseLevel(r, m, 0)) {
    FreeMenu(m);
    return nullptr;
  }
  return HM(m->handle);
}

}  // namespace user
