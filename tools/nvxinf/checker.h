// The checker behind `nvxinf check`. Every reading goes through the library: AINISECT for sections, lines,
// keys and fields, the catalogue's parsers and rate table for [display] and [RefreshRates], the apply step's
// rules for file fields, font lines and work sections, and nvxtest's own logic for [TRYDISPLAYS] values. The
// raw lines of the file serve only to put line numbers on what the library reports.
//
//   checker.cpp          the run, and the walk of a section read in whole-file mode (headers, early ends)
//   check_catalogue.cpp  [OEM], [RefreshRates], [display] and [TRYDISPLAYS]
//   check_sections.cpp   font sections, grabber font sections and work sections
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "nvxinf/rawlines.h"
#include "nvxinf/report.h"
#include "nvxmoded.h"
#include "select/catalogue_types.h"

namespace nvxinf {

// Where the checked copy of the INF lies in the session (drive D: is the tool's scratch directory).
inline constexpr char kInfDosPath[] = "D:\\CHECK.INF";
inline constexpr int kNotInstalled = 1038;
inline constexpr size_t kMaxValue = 255;                 // the longest value or line the utility's reader holds
inline constexpr int kMaxRates = kRateLabelSlots - 1;    // rates a [RefreshRates] line can offer

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The next field of the reader's current value or line (NEXTFIELD), copied; nothing when there is none.
std::optional<std::string> Field(AINISECT& reader, int16_t skip);
// QUOTETRIM of a copy.
std::string QuoteTrimmed(const std::string& text);

// One [display] entry as the catalogue and the apply step see it.
struct Mode {
  std::string key;
  int line = 0;
  int entry = 0;
  bool parsed = false;                 // description parsed: `mode` holds its resolution and colours
  ModeEntry mode{};
  std::optional<std::string> triple;   // field 3 as written
  std::string grabber;                 // field 7 without its disk prefix, when usable
  std::string work;                    // field 10
};

class Checker {
public:
  Checker(const RawLines& raw, Report& report, bool withDrive, const std::filesystem::path& scratch)
      : m_raw(raw), m_report(report), m_withDrive(withDrive), m_scratch(scratch)
  {
  }
  void run();

private:
  void add(int line, const char* kind, std::string message) { m_report.add(line, kind, std::move(message)); }
  void note(int line, const char* kind, std::string message);
  // The line of [display]'s header, where findings about the whole catalogue go.
  int displayLine() const;

  // ---- Sections read in whole-file mode -------------------------------------------------------------------
  // The line of the header that the reader matched, looking back from where its lines start.
  int readerHeaderLine(const char* name, int32_t start) const;
  // A section the reader does not find although a header of that name stands in the file (the case rule), or
  // stands there after a ';'.
  bool reportHeaderNotFound(const char* name);
  // Reads a section with the library's reader in whole-file mode and hands each line it returns, with its
  // line number, to `each` until that answers false; then reports what the reader leaves unread. Returns
  // 0 when the reader finds no section (after reporting a header it misses), else the header's line.
  int walk(const char* name, const std::function<bool(int line, AINISECT& reader)>& each);
  // The reader's section ends before the next header: say where and why, when lines are left unread.
  void reportEarlyEnd(const char* name, size_t end, int rawEnd);

  // ---- [OEM] ----------------------------------------------------------------------------------------------
  void checkMarker();

  // ---- [RefreshRates] -------------------------------------------------------------------------------------
  void checkRates();
  void checkRateUse(int16_t catalogue);

  // ---- [display] ------------------------------------------------------------------------------------------
  void checkDisplay();
  // Keys of the raw section that the utility's list of names leaves out, and keys written twice.
  void checkDisplayKeys(const std::set<std::string>& listed);
  void checkEntry(AINISECT& reader, Mode& mode);
  void checkDescription(Mode& mode, const std::optional<std::string>& description);
  void checkTryDisplays(const Mode& mode);
  void checkFiles(Mode& mode, const std::optional<std::string> (&field)[10]);

  // ---- Font sections --------------------------------------------------------------------------------------
  void checkFontSection(const char* section);

  // ---- Grabber font sections -----------------------------------------------------------------------------
  void checkGrabberSections();

  // ---- Work sections --------------------------------------------------------------------------------------
  void checkWorkSections();
  void checkWorkSection(const Mode& mode);
  // Without a drive the work section's INI files are made empty in the scratch Windows directory, so that
  // the check pass judges the section and not a missing file.
  void prepareIni(const std::string& ini);

  const RawLines& m_raw;
  Report& m_report;
  bool m_withDrive;
  std::filesystem::path m_scratch;
  std::vector<Mode> m_modes;
  std::vector<int> m_rateLines;   // line of each rate set read, in table order
  bool m_ratesFound = false;   // the reader found [RefreshRates]
  bool m_ratesRead = false;    // ... and read it to its end
  bool m_catalogueExplained = false;
  std::string m_cutName;       // a [display] name the reader lists that no key of the file has
};

}  // namespace nvxinf
