// The DOS box as `win` and the tests see it: the DOS programs that WinExec started in DOSBox, how many still
// run, and what each left when it ended.
//
// Each DOS box runs one program through the platform's loader, which starts it with DOS's EXEC call and
// answers the maker's refresh-rate BIOS call as the session's emulated board (SessionSettings::board).
// Every function is thread-safe. Ending a session ends the DOS boxes still running first.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// What a DOS box left when DOSBox ended.
struct DosBoxReport {
  std::string program;                    // the DOS path it ran ("C:\DOS\PROG.COM")
  std::string tail;                       // the command tail, byte for byte as the program got it
  std::optional<int> exitCode;            // the program's return code (0..255); none when it did not end by
                                          // itself: not started, or its DOS box was ended first
  std::string result;                     // the loader's result line ("EXIT 3 0", "EXEC-ERROR 2"), or empty
  std::vector<std::string> boardLog;      // its mode and rate calls to the board, in order ("RATE BH=01
                                          // CX=0001 AL=12", "MODE AX=0013", "MODE AX=4F02 BX=0101")
  std::filesystem::path workDirectory;    // where the box's private files were; removed when it ended
};

// DOS boxes of this process running now.
unsigned RunningDosBoxes();

// Waits up to `timeout` of real time until no DOS box runs; true when none runs. The report of every box
// that ended is in FinishedDosBoxes() by then.
bool WaitForDosBoxes(std::chrono::milliseconds timeout);

// Reports of the DOS boxes that ended, oldest first, until they are forgotten.
std::vector<DosBoxReport> FinishedDosBoxes();
void ForgetFinishedDosBoxes();

}  // namespace plat
