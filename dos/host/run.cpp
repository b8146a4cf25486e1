#include "host/run.h"

#include <algorithm>
#include <array>

#include "nvxtest.h"

namespace nvx::dos {

uint16_t runNvxtest(EmuMachine& machine, std::string_view tail) {
  // The tail as it stands at 81h of the program segment prefix: its text, then a carriage return.
  std::array<char, TAIL_CHARS + 1> psp{};
  size_t length = std::min<size_t>(tail.size(), TAIL_CHARS);
  std::copy_n(tail.begin(), length, psp.begin());
  psp[length] = '\r';
  return NVXTESTMAIN(machine, psp.data(), static_cast<uint16_t>(length));
}

}  // namespace nvx::dos
