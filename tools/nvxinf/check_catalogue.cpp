// The checks of [OEM], [RefreshRates], [display] and [TRYDISPLAYS]: the mode catalogue as LOADCATALOGUE and
// FILLMODELIST read it, each entry's files as the apply step takes them, and each mode's preview values as
// nvxtest reads them.
#include <cstring>
#include <fstream>
#include <set>

#include <host/run.h>
#include <nvxtest.h>

#include "nvxinf/checker.h"
#include "select/apply.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "select/preview.h"

namespace fs = std::filesystem;

namespace nvxinf {

namespace {

// nvxtest's exit code for a [TRYDISPLAYS] value, run with its own logic on the emulated PC with the
// command tail the preview gives it when no refresh rate is chosen.
uint16_t NvxtestVerdict(const std::string& value, const fs::path& dosDrive)
{
  std::ofstream(dosDrive / "@_@SETUP.TMN", std::ios::binary) << "sample";
  std::error_code ec;
  fs::remove(dosDrive / "@_@SETUP.TMY", ec);
  nvx::dos::EmuMachine machine(dosDrive);
  // The two files named in the tail are the ones prepared above, seen as C: paths on the machine
  // built over dosDrive.
  const std::string tail = " C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  -1 " + value + "  ";
  return nvx::dos::runNvxtest(machine, tail);
}

}  // namespace

void Checker::checkMarker()
{
  char path[256] = {};
  // path is zero-filled and strncpy copies at most 255 bytes, so the last byte stays the
  // terminator. FindInfPath gets a writable copy rather than the constant.
  strncpy(path, kInfDosPath, sizeof(path) - 1);
  // A zero from FindInfPath means the marker was accepted, and there is nothing to report.
  if (FindInfPath(path) == 0) return;
  int line = m_raw.findKey("OEM", "OEM");
  if (!line) line = m_raw.findHeader("OEM");
  add(line ? line : 1, "not-ours",
      "the file does not carry the [OEM] marker OEM=A1B23: the utility does not take it for the system's own "
      "INF (message 1032)");
}

void Checker::checkRates()
{
  int set = 0;
  bool stopped = false;
  // walk returns the section's header line, or 0 when the reader finds no such section. A false
  // from the callback stops the walk at that line.
  const int header = walk("RefreshRates", [&](int line, AINISECT& reader) {
    // set counts the lines accepted so far, so line kMaxRateSets + 1 is reported and ends the
    // walk.
    if (set >= kMaxRateSets) {
      add(line, "too-many-rate-lines",
          Format("[RefreshRates] holds more than %d lines: the utility reads no further than the line before "
                 "this one",
                 kMaxRateSets));
      return false;
    }
    const auto width = Field(reader, 0);
    if (!width || width->empty()) {
      add(line, "rates-end-early", "an empty first field ends the utility's rate list here: no line after it is read");
      return false;
    }
    // m_rateLines grows in step with set, so index s here is the rate-set number that checkRateUse
    // compares with RateSetOfMode.
    m_rateLines.push_back(line);
    Field(reader, 0);   // bits per pixel
    bool refused = false;
    // Rates are read until an empty or absent field. The rate that would be number kMaxRates + 1
    // is reported and ends the line.
    for (int k = 0;; ++k) {
      const auto rate = Field(reader, 0);
      if (!rate || rate->empty()) break;
      if (k == kMaxRates) {
        add(line, "too-many-rates",
            Format("more than %d rates: the utility ignores %s and every rate after it", kMaxRates, rate->c_str()));
        break;
      }
      const auto hz = static_cast<int16_t>(XATOL(rate->c_str()));
      // The loop carries on after a refused rate, so every out-of-range rate on the line is
      // reported before the walk stops.
      if (!RateAccepted(hz)) {
        add(line, "rate-out-of-range",
            Format("the rate %s is out of range (20 to 250 Hz, or negative for a rate that is listed but not "
                   "offered): the utility refuses the file (message 1032) and reads no line after this one",
                   rate->c_str()));
        refused = true;
      }
    }
    ++set;
    if (refused) {
      stopped = true;
      m_catalogueExplained = true;
    }
    // The refused line still counts in set, but returning false stops the walk after it.
    return !refused;
  });
  m_ratesFound = header != 0;
  // m_ratesFound only needs the reader to find the section. m_ratesRead also needs the walk to
  // finish without a refusal, and only then does checkRateUse run.
  m_ratesRead = header != 0 && !stopped;
  if (!header) m_catalogueExplained = true;
  // When the reader finds no section, the catalogue failure counts as explained either way. The
  // problem itself is raised only when the raw text has no header either.
  if (!header && !m_raw.findHeader("RefreshRates")) {
    add(displayLine(), "no-refreshrates",
        "there is no [RefreshRates] section: no mode has rates, and the utility cannot load its catalogue "
        "(message 1032)");
    m_catalogueExplained = true;
  }
}

void Checker::checkRateUse(int16_t catalogue)
{
  if (!m_ratesRead || catalogue != 0) return;
  std::set<int> used;
  for (const Mode& mode : m_modes)
    if (mode.parsed) used.insert(RateSetOfMode(&mode.mode));
  for (size_t s = 0; s < m_rateLines.size(); ++s) {
    if (!used.count(static_cast<int>(s)))
      add(m_rateLines[s], "rate-line-unused",
          "no mode uses this [RefreshRates] line: an earlier line serves its width and colours, or no mode has them");
  }
}

void Checker::checkDisplay()
{
  AINISECT reader;
  // Without [display] no mode is collected, so all later checks that loop over m_modes find
  // nothing.
  if (!reader.READ(kInfDosPath, "display", 1)) {
    add(1, "no-display", "there is no [display] section: the utility offers no mode (message 1042)");
    return;
  }
  std::set<std::string> listed;
  int entry = 0;
  while (const char* name = reader.NEXTNAME()) {
    Mode mode;
    mode.key = name;
    // entry counts every name, repeated or cut ones included, so it is the name's position in the
    // utility's list.
    mode.entry = entry++;
    std::string lower;
    // Only A to Z are lowered, so keys that differ in ASCII case count as the same.
    for (const char c : mode.key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool repeated = !listed.insert(lower).second;
    mode.line = m_raw.findKey("display", mode.key);
    if (!mode.line) {
      // A name of no key in the file: the end of a list of names cut inside a key, reported with the raw
      // keys below.
      m_cutName = mode.key;
      continue;
    }
    // Repeats of a name are neither checked nor added to m_modes; only the first copy is.
    if (repeated) continue;   // reported with the raw keys below
    // The test is equality, not greater-or-equal, so only the first entry past the table is
    // reported. Its message covers every entry after it.
    if (mode.entry == kMaxModes) {
      add(mode.line, "too-many-modes",
          Format("[display] holds more than %d entries: the mode table ends before this one, so it and every "
                 "entry after it are not offered",
                 kMaxModes));
    }
    checkEntry(reader, mode);
    // Entries past the table limit are still checked and kept.
    m_modes.push_back(std::move(mode));
  }
  checkDisplayKeys(listed);
}

// Keys of the raw section that the utility's list of names leaves out, and keys written twice.
void Checker::checkDisplayKeys(const std::set<std::string>& listed)
{
  const int header = m_raw.findHeader("display");
  if (!header) return;
  std::set<std::string> seen;
  bool cutReported = false;
  // Every raw line up to the section's end that has a key is compared with the utility's list.
  for (int line = header + 1; line < m_raw.sectionEndLine(header); ++line) {
    const auto key = m_raw.keyOf(line);
    if (!key) continue;
    std::string lower;
    for (const char c : *key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Duplicates are tested first, so a second copy of a listed key is reported as a duplicate,
    // never as the cut point.
    if (!seen.insert(lower).second) {
      add(line, "display-duplicate-key",
          Format("the key %s appears twice in [display]: the utility reads the first value for both", key->c_str()));
    } else if (!listed.count(lower) && !cutReported) {
      std::string message =
          "the utility's list of [display] names ends in this key (it holds 2998 bytes of names): this entry and "
          "the ones after it are not read";
      if (!m_cutName.empty())
        message += Format("; the name is cut to \"%s\", a key without a value, and the utility cannot load its "
                          "catalogue (message 1032)",
                          m_cutName.c_str());
      add(line, "display-names-cut", message);
      m_catalogueExplained = true;
      cutReported = true;
    }
  }
}

void Checker::checkEntry(AINISECT& reader, Mode& mode)
{
  const std::string value = reader.VALUE();
  const std::string_view rawValue = m_raw.valueOf(mode.line);
  // The value counts as cut only when the utility's copy reached kMaxValue and the raw text is
  // longer.
  if (value.size() >= kMaxValue && rawValue.size() > value.size()) {
    add(mode.line, "display-too-long",
        Format("the value of %s is %zu characters long: the utility reads only the first %zu", mode.key.c_str(),
               rawValue.size(), kMaxValue));
  }

  // The fields as the apply step takes them: 1 to 7, then 9 (8 skipped), then 10.
  std::optional<std::string> field[10];
  // Array slots are zero-based, so field[i] is field i + 1 in messages. field[7] stays empty.
  for (int i = 0; i < 7; ++i) field[i] = Field(reader, 0);
  field[8] = Field(reader, 1);
  field[9] = Field(reader, 0);
  // mode.triple is field 3 and mode.work is field 10; mode.work is empty when the field is absent.
  mode.triple = field[2];
  mode.work = field[9].value_or("");

  checkDescription(mode, field[1]);
  checkFiles(mode, field);
}

void Checker::checkDescription(Mode& mode, const std::optional<std::string>& description)
{
  const char* key = mode.key.c_str();
  if (!description || description->empty()) {
    add(mode.line, "description",
        Format("%s has no description: the mode list leaves it out, and the utility cannot load its catalogue "
               "(message 1032)",
               key));
    m_catalogueExplained = true;
    return;
  }
  // A missing or unparsable description returns before parsed is set. checkTryDisplays,
  // checkRateUse and the rate-line check then pass this mode by.
  if (PARSEMODETEXT(description->c_str(), &mode.mode) != 0) {
    add(mode.line, "description",
        Format("the description %s of %s does not parse: the utility expects the chip name, the resolution "
               "WIDTHxHEIGHT and the number of colours (16 to 16777216); it cannot load its catalogue (message "
               "1032)",
               description->c_str(), key));
    m_catalogueExplained = true;
    return;
  }
  mode.parsed = true;
  // PARSEASPECT writes into a copy, so mode.mode keeps the values from the description; only the
  // parse result is used.
  ModeEntry triple = mode.mode;
  // A missing triple is reported with the entry's other missing fields.
  if (mode.triple && !mode.triple->empty() &&
      PARSEASPECT(mode.triple->c_str(), &triple.aspect, &triple.logPixelsX, &triple.logPixelsY) != 0) {
    m_catalogueExplained = true;
    add(mode.line, "triple",
        Format("the font-resolution triple %s of %s does not parse: the utility expects three numbers (aspect "
               "and logical pixels per inch across and down) and cannot load its catalogue (message 1032)",
               mode.triple->c_str(), key));
  }
  // A missing triple explains the catalogue failure here, but checkFiles is where it is reported.
  if (!mode.triple || mode.triple->empty()) m_catalogueExplained = true;
  // Without a [RefreshRates] section the reader finds, every mode lacks its line for that one reason.
  if (m_ratesFound && RateSetOfMode(&mode.mode) < 0) {
    add(mode.line, "no-rate-line",
        Format("no [RefreshRates] line serves %s (%d pixels wide, %d colours): the utility cannot load its "
               "catalogue (message 1032)",
               key, mode.mode.width, mode.mode.colors));
    m_catalogueExplained = true;
  }
  // checkTryDisplays runs only for parsed descriptions, since its key is built from mode.mode.
  checkTryDisplays(mode);
}

void Checker::checkTryDisplays(const Mode& mode)
{
  char key[32] = {};
  TRYDISPLAYSKEY(&mode.mode, key, sizeof(key));
  char value[256] = {};
  GetPrivateProfileString("TRYDISPLAYS", key, "~", value, sizeof(value), kInfDosPath);
  // The default "~" has length 1, so a missing key and any one-character value both end up here as
  // a note.
  if (strlen(value) < 2) {
    note(mode.line, "no-trydisplays",
        Format("[TRYDISPLAYS] has no key %s for %s: the mode is never previewed, only asked about", key,
               mode.key.c_str()));
    return;
  }
  const int line = m_raw.findKey("TRYDISPLAYS", key);
  // m_scratch serves as the emulated machine's drive.
  const uint16_t verdict = NvxtestVerdict(value, m_scratch);
  const char* reason = nullptr;
  if (verdict == nvx::dos::ERR_ARGUMENTS) reason = "its first number, the refresh class, is missing";
  if (verdict == nvx::dos::ERR_CLASS) reason = "its first number, the refresh class, is outside 0 to A (hexadecimal)";
  if (verdict == nvx::dos::ERR_RATE) reason = "the rate index is above A (hexadecimal)";
  // Exit codes other than the three named above produce no report.
  if (reason)
    add(line ? line : mode.line, "trydisplays-refused",
        Format("nvxtest refuses the value %s=%s with error %u: %s", key, value, verdict, reason));
}

void Checker::checkFiles(Mode& mode, const std::optional<std::string> (&field)[10])
{
  struct FileField {
    int index;
    const char* what;
    // 0 marks the display driver. Without that file the mode is left out of the list, rather than
    // failing to apply.
    int missingResult;   // what the utility does without the file
  };
  static constexpr FileField kFiles[] = {
      {0, "display driver", 0}, {3, "286 grabber", kNotInstalled}, {4, "logo code", kNotInstalled},
      {5, "virtual display device", kNotInstalled}, {6, "386 grabber", kNotInstalled}, {8, "logo data", kNotInstalled},
  };
  for (const FileField& file : kFiles) {
    const std::optional<std::string>& text = field[file.index];
    const char* name = nullptr;
    // InfFileName sorts the field into missing, unsafe or usable. Only a usable field sets name
    // and goes on to the drive check.
    const int16_t state = InfFileName(text ? text->c_str() : nullptr, &name);
    if (state == kInfFileMissing) {
      add(mode.line, "missing-field",
          Format("field %d of %s (the %s) is missing: applying this mode fails (message 1032)", file.index + 1,
                 mode.key.c_str(), file.what));
      continue;
    }
    if (state == kInfFileUnsafe) {
      add(mode.line, "outside-directory",
          Format("field %d of %s names %s, which reaches outside the system directory: applying this mode fails "
                 "(message 1032)",
                 file.index + 1, mode.key.c_str(), text->c_str()));
      continue;
    }
    // Field 7 is the 386 grabber, and checkGrabberSections uses its name as a section name. It is
    // kept before the existence check, so its section is checked even when the file is absent.
    if (file.index == 6) mode.grabber = name;
    // File existence is checked only when a drive was given.
    if (m_withDrive && !EXISTSINDIR(WindowsPaths.systemDir, name)) {
      if (file.missingResult == 0)
        add(mode.line, "missing-file",
            Format("%s is not in the system directory: the mode list leaves %s out", name, mode.key.c_str()));
      else
        add(mode.line, "missing-file",
            Format("%s (the %s) is not in the system directory: applying %s fails (message %d)", name, file.what,
                   mode.key.c_str(), file.missingResult));
    }
  }
  // The missing triple is reported here so that it sits with the entry's other missing fields.
  if (!mode.triple || mode.triple->empty())
    add(mode.line, "missing-field",
        Format("field 3 of %s (the font-resolution triple) is missing: the utility cannot load its catalogue (message "
               "1032)",
               mode.key.c_str()));
}

}  // namespace nvxinf
