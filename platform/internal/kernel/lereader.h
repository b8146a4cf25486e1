// A bounded reader of the little-endian words of a resource image or a template (DIALOG, MENU): a read past
// the end gives 0 and marks the reader failed, so a parser reads a whole record and checks once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

class LeReader {
public:
  explicit LeReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  std::size_t pos() const { return m_pos; }
  std::size_t size() const { return m_bytes.size(); }
  bool has(std::size_t count) const { return count <= m_bytes.size() - m_pos; }

  uint8_t byte()
  {
    if (!has(1))
      return Fail();
    return m_bytes[m_pos++];
  }
  uint16_t word()
  {
    if (!has(2))
      return Fail();
    const auto value = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return value;
  }
  uint32_t dword()
  {
    const uint32_t low = word();
    const uint32_t high = word();
    return low | (high << 16);
  }
  // The next word without reading it (0, and failed, at the end).
  uint16_t peekWord()
  {
    const std::size_t at = m_pos;
    const uint16_t value = word();
    m_pos = at;
    return value;
  }
  // The next `count` bytes (empty, and failed, when fewer are left).
  std::span<const uint8_t> bytes(std::size_t count)
  {
    if (!has(count)) {
      Fail();
      return {};
    }
    const auto out = m_bytes.subspan(m_pos, count);
    m_pos += count;
    return out;
  }

  // Moves to a position, or to the next multiple of four; never past the end.
  void seek(std::size_t pos) { m_pos = std::min(pos, m_bytes.size()); }
  void alignDword() { seek((m_pos + 3) & ~std::size_t{3}); }

private:
  uint8_t Fail()
  {
    m_ok = false;
    return 0;
  }

  std::span<const uint8_t> m_bytes;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

}  // namespace plat
