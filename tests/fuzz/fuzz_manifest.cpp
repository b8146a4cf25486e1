// libFuzzer target of NVXSAFE's manifest reader: the input is SET.INI of a drive whose slot A holds two saved
// copies; NVXSAFE lists the set and then restores it, on the emulated PC. Whatever the manifest says, the
// program stays in its buffers and on the drive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/emu_machine.h"
#include "nvxsafe.h"
#include "saved_set.h"
#include "support/temp_drive.h"

namespace {

using nvx::dos::testing_support::WriteHostFile;

const testsupport::TempDrive& Drive() {
  static const testsupport::TempDrive drive(testsupport::DriveLayout::Empty, "fuzz");
  return drive;
}

void Run(nvx::dos::EmuMachine& machine, const char* tail) {
  char psp[128] = {};
  uint16_t length = 0;
  while (tail[length] != '\0') {
    psp[length] = tail[length];
    ++length;
  }
  psp[length] = '\r';
  nvx::dos::NVXSAFEMAIN(machine, psp, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& root = Drive().root();
  WriteHostFile(root / "NORVO/LASTGOOD/A/F1.SAV", "[boot]\r\ndisplay.drv=NVX4.DRV\r\n");
  WriteHostFile(root / "NORVO/LASTGOOD/A/F2.SAV", "[desktop]\r\n");
  WriteHostFile(root / "NORVO/LASTGOOD/SET.INI", std::string(reinterpret_cast<const char*>(data), size));
  nvx::dos::EmuMachine machine(root);
  machine.setFreeBytes(1u << 20);
  Run(machine, "");
  Run(machine, "/R");
  return 0;
}
