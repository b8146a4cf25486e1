// nvxinf: checks a maker's OEMn.INF line by line, and shows what applying a mode would write.
//
//   nvxinf check FILE [--drive DIR] [--json]
//   nvxinf plan --drive DIR ROW [--rate HZ]
//
// Findings and plans go to standard output; progress and errors to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <plat/input.h>

#include "nvxinf/check.h"
#include "nvxinf/plan.h"

namespace {

// Printed whole to standard output for --help, and after a problem line on standard error by
// Usage; the exit statuses it lists are what RunCheck and RunPlan return.
constexpr char kUsage[] =
    "Usage:\n"
    "  nvxinf check FILE [--drive DIR] [--json]\n"
    "  nvxinf plan --drive DIR ROW [--rate HZ]\n"
    "  nvxinf --help\n"
    "\n"
    "check  reads an OEMn.INF as the video mode utility reads it and reports every problem with its line\n"
    "       number: section headers the utility will not find, lines that end a section early, [display]\n"
    "       values that do not parse, modes without a [RefreshRates] line or a [TRYDISPLAYS] key, rates out\n"
    "       of range, font lines that match no mode, work-section lines that are skipped or refused, and\n"
    "       names that reach outside their directory. With --drive DIR (the directory that stands for C:),\n"
    "       also every file a mode names that is missing from C:\\WINDOWS\\SYSTEM. --json prints the\n"
    "       findings as one JSON object.\n"
    "       Exit status: 0 clean, 1 problems found, 2 the file cannot be read.\n"
    "\n"
    "plan   applies the mode of row ROW of the mode list (numbered from 1, as the list shows it) to a\n"
    "       scratch copy of the drive, with the utility's own confirmation and apply step, and prints what\n"
    "       would change: the sections and keys of each INI file added (+), changed (~) and removed (-),\n"
    "       and win.com's pieces and size. --rate HZ chooses a refresh rate with the mode. The drive\n"
    "       itself is never written.\n"
    "       Exit status: 0 planned, 1 the apply step refuses the mode, 2 bad arguments or unreadable drive.\n";

// Every argument error goes through here, so each such error ends with exit status 2, the status
// the usage text gives for bad arguments.
int Usage(const char* problem)
{
  fprintf(stderr, "nvxinf: %s\n\n%s", problem, kUsage);
  return 2;
}

// Base-10 only, and the whole text must be a number: "60" gives 60, while "60Hz" and "" give
// nothing. The ±100000 bound keeps the value within an int before the cast.
std::optional<int> Number(const char* text)
{
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  if (!*text || *end || value < -100000 || value > 100000) return std::nullopt;
  return static_cast<int>(value);
}

// The first argument not starting with "--" is the file; a second such argument is reported as
// unknown. --drive takes the next argument as its directory even when that starts with "--".
int Check(const std::vector<std::string>& args)
{
  nvxinf::CheckOptions options;
  bool haveFile = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--drive") {
      if (++i == args.size()) return Usage("--drive needs a directory");
      options.drive = args[i];
    } else if (!haveFile && args[i].rfind("--", 0) != 0) {
      options.file = args[i];
      haveFile = true;
    } else {
      return Usage(("unknown argument " + args[i]).c_str());
    }
  }
  if (!haveFile) return Usage("check needs the INF file");
  // The check's own result becomes the process exit status.
  return nvxinf::RunCheck(options, stdout, stderr);
}

// The row is only parsed here; whether the mode list has that row is decided in RunPlan, which
// lists the rows when it does not.
int Plan(const std::vector<std::string>& args)
{
  nvxinf::PlanOptions options;
  bool haveDrive = false;
  bool haveRow = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--drive") {
      if (++i == args.size()) return Usage("--drive needs a directory");
      options.drive = args[i];
      haveDrive = true;
    } else if (args[i] == "--rate") {
      if (++i == args.size()) return Usage("--rate needs a rate in Hz");
      // Any number within Number's range passes here, negative ones included; whether the mode
      // offers that rate is judged in RunPlan.
      options.rate = Number(args[i].c_str());
      if (!options.rate) return Usage("--rate needs a rate in Hz");
    } else if (!haveRow && Number(args[i].c_str())) {
      options.row = *Number(args[i].c_str());
      haveRow = true;
    } else {
      return Usage(("unknown argument " + args[i]).c_str());
    }
  }
  if (!haveDrive) return Usage("plan needs --drive DIR");
  if (!haveRow) return Usage("plan needs the row of the mode list");
  return nvxinf::RunPlan(options, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv)
{
  // argv[0], the program's own name, is left out, so args[0] is the command.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    fputs(kUsage, stdout);
    return 0;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // An exception from either command ends the run with status 2 and its message on standard error,
  // instead of ending the process without a status of its own.
  try {
    if (args[0] == "check") return Check(rest);
    if (args[0] == "plan") return Plan(rest);
  } catch (const std::exception& e) {
    fprintf(stderr, "nvxinf: %s\n", e.what());
    return 2;
  } catch (const plat::InputExhausted& e) {
    // The library waited for a person (a window other than a message box): nothing will ever answer it.
    fprintf(stderr, "nvxinf: %s\n", e.what());
    return 2;
  }
  // Reached only when the first argument is neither a known command nor a help word.
  return Usage(("unknown command " + args[0]).c_str());
}
