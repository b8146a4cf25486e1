// nvxinf plan: the drive is copied into the tool's scratch directory and becomes C: of a session; the row's
// mode goes through the library's confirmation (with the preview answered yes) and its apply step there, and
// the files of the Windows directory are compared before and after.
#include "nvxinf/plan.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nvxinf/rawlines.h"
#include "nvxinf/session.h"
#include "nvxmoded.h"
#include "select/apply.h"
#include "select/catalogue.h"
#include "select/globals.h"

namespace fs = std::filesystem;

namespace nvxinf {

namespace {

constexpr int kTextSize = 256;

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files the apply step writes all lie directly in the Windows directory: system.ini, win.ini, the work
// sections' INI files and win.com. Their bytes, by upper-case name; the utility's own directory and
// anything else on the drive are left out.
std::map<std::string, std::string> WindowsFiles(const fs::path& windowsDir)
{
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(windowsDir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    files[name] = ReadBytes(entry.path());
  }
  return files;
}

// An INI text as its sections, in file order, each with its lines (blank lines and comments left out).
struct IniSection {
  std::string name;
  std::vector<std::string> lines;
};

std::vector<IniSection> Sections(const std::string& text)
{
  std::vector<IniSection> sections;
  const RawLines raw(text);
  for (int line = 1; line <= raw.lineCount(); ++line) {
    if (const auto header = raw.headerName(line)) {
      sections.push_back(IniSection{*header, {}});
    } else if (raw.hasContent(line)) {
      if (sections.empty()) sections.push_back(IniSection{"", {}});
      sections.back().lines.emplace_back(TrimBlanks(raw.text(line)));
    }
  }
  return sections;
}

std::string KeyOf(const std::string& line)
{
  const size_t equals = line.find('=');
  return equals == std::string::npos ? line : std::string(TrimBlanks(std::string_view(line).substr(0, equals)));
}

int CountKey(const std::vector<std::string>& lines, const std::string& key)
{
  int count = 0;
  for (const auto& line : lines) count += SameIgnoringCase(KeyOf(line), key) ? 1 : 0;
  return count;
}

// The changes of one INI file, section by section: a key that stands once before and after and changed its
// line is "changed"; every other line that came or went is "added" or "removed" (so one more "device=" line
// of several shows as added).
void PrintIniChanges(FILE* out, const std::string& name, const std::string& before, const std::string& after)
{
  const auto oldSections = Sections(before);
  const auto newSections = Sections(after);
  fprintf(out, "%s\n", name.c_str());
  const auto find = [](const std::vector<IniSection>& sections, const std::string& section) -> const IniSection* {
    for (const auto& s : sections)
      if (SameIgnoringCase(s.name, section)) return &s;
    return nullptr;
  };
  std::vector<std::string> order;
  for (const auto& s : oldSections) order.push_back(s.name);
  for (const auto& s : newSections)
    if (!find(oldSections, s.name)) order.push_back(s.name);

  const std::vector<std::string> none;
  for (const std::string& section : order) {
    const IniSection* was = find(oldSections, section);
    const IniSection* now = find(newSections, section);
    const auto& oldLines = was ? was->lines : none;
    const auto& newLines = now ? now->lines : none;
    std::vector<std::string> changes;
    for (const auto& line : newLines) {
      if (std::find(oldLines.begin(), oldLines.end(), line) != oldLines.end()) continue;
      const std::string key = KeyOf(line);
      if (CountKey(oldLines, key) == 1 && CountKey(newLines, key) == 1) {
        for (const auto& old : oldLines)
          if (SameIgnoringCase(KeyOf(old), key)) changes.push_back("  ~ " + old + "  ->  " + line);
      } else {
        changes.push_back("  + " + line);
      }
    }
    for (const auto& line : oldLines) {
      if (std::find(newLines.begin(), newLines.end(), line) != newLines.end()) continue;
      const std::string key = KeyOf(line);
      if (CountKey(oldLines, key) == 1 && CountKey(newLines, key) == 1) continue;   // shown as changed
      changes.push_back("  - " + line);
    }
    if (changes.empty()) continue;
    fprintf(out, "  [%s]%s\n", section.c_str(), was ? "" : " (new section)");
    for (const auto& change : changes) fprintf(out, "%s\n", change.c_str());
  }
}

// The rate-list row of a refresh rate for an entry: the offered labels counted in order; -1 when the rate is
// not offered. Also the offered rates, for the message.
int RateRow(int16_t entry, int hz, std::string& offered)
{
  const RateSet& set = g_rateTable[g_rateSetIndex[entry]];
  int row = 0;
  int found = -1;
  for (int index = 0; index < kRateLabelSlots && set.labels[index][0] != '\0'; ++index) {
    if (set.labels[index][0] == '-') continue;
    if (XATOL(set.labels[index]) == hz) found = row;
    offered += (offered.empty() ? "" : ", ") + std::string(set.labels[index]);
    ++row;
  }
  return found;
}

// The win.com pieces of an entry as the apply step takes them: field 5 (logo code) and field 9 (logo data).
std::vector<std::string> WinComPieces(const char* infPath, int16_t entry)
{
  AINISECT display;
  std::vector<std::string> pieces{"WIN.CNF"};
  if (!display.READ(infPath, "display", 1)) return pieces;
  for (int16_t i = 0; i <= entry; ++i)
    if (!display.NEXTNAME()) return pieces;
  const char* logoCode = display.NEXTFIELD(4);
  const char* name = nullptr;
  if (InfFileName(logoCode, &name) == kInfFileOk) pieces.emplace_back(name);
  const char* logoData = display.NEXTFIELD(3);
  if (InfFileName(logoData, &name) == kInfFileOk) pieces.emplace_back(name);
  return pieces;
}

}  // namespace

int RunPlan(const PlanOptions& options, FILE* out, FILE* err)
{
  std::error_code ec;
  if (!fs::is_directory(options.drive / "WINDOWS" / "SYSTEM", ec)) {
    fprintf(err, "nvxinf: %s is not a drive with a WINDOWS\\SYSTEM directory\n", options.drive.c_str());
    return 2;
  }
  ScratchDir scratch;
  const fs::path copy = scratch.path() / "c";
  fprintf(err, "nvxinf: copying %s to a scratch drive\n", options.drive.c_str());
  try {
    CopyTree(options.drive, copy);
  } catch (const fs::filesystem_error& e) {
    fprintf(err, "nvxinf: cannot copy the drive: %s\n", e.what());
    return 2;
  }

  ToolSession session({{'C', copy}});
  char infPath[kTextSize] = {};
  if (FindInfPath(infPath) != 0) {
    fprintf(err, "nvxinf: the drive has no OEMn.INF of the utility in C:\\WINDOWS\\SYSTEM (message 1042)\n");
    return 2;
  }
  if (const int16_t loaded = LoadCatalogueFrom(infPath); loaded != 0) {
    fprintf(err, "nvxinf: the utility cannot load its mode catalogue from %s (message %d); run nvxinf check on it\n",
            infPath, loaded);
    return 2;
  }
  std::vector<std::string> rows;
  ListModeRows(infPath, [&rows](const char* rowText) {
    std::string text = rowText;
    for (char& c : text) c = c == '\t' ? ' ' : c;
    rows.push_back(text);
  });
  if (options.row < 1 || options.row > static_cast<int>(rows.size())) {
    fprintf(err, "nvxinf: the mode list has no row %d; its rows are:\n", options.row);
    for (size_t r = 0; r < rows.size(); ++r) fprintf(err, "  %2zu  %s\n", r + 1, rows[r].c_str());
    return 2;
  }
  const auto row = static_cast<int16_t>(options.row - 1);
  const int16_t entry = EntryOfRow(ModeRow{row}).value;

  int16_t rateRow = -1;
  if (options.rate) {
    std::string offered;
    rateRow = static_cast<int16_t>(RateRow(entry, *options.rate, offered));
    if (rateRow < 0) {
      fprintf(err, "nvxinf: row %d offers no refresh rate of %d Hz; it offers %s\n", options.row, *options.rate,
              offered.empty() ? "none" : offered.c_str());
      return 2;
    }
  }

  const fs::path windowsDir = copy / "WINDOWS";
  const auto before = WindowsFiles(windowsDir);
  const int32_t winComBefore = FILESIZE(WindowsPaths.windowsDir, "win.com");

  // The confirmation records the row and the rate as a confirmed choice does; the preview is not run: the
  // plan is what happens when the mode is accepted.
  fprintf(err, "nvxinf: applying row %d (%s)%s on the scratch drive\n", options.row, rows[static_cast<size_t>(row)].c_str(),
          options.rate ? (" at " + std::to_string(*options.rate) + " Hz").c_str() : "");
  char text[kTextSize] = {};
  strncpy(text, rows[static_cast<size_t>(row)].c_str(), sizeof(text) - 1);
  int16_t chosenRate = -1;
  const int16_t confirmed = ConfirmChoice(ModeRow{row}, rateRow, options.rate ? 1 : 0, text, &chosenRate,
                                          [](int16_t, int16_t, char*) -> int16_t { return 1; })
                                .value;
  if (confirmed < 0) {
    fprintf(err, "nvxinf: the confirmation did not accept row %d\n", options.row);
    return 2;
  }

  int16_t resultCode = 0;
  uint16_t changed = 0;
  ApplyTarget target(infPath, chosenRate, resultCode, changed);
  const int16_t result = ApplyEntry(target, confirmed);
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  const auto after = WindowsFiles(windowsDir);

  fprintf(out, "Applying row %d: %s%s\n", options.row, rows[static_cast<size_t>(row)].c_str(),
          options.rate ? (" at " + std::to_string(*options.rate) + " Hz").c_str() : "");
  for (const auto& box : session.boxes()) fprintf(out, "The utility would show: %s\n", box.c_str());
  if (result != 0)
    fprintf(out, "The apply step stops with message %d: %s\n", result, LibraryText(result).c_str());
  else if (changed == 0)
    fprintf(out, "This mode is the one Windows runs now: the apply step writes nothing\n");

  bool anything = false;
  for (const auto& [name, bytes] : after) {
    const auto was = before.find(name);
    const std::string old = was == before.end() ? std::string() : was->second;
    if (was != before.end() && old == bytes) continue;
    anything = true;
    if (name == "WIN.COM") {
      fprintf(out, "WIN.COM\n  rebuilt from");
      const auto pieces = WinComPieces(infPath, confirmed);
      const char* separator = " ";
      for (const auto& piece : pieces) {
        fprintf(out, "%s%s (%d bytes)", separator, piece.c_str(), FILESIZE(WindowsPaths.systemDir, piece.c_str()));
        separator = " + ";
      }
      fprintf(out, "\n  size %d bytes, was %d bytes\n", static_cast<int>(bytes.size()), winComBefore);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".INI") == 0) {
      PrintIniChanges(out, name + (was == before.end() ? " (new file)" : ""), old, bytes);
    } else {
      fprintf(out, "%s\n  changed: %zu bytes, was %zu bytes\n", name.c_str(), bytes.size(), old.size());
    }
  }
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) {
      anything = true;
      fprintf(out, "%s\n  removed\n", name.c_str());
    }
  if (!anything) fprintf(out, "No file changes\n");
  fprintf(err, "nvxinf: the drive %s was not written\n", options.drive.c_str());
  return result == 0 ? 0 : 1;
}

}  // namespace nvxinf
