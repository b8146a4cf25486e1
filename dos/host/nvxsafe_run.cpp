#include "host/nvxsafe_run.h"

#include <algorithm>
#include <array>

#include "nvxsafe.h"

namespace nvx::dos {

uint8_t runNvxsafe(EmuMachine& machine, std::string_view tail) {
  // The tail as it stands at 81h of the program segment prefix: its text, then a carriage return.
  constexpr size_t kTailChars = 127;
  std::array<char, kTailChars + 1> psp{};
  size_t length = std::min(tail.size(), kTailChars);
  std::copy_n(tail.begin(), length, psp.begin());
  psp[length] = '\r';
  return NVXSAFEMAIN(machine, psp.data(), static_cast<uint16_t>(length));
}

}  // namespace nvx::dos
