// Runs a DOS program in DOSBox, headless, on a host directory mounted as drive C:, and reports the
// return code the program ended with (and, for a command run from C:, what it wrote to standard output).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nvx::dos::testing_support {

struct DosboxRun {
  bool started = false;             // DOSBox could be started at all
  bool timedOut = false;            // killed after the host time-out
  int exitStatus = -1;              // DOSBox's own exit status
  std::optional<int> errorLevel;    // the return code of the program (0 to 255)
  std::chrono::duration<double> elapsed{};
  std::string log;                  // what DOSBox printed, for failure messages
  std::string output;               // runCommandInDosbox: the command's standard output, as written
};

// More for a run: small helper programs put on D: beside the program, and batch lines run before it.
struct DosboxExtras {
  std::vector<std::pair<std::string, std::string>> helpers;   // file name on D:, its bytes
  std::string before;                                         // batch lines, each ended by CR LF
};

// The DOSBox binary, when one is installed and executable.
std::optional<std::filesystem::path> findDosbox();

// Copies the program image to a second drive D:, runs "D:\<name> <arguments>" with C: as the current
// drive, and then leaves DOSBox. DOSBox is started with an argument vector (never a shell) and killed when
// it runs longer than the time-out.
DosboxRun runInDosbox(const std::filesystem::path& dosbox, const std::filesystem::path& driveC,
                      const std::filesystem::path& image, std::string_view arguments,
                      const DosboxExtras& extras = {}, std::chrono::seconds timeout = std::chrono::seconds(120));

// Runs a command line ("C:\NORVO\NVXSAFE.EXE /R") as it stands, with C: as the current drive and its
// standard output redirected to a file on the scratch drive D:, and then leaves DOSBox.
DosboxRun runCommandInDosbox(const std::filesystem::path& dosbox, const std::filesystem::path& driveC,
                             std::string_view command, const DosboxExtras& extras = {},
                             std::chrono::seconds timeout = std::chrono::seconds(120));

}  // namespace nvx::dos::testing_support
