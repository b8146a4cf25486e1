// Builds a DIALOG template in memory, in the layout the resource compiler writes, for the dialogs USER
// makes itself (message boxes) and for tests.
#pragma once

#include <string_view>
#include <vector>

#include "windows.h"

namespace user {

class DialogTemplateBuilder {
public:
  DialogTemplateBuilder(DWORD style, int x, int y, int cx, int cy, std::string_view caption,
                        int pointSize = 0, std::string_view face = {});
  // A control of a predefined class (0x80 BUTTON, 0x81 EDIT, 0x82 STATIC, 0x83 LISTBOX) or a class name.
  DialogTemplateBuilder& Add(WORD classAtom, std::string_view text, WORD id, DWORD style, int x, int y, int cx, int cy);
  DialogTemplateBuilder& Add(std::string_view className, std::string_view text, WORD id, DWORD style, int x, int y,
                             int cx, int cy);
  // The finished template; DWORD aligned.
  const void* data() const { return m_bytes.data(); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
  void Word(WORD w);
  void Dword(DWORD d);
  void String(std::string_view s);
  void Align();
  DialogTemplateBuilder& AddItem(DWORD style, int x, int y, int cx, int cy, WORD id);

  std::vector<uint8_t> m_bytes;
  size_t m_countAt = 0;
};

}  // namespace user
