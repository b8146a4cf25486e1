// nvxinf check: the INF is copied into the tool's scratch directory (drive D:), the drive given with --drive,
// or an empty one, is C:, and the checker reads the copy on a session of the platform.
#include "nvxinf/check.h"

#include <fstream>
#include <sstream>
#include <string>

#include "nvxinf/checker.h"
#include "nvxinf/session.h"

namespace fs = std::filesystem;

namespace nvxinf {

namespace {

bool ReadHostFile(const fs::path& path, std::string& bytes)
{
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return !in.bad();
}

}  // namespace

int RunCheck(const CheckOptions& options, FILE* out, FILE* err)
{
  std::string bytes;
  if (!ReadHostFile(options.file, bytes)) {
    fprintf(err, "nvxinf: cannot read %s\n", options.file.c_str());
    return 2;
  }
  std::error_code ec;
  if (options.drive && !fs::is_directory(*options.drive / "WINDOWS" / "SYSTEM", ec)) {
    fprintf(err, "nvxinf: %s is not a drive with a WINDOWS\\SYSTEM directory\n", options.drive->c_str());
    return 2;
  }

  ScratchDir scratch;
  const fs::path infDir = scratch.path() / "inf";
  const fs::path dosDir = scratch.path() / "dos";
  const fs::path scratchC = scratch.path() / "c";
  fs::create_directories(infDir);
  fs::create_directories(dosDir);
  fs::create_directories(scratchC / "WINDOWS" / "SYSTEM");
  std::ofstream(infDir / "CHECK.INF", std::ios::binary) << bytes;

  fprintf(err, "nvxinf: checking %s%s\n", options.file.c_str(),
          options.drive ? (" against the drive " + options.drive->string()).c_str() : "");
  ToolSession session({{'C', options.drive ? *options.drive : scratchC}, {'D', infDir}});

  // The utility's reader must be able to load the file at all; what it says when it cannot is its message.
  {
    AINISECT probe;
    probe.READ(kInfDosPath, "OEM", 0);
    if (!probe.TextLoaded()) {
      std::string reason = session.boxes().empty() ? "the utility's reader cannot load it" : session.boxes().front();
      fprintf(err, "nvxinf: the utility cannot read %s: %s\n", options.file.c_str(), reason.c_str());
      return 2;
    }
  }

  const RawLines raw(bytes);
  Report report;
  Checker(raw, report, options.drive.has_value(), dosDir).run();
  for (const std::string& box : session.boxes()) fprintf(err, "nvxinf: the library showed: %s\n", box.c_str());

  const std::string name = options.file.string();
  if (options.json)
    report.printJson(out, name);
  else
    report.printText(out, name);
  const size_t problems = report.count(Severity::Problem);
  const size_t notes = report.count(Severity::Note);
  fprintf(err, "nvxinf: %zu problem%s, %zu note%s\n", problems, problems == 1 ? "" : "s", notes, notes == 1 ? "" : "s");
  return report.clean() ? 0 : 1;
}

}  // namespace nvxinf
