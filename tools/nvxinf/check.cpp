// The checks of an OEMn.INF. Every reading goes through the library: AINISECT for sections, lines, keys and
// fields, the catalogue's parsers and rate table for [display] and [RefreshRates], the apply step's rules
// for file fields, font lines and work sections, and nvxtest's own logic for [TRYDISPLAYS] values. The raw
// lines of the file serve only to put line numbers on what the library reports.
#include "nvxinf/check.h"

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <host/run.h>
#include <nvxtest.h>

#include "nvxinf/rawlines.h"
#include "nvxinf/report.h"
#include "nvxinf/session.h"
#include "nvxmoded.h"
#include "select/apply.h"
#include "select/catalogue.h"
#include "select/globals.h"
#include "select/preview.h"

namespace fs = std::filesystem;

namespace nvxinf {

namespace {

constexpr char kInfDosPath[] = "D:\\CHECK.INF";
constexpr int kBadFormat = 1032;
constexpr int kNotInstalled = 1038;
constexpr size_t kMaxValue = 255;    // the longest value or line the utility's reader holds
constexpr int kMaxRates = kRateLabelSlots - 1;

// The font sections of the apply step, in its order.
constexpr const char* kFontSections[] = {"oemfonts", "fixedfonts", "sysfonts", "fonts"};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

std::optional<std::string> Field(AINISECT& reader, int16_t skip)
{
  const char* field = reader.NEXTFIELD(skip);
  if (!field) return std::nullopt;
  return std::string(field);
}

// QUOTETRIM of a copy.
std::string QuoteTrimmed(const std::string& text)
{
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return QUOTETRIM(copy.data());
}

bool StartsUpper(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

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

// nvxtest's exit code for a [TRYDISPLAYS] value, run with its own logic on the emulated PC with the
// command tail the preview gives it when no refresh rate is chosen.
uint16_t NvxtestVerdict(const std::string& value, const fs::path& dosDrive)
{
  std::ofstream(dosDrive / "@_@SETUP.TMN", std::ios::binary) << "sample";
  std::error_code ec;
  fs::remove(dosDrive / "@_@SETUP.TMY", ec);
  nvx::dos::EmuMachine machine(dosDrive);
  const std::string tail = " C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN  -1 " + value + "  ";
  return nvx::dos::runNvxtest(machine, tail);
}

class Checker {
public:
  Checker(const RawLines& raw, Report& report, bool withDrive, const fs::path& scratch)
      : m_raw(raw), m_report(report), m_withDrive(withDrive), m_scratch(scratch)
  {
  }

  void run()
  {
    checkMarker();
    const int16_t catalogue = LOADCATALOGUEFROM(kInfDosPath);
    checkRates();
    checkDisplay();
    checkRateUse(catalogue);
    for (const char* section : kFontSections) checkFontSection(section);
    checkGrabberSections();
    checkWorkSections();
    if (catalogue != 0 && !m_catalogueExplained)
      add(displayLine(), "catalogue-fails",
          Format("the utility cannot load its mode catalogue from this file (message %d)", catalogue));
  }

private:
  void add(int line, const char* kind, std::string message) { m_report.add(line, kind, std::move(message)); }
  void note(int line, const char* kind, std::string message)
  {
    m_report.add(line, kind, std::move(message), Severity::Note);
  }

  // The line of [display]'s header, where findings about the whole catalogue go.
  int displayLine() const
  {
    const int line = m_raw.findHeader("display");
    return line ? line : 1;
  }

  // ---- Sections read in whole-file mode -------------------------------------------------------------------

  // The line of the header that the reader matched, looking back from where its lines start.
  int readerHeaderLine(const char* name, int32_t start) const
  {
    const std::string pattern = BRACKETSECT(name);
    for (int line = m_raw.lineOf(start > 0 ? static_cast<size_t>(start - 1) : 0); line >= 1; --line) {
      const std::string text(m_raw.text(line));
      if (STRSTRHC(text.c_str(), pattern.c_str())) return line;
    }
    return 0;
  }

  // A section the reader does not find although a header of that name stands in the file: the case rule.
  bool reportHeaderNotFound(const char* name)
  {
    const int line = m_raw.findHeader(name);
    if (!line) return false;
    const std::string written = *m_raw.headerName(line);
    add(line, "header-case",
        Format("the utility does not find the header [%s] for its section \"%s\": an upper-case letter of the "
               "name it looks for matches only that letter; write it [%s]",
               written.c_str(), name, name));
    return true;
  }

  // Reads a section with the library's reader in whole-file mode and hands each line it returns, with its
  // line number, to `each` until that answers false; then reports what the reader leaves unread. Returns
  // 0 when the reader finds no section (after reporting a header it misses), else the header's line.
  int walk(const char* name, const std::function<bool(int line, AINISECT& reader)>& each)
  {
    AINISECT reader;
    if (!reader.READ(kInfDosPath, name, 0)) {
      reportHeaderNotFound(name);
      return 0;
    }
    const int32_t start = reader.LINEOFFSET();
    const int headerLine = readerHeaderLine(name, start);
    const auto written = m_raw.headerName(headerLine);
    if (headerLine && (!written || !SameIgnoringCase(*written, name))) {
      add(headerLine, "header-in-text",
          Format("the utility takes the \"[%s]\" on this line for the header of [%s] and reads the lines after "
                 "it as that section",
                 name, name));
    }

    bool calling = true;
    for (;;) {
      const int32_t before = reader.LINEOFFSET();
      if (before < 0 || !reader.NEXTLINE()) break;
      int32_t after = reader.LINEOFFSET();
      if (after <= before) after = before + 1;
      int first = 0;
      int content = 0;
      for (int line = m_raw.lineOf(static_cast<size_t>(before)); line <= m_raw.lineOf(static_cast<size_t>(after - 1));
           ++line) {
        if (!m_raw.hasContent(line)) continue;
        if (!first) first = line;
        ++content;
      }
      // Blank and comment lines give their blanks to the line after them; at the end of a section, with no
      // line after them, the reader returns them as a line of blanks, which every reader of a section passes
      // over.
      if (!first) continue;
      if (content > 1)
        add(first, "lines-joined",
            Format("the utility reads this line and the next as one line of [%s]: the next line's fields land "
                   "in this one",
                   name));
      if (strlen(reader.VALUE()) >= kMaxValue)
        add(first, "line-too-long",
            Format("this line of [%s] is longer than the %zu characters the utility reads: the rest is dropped",
                   name, kMaxValue));
      if (calling) calling = each(first, reader);
    }

    if (headerLine && written) {
      const int rawEnd = m_raw.sectionEndLine(headerLine);
      const size_t trueEnd = m_raw.startOf(rawEnd);
      const int32_t end = reader.SECTIONENDOFFSET();
      if (end >= 0 && static_cast<size_t>(end) < trueEnd) reportEarlyEnd(name, static_cast<size_t>(end), rawEnd);
    }
    return headerLine ? headerLine : 1;
  }

  // The reader's section ends before the next header: say where and why, when lines are left unread.
  void reportEarlyEnd(const char* name, size_t end, int rawEnd)
  {
    const std::string& bytes = m_raw.bytes();
    const int endLine = m_raw.lineOf(end);
    bool unread = false;
    for (int line = endLine + 1; line < rawEnd; ++line) unread = unread || m_raw.hasContent(line);
    const std::string_view rest = TrimBlanks(std::string_view(bytes).substr(end, m_raw.startOf(endLine + 1) - end));
    unread = unread || (rest.size() > 1 && rest.front() != ';');
    if (!unread) return;
    if (end < bytes.size() && bytes[end] == '[') {
      add(endLine, "section-ends-early",
          Format("the \"[\" on this line ends [%s] for the utility (any \"[\" outside a comment starts a section, "
                 "also one inside quotes): the lines after it are not read",
                 name));
    } else if (end > 0 && bytes[end - 1] == '\x1A') {
      add(endLine, "section-ends-early",
          Format("the ^Z (end-of-file mark) on this line ends what the utility reads of [%s]", name));
    } else {
      add(endLine, "section-ends-early",
          Format("the utility's reading of [%s] ends on this line (a NUL byte ends the file's text)", name));
    }
  }

  // ---- [OEM] ----------------------------------------------------------------------------------------------

  void checkMarker()
  {
    char path[256] = {};
    strncpy(path, kInfDosPath, sizeof(path) - 1);
    if (FINDINFPATH(path) == 0) return;
    int line = m_raw.findKey("OEM", "OEM");
    if (!line) line = m_raw.findHeader("OEM");
    add(line ? line : 1, "not-ours",
        "the file does not carry the [OEM] marker OEM=A1B23: the utility does not take it for the system's own "
        "INF (message 1032)");
  }

  // ---- [RefreshRates] -------------------------------------------------------------------------------------

  void checkRates()
  {
    int set = 0;
    bool stopped = false;
    const int header = walk("RefreshRates", [&](int line, AINISECT& reader) {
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
      m_rateLines.push_back(line);
      Field(reader, 0);   // bits per pixel
      bool refused = false;
      for (int k = 0;; ++k) {
        const auto rate = Field(reader, 0);
        if (!rate || rate->empty()) break;
        if (k == kMaxRates) {
          add(line, "too-many-rates",
              Format("more than %d rates: the utility ignores %s and every rate after it", kMaxRates, rate->c_str()));
          break;
        }
        const auto hz = static_cast<int16_t>(XATOL(rate->c_str()));
        if (!RATEACCEPTED(hz)) {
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
      return !refused;
    });
    m_ratesFound = header != 0;
    m_ratesRead = header != 0 && !stopped;
    if (!header) m_catalogueExplained = true;
    if (!header && !m_raw.findHeader("RefreshRates")) {
      add(displayLine(), "no-refreshrates",
          "there is no [RefreshRates] section: no mode has rates, and the utility cannot load its catalogue "
          "(message 1032)");
      m_catalogueExplained = true;
    }
  }

  void checkRateUse(int16_t catalogue)
  {
    if (!m_ratesRead || catalogue != 0) return;
    std::set<int> used;
    for (const Mode& mode : m_modes)
      if (mode.parsed) used.insert(RATESETOFMODE(&mode.mode));
    for (size_t s = 0; s < m_rateLines.size(); ++s) {
      if (!used.count(static_cast<int>(s)))
        add(m_rateLines[s], "rate-line-unused",
            "no mode uses this [RefreshRates] line: an earlier line serves its width and colours, or no mode has them");
    }
  }

  // ---- [display] ------------------------------------------------------------------------------------------

  void checkDisplay()
  {
    AINISECT reader;
    if (!reader.READ(kInfDosPath, "display", 1)) {
      add(1, "no-display", "there is no [display] section: the utility offers no mode (message 1042)");
      return;
    }
    std::set<std::string> listed;
    int entry = 0;
    while (const char* name = reader.NEXTNAME()) {
      Mode mode;
      mode.key = name;
      mode.entry = entry++;
      std::string lower;
      for (const char c : mode.key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      const bool repeated = !listed.insert(lower).second;
      mode.line = m_raw.findKey("display", mode.key);
      if (!mode.line) mode.line = displayLine();
      if (repeated) continue;   // reported with the raw keys below
      if (mode.entry == kMaxModes) {
        add(mode.line, "too-many-modes",
            Format("[display] holds more than %d entries: the mode table ends before this one, so it and every "
                   "entry after it are not offered",
                   kMaxModes));
      }
      checkEntry(reader, mode);
      m_modes.push_back(std::move(mode));
    }
    checkDisplayKeys(listed);
  }

  // Keys of the raw section that the utility's list of names leaves out, and keys written twice.
  void checkDisplayKeys(const std::set<std::string>& listed)
  {
    const int header = m_raw.findHeader("display");
    if (!header) return;
    std::set<std::string> seen;
    bool cutReported = false;
    for (int line = header + 1; line < m_raw.sectionEndLine(header); ++line) {
      const auto key = m_raw.keyOf(line);
      if (!key) continue;
      std::string lower;
      for (const char c : *key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (!seen.insert(lower).second) {
        add(line, "display-duplicate-key",
            Format("the key %s appears twice in [display]: the utility reads the first value for both", key->c_str()));
      } else if (!listed.count(lower) && !cutReported) {
        add(line, "display-names-cut",
            "the utility's list of [display] names ends before this key (it holds 2998 bytes of names): this entry "
            "and the ones after it are not read");
        cutReported = true;
      }
    }
  }

  void checkEntry(AINISECT& reader, Mode& mode)
  {
    const std::string value = reader.VALUE();
    const std::string_view rawValue = m_raw.valueOf(mode.line);
    if (value.size() >= kMaxValue && rawValue.size() > value.size()) {
      add(mode.line, "display-too-long",
          Format("the value of %s is %zu characters long: the utility reads only the first %zu", mode.key.c_str(),
                 rawValue.size(), kMaxValue));
    }

    // The fields as the apply step takes them: 1 to 7, then 9 (8 skipped), then 10.
    std::optional<std::string> field[10];
    for (int i = 0; i < 7; ++i) field[i] = Field(reader, 0);
    field[8] = Field(reader, 1);
    field[9] = Field(reader, 0);
    mode.triple = field[2];
    mode.work = field[9].value_or("");

    checkDescription(mode, field[1]);
    checkFiles(mode, field);
  }

  void checkDescription(Mode& mode, const std::optional<std::string>& description)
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
    if (!mode.triple || mode.triple->empty()) m_catalogueExplained = true;
    // Without a [RefreshRates] section the reader finds, every mode lacks its line for that one reason.
    if (m_ratesFound && RATESETOFMODE(&mode.mode) < 0) {
      add(mode.line, "no-rate-line",
          Format("no [RefreshRates] line serves %s (%d pixels wide, %d colours): the utility cannot load its "
                 "catalogue (message 1032)",
                 key, mode.mode.width, mode.mode.colors));
      m_catalogueExplained = true;
    }
    checkTryDisplays(mode);
  }

  void checkTryDisplays(const Mode& mode)
  {
    char key[32] = {};
    TRYDISPLAYSKEY(&mode.mode, key, sizeof(key));
    char value[256] = {};
    GetPrivateProfileString("TRYDISPLAYS", key, "~", value, sizeof(value), kInfDosPath);
    if (strlen(value) < 2) {
      note(mode.line, "no-trydisplays",
          Format("[TRYDISPLAYS] has no key %s for %s: the mode is never previewed, only asked about", key,
                 mode.key.c_str()));
      return;
    }
    const int line = m_raw.findKey("TRYDISPLAYS", key);
    const uint16_t verdict = NvxtestVerdict(value, m_scratch);
    const char* reason = nullptr;
    if (verdict == nvx::dos::ERR_ARGUMENTS) reason = "its first number, the refresh class, is missing";
    if (verdict == nvx::dos::ERR_CLASS) reason = "its first number, the refresh class, is outside 0 to A (hexadecimal)";
    if (verdict == nvx::dos::ERR_RATE) reason = "the rate index is above A (hexadecimal)";
    if (reason)
      add(line ? line : mode.line, "trydisplays-refused",
          Format("nvxtest refuses the value %s=%s with error %u: %s", key, value, verdict, reason));
  }

  void checkFiles(Mode& mode, const std::optional<std::string> (&field)[10])
  {
    struct FileField {
      int index;
      const char* what;
      int missingResult;   // what the utility does without the file
    };
    static constexpr FileField kFiles[] = {
        {0, "display driver", 0}, {3, "286 grabber", kNotInstalled}, {4, "logo code", kNotInstalled},
        {5, "virtual display device", kNotInstalled}, {6, "386 grabber", kNotInstalled}, {8, "logo data", kNotInstalled},
    };
    for (const FileField& file : kFiles) {
      const std::optional<std::string>& text = field[file.index];
      const char* name = nullptr;
      const int16_t state = INFFILENAME(text ? text->c_str() : nullptr, &name);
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
      if (file.index == 6) mode.grabber = name;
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
    if (!mode.triple || mode.triple->empty())
      add(mode.line, "missing-field",
          Format("field 3 of %s (the font-resolution triple) is missing: the utility cannot load its catalogue (message "
                 "1032)",
                 mode.key.c_str()));
  }

  // ---- Font sections --------------------------------------------------------------------------------------

  void checkFontSection(const char* section)
  {
    const int header = walk(section, [&](int line, AINISECT& reader) {
      const auto fileField = Field(reader, 0);
      const char* file = nullptr;
      const int16_t state = INFFILENAME(fileField ? fileField->c_str() : nullptr, &file);
      if (state == kInfFileMissing) {
        add(line, "font-line-skipped", Format("this line of [%s] names no font file: the utility skips it", section));
        return true;
      }
      const std::string fileName = file ? file : "";
      Field(reader, 0);   // the description
      const auto triple = Field(reader, 0);
      std::vector<const Mode*> served;
      for (const Mode& mode : m_modes) {
        if (FONTLINEMATCHES(triple ? triple->c_str() : nullptr, mode.triple ? mode.triple->c_str() : nullptr))
          served.push_back(&mode);
      }
      if (served.empty()) {
        add(line, "font-line-unused",
            Format("this line of [%s] matches no mode: its font-resolution triple %s is no [display] entry's",
                   section, triple ? triple->c_str() : "(missing)"));
        return true;
      }
      if (state == kInfFileUnsafe) {
        add(line, "outside-directory",
            Format("this line of [%s] names %s, which reaches outside the system directory: applying %s fails "
                   "(message 1032)",
                   section, fileField->c_str(), served.front()->key.c_str()));
        return true;
      }
      if (m_withDrive && !EXISTSINDIR(WindowsPaths.systemDir, fileName.c_str()))
        add(line, "missing-file",
            Format("%s is not in the system directory: applying %s fails (message %d)", fileName.c_str(),
                   served.front()->key.c_str(), kNotInstalled));
      return true;
    });
    if (!header && !m_raw.findHeader(section))
      add(displayLine(), "missing-section",
          Format("there is no [%s] section: applying any mode fails (message 1032)", section));
  }

  // ---- Grabber font sections -----------------------------------------------------------------------------

  void checkGrabberSections()
  {
    int32_t codePage = 437;
    if (m_withDrive) {
      if (const char* value = READPROFILESTRING(WindowsPaths.systemIni, "boot.description", "codepage"))
        codePage = XATOL(value);
    }
    std::set<std::string> done;
    for (const Mode& mode : m_modes) {
      if (mode.grabber.empty() || !done.insert(mode.grabber).second) continue;
      const std::string section = mode.grabber;
      walk(section.c_str(), [&](int line, AINISECT& reader) {
        const char* names[2] = {};
        const auto keyField = Field(reader, 0);
        const auto otherField = Field(reader, 0);
        const int16_t keyState = INFFILENAME(keyField ? keyField->c_str() : nullptr, &names[0]);
        if (keyState == kInfFileMissing) {
          add(line, "grabber-line-skipped",
              Format("this line of [%s] names no font file: the utility skips it", section.c_str()));
          return true;
        }
        const std::string key = names[0] ? names[0] : "";
        const int16_t otherState = INFFILENAME(otherField ? otherField->c_str() : nullptr, &names[1]);
        if (keyState == kInfFileUnsafe || otherState == kInfFileUnsafe) {
          add(line, "outside-directory",
              Format("this line of [%s] names a font outside the system directory: applying %s fails (message "
                     "1032)",
                     section.c_str(), mode.key.c_str()));
          return true;
        }
        const std::string file = codePage == 437 ? key : (names[1] ? names[1] : "");
        if (m_withDrive && !file.empty() && !EXISTSINDIR(WindowsPaths.systemDir, file.c_str()))
          add(line, "missing-file",
              Format("%s is not in the system directory: applying %s fails (message %d)", file.c_str(),
                     mode.key.c_str(), kNotInstalled));
        return true;
      });
    }
    // A section named like a file that no mode names as its 386 grabber is never read.
    for (int line = 1; line <= m_raw.lineCount(); ++line) {
      const auto name = m_raw.headerName(line);
      if (!name || name->find('.') == std::string::npos) continue;
      bool named = false;
      for (const std::string& grabber : done) named = named || SameIgnoringCase(grabber, *name);
      if (!named)
        add(line, "grabber-section-unused",
            Format("no [display] entry has %s as its 386 grabber: this grabber font section is never read",
                   name->c_str()));
    }
  }

  // ---- Work sections --------------------------------------------------------------------------------------

  void checkWorkSections()
  {
    std::set<std::string> done;
    for (const Mode& mode : m_modes) {
      if (mode.work.empty() || !done.insert(mode.work).second) continue;
      checkWorkSection(mode);
    }
  }

  void checkWorkSection(const Mode& mode)
  {
    const std::string section = mode.work;
    bool refused = false;
    const int header = walk(section.c_str(), [&](int line, AINISECT& reader) {
      const auto ini = Field(reader, 2);
      if (!ini) {
        add(line, "work-line-skipped",
            Format("this line of [%s] has no third field (the INI file): the utility skips it", section.c_str()));
        return true;
      }
      if (!PLAINFILENAME(ini->c_str())) {
        add(line, "outside-directory",
            Format("this line of [%s] names the INI file %s, which reaches outside the Windows directory: applying "
                   "%s fails (message 1032)",
                   section.c_str(), ini->c_str(), mode.key.c_str()));
        refused = true;
        return true;
      }
      prepareIni(*ini);
      const auto iniSection = Field(reader, 0);
      const auto oldField = Field(reader, 0);
      const auto newField = Field(reader, 0);
      const std::string oldText = oldField ? QuoteTrimmed(*oldField) : "";
      const std::string newText = newField ? QuoteTrimmed(*newField) : "";
      if (!iniSection || iniSection->empty()) {
        add(line, "work-line-refused",
            Format("this line of [%s] names no INI section (field 4): applying %s fails (message 1032)",
                   section.c_str(), mode.key.c_str()));
        refused = true;
        return true;
      }
      if (StartsUpper(newText)) {
        add(line, "work-line-skipped",
            Format("the new text \"%s\" starts with an upper-case letter: the utility never writes it", newText.c_str()));
      } else if (!newText.empty() && newText.find('=') == std::string::npos) {
        add(line, "work-line-refused",
            Format("the new text \"%s\" has no \"=\": applying %s fails (message 1032)", newText.c_str(),
                   mode.key.c_str()));
        refused = true;
        return true;
      }
      if (!oldText.empty() && oldText.back() == '=' && StartsUpper(oldText)) {
        add(line, "work-line-skipped",
            Format("the old text \"%s\" starts with an upper-case letter: the utility never deletes that key",
                   oldText.c_str()));
      }
      std::string oldEnd = oldText;
      while (!oldEnd.empty() && oldEnd.back() == ' ') oldEnd.pop_back();
      if (!oldEnd.empty() && oldEnd.back() != '=' && !StartsUpper(newText) && !newText.empty() &&
          lstrcmpi(oldText.c_str(), newText.c_str()) != 0) {
        add(line, "work-line-refused",
            Format("the old text \"%s\" is neither a key name with \"=\" nor the new text: applying %s fails "
                   "(message 1032)",
                   oldText.c_str(), mode.key.c_str()));
        refused = true;
      }
      return true;
    });
    if (!header) {
      if (!m_raw.findHeader(section))
        add(mode.line, "missing-section",
            Format("the work section [%s] of %s is missing: applying the modes that name it fails (message 1032)",
                   section.c_str(), mode.key.c_str()));
      return;
    }
    // The apply step's own check pass over the whole section, for anything the lines above do not show.
    if (refused) return;
    ApplyTarget target = ApplyTargetOf(kInfDosPath);
    const int16_t verdict = APPLYWORKTO(target, kPassCheck, section.c_str());
    if (verdict != 0)
      add(header, "work-section-refused",
          Format("the apply step's check pass refuses [%s] (message %d: %s)", section.c_str(), verdict,
                 LibraryText(verdict).c_str()));
  }

  // Without a drive the work section's INI files are made empty in the scratch Windows directory, so that
  // the check pass judges the section and not a missing file.
  void prepareIni(const std::string& ini)
  {
    if (m_withDrive) return;
    char path[256] = {};
    PATH2(path, WindowsPaths.windowsDir, ini.c_str());
    OFSTRUCT of{};
    if (OpenFile(path, &of, OF_EXIST) != HFILE_ERROR) return;
    const HFILE file = OpenFile(path, &of, OF_CREATE | OF_WRITE);
    if (file != HFILE_ERROR) _lclose(file);
  }

  const RawLines& m_raw;
  Report& m_report;
  bool m_withDrive;
  fs::path m_scratch;
  std::vector<Mode> m_modes;
  std::vector<int> m_rateLines;   // line of each rate set read, in table order
  bool m_ratesFound = false;   // the reader found [RefreshRates]
  bool m_ratesRead = false;    // ... and read it to its end
  bool m_catalogueExplained = false;
};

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
    if (!probe.TEXTLOADED()) {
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
