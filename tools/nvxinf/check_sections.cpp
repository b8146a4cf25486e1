// The checks of the sections the apply step reads line by line: the font sections, the grabber font
// sections named after each mode's 386 grabber, and the work sections.
#include <set>

#include "nvxinf/checker.h"
#include "nvxinf/session.h"
#include "select/apply.h"
#include "select/globals.h"

namespace nvxinf {

namespace {

// Only ASCII A to Z count, and empty text never starts upper.
bool StartsUpper(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

}  // namespace

void Checker::checkFontSection(const char* section)
{
  // Every callback returns true, so the walk visits every line of the section.
  const int header = walk(section, [&](int line, AINISECT& reader) {
    const auto fileField = Field(reader, 0);
    const char* file = nullptr;
    const int16_t state = InfFileName(fileField ? fileField->c_str() : nullptr, &file);
    if (state == kInfFileMissing) {
      add(line, "font-line-skipped", Format("this line of [%s] names no font file: the utility skips it", section));
      return true;
    }
    const std::string fileName = file ? file : "";
    Field(reader, 0);   // the description
    const auto triple = Field(reader, 0);
    std::vector<const Mode*> served;
    // A line serves every mode whose triple FontLineMatches accepts. Messages name only the first
    // mode it serves.
    for (const Mode& mode : m_modes) {
      if (FontLineMatches(triple ? triple->c_str() : nullptr, mode.triple ? mode.triple->c_str() : nullptr))
        served.push_back(&mode);
    }
    // This check comes before the unsafe-name check, so an unused line with an unsafe file is
    // reported only as unused.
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
  // A missing section is reported only when neither the reader nor the raw text finds it. The
  // report points at the [display] line.
  if (!header && !m_raw.findHeader(section))
    add(displayLine(), "missing-section",
        Format("there is no [%s] section: applying any mode fails (message 1032)", section));
}

void Checker::checkGrabberSections()
{
  // 437 is kept without a drive, and also when system.ini gives no codepage value.
  int32_t codePage = 437;
  if (m_withDrive) {
    if (const char* value = READPROFILESTRING(WindowsPaths.systemIni, "boot.description", "codepage"))
      codePage = XATOL(value);
  }
  std::set<std::string> done;
  for (const Mode& mode : m_modes) {
    // done removes exact-case repeats, so each grabber section is walked once, for the first mode
    // that names it.
    if (mode.grabber.empty() || !done.insert(mode.grabber).second) continue;
    const std::string section = mode.grabber;
    walk(section.c_str(), [&](int line, AINISECT& reader) {
      const char* names[2] = {};
      const auto keyField = Field(reader, 0);
      const auto otherField = Field(reader, 0);
      const int16_t keyState = InfFileName(keyField ? keyField->c_str() : nullptr, &names[0]);
      if (keyState == kInfFileMissing) {
        add(line, "grabber-line-skipped",
            Format("this line of [%s] names no font file: the utility skips it", section.c_str()));
        return true;
      }
      const std::string key = names[0] ? names[0] : "";
      const int16_t otherState = InfFileName(otherField ? otherField->c_str() : nullptr, &names[1]);
      // An unsafe name in either field refuses the line, whichever code page applies.
      if (keyState == kInfFileUnsafe || otherState == kInfFileUnsafe) {
        add(line, "outside-directory",
            Format("this line of [%s] names a font outside the system directory: applying %s fails (message "
                   "1032)",
                   section.c_str(), mode.key.c_str()));
        return true;
      }
      // Under code page 437 the first field's file is checked; otherwise the second field's file
      // is. An empty second name is not checked at all.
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

void Checker::checkWorkSections()
{
  std::set<std::string> done;
  for (const Mode& mode : m_modes) {
    // Each distinct work section is checked once. The first mode that names it supplies the key
    // used in messages.
    if (mode.work.empty() || !done.insert(mode.work).second) continue;
    checkWorkSection(mode);
  }
}

void Checker::checkWorkSection(const Mode& mode)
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
    // A refused line still returns true, so later lines are checked too. refused only blocks the
    // apply check at the end.
    if (!PlainInfFileName(ini->c_str())) {
      add(line, "outside-directory",
          Format("this line of [%s] names the INI file %s, which reaches outside the Windows directory: applying "
                 "%s fails (message 1032)",
                 section.c_str(), ini->c_str(), mode.key.c_str()));
      refused = true;
      return true;
    }
    // The INI file is made ready before the other fields are judged, so it exists when the check
    // pass at the end runs.
    prepareIni(*ini);
    const auto iniSection = Field(reader, 0);
    const auto oldField = Field(reader, 0);
    const auto newField = Field(reader, 0);
    // Old and new texts are compared after quote trimming, and absent fields count as empty.
    const std::string oldText = oldField ? QuoteTrimmed(*oldField) : "";
    const std::string newText = newField ? QuoteTrimmed(*newField) : "";
    if (!iniSection || iniSection->empty()) {
      add(line, "work-line-refused",
          Format("this line of [%s] names no INI section (field 4): applying %s fails (message 1032)",
                 section.c_str(), mode.key.c_str()));
      refused = true;
      return true;
    }
    // The upper-case test comes first, so an upper-case new text without "=" is reported as
    // skipped, not refused.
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
    // The old text up to its last character that is not a space: a key name when that is "=".
    std::string oldEnd = oldText;
    while (!oldEnd.empty() && oldEnd.back() == ' ') oldEnd.pop_back();
    // Example: old text "Key=  " trims to "Key=", ends in "=" and starts upper-case, so it is
    // reported as skipped.
    if (!oldEnd.empty() && oldEnd.back() == '=' && StartsUpper(oldText)) {
      add(line, "work-line-skipped",
          Format("the old text \"%s\" starts with an upper-case letter: the utility never deletes that key",
                 oldText.c_str()));
    }
    // Example: old "abc" with new "x=1" is refused, because the old text does not end in "=" and
    // the two differ. Old "x=1" with new "X=1" passes, since lstrcmpi ignores case.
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
  // With no header the check pass is skipped. missing-section is reported only when the raw text
  // lacks the header too.
  if (!header) {
    if (!m_raw.findHeader(section))
      add(mode.line, "missing-section",
          Format("the work section [%s] of %s is missing: applying the modes that name it fails (message 1032)",
                 section.c_str(), mode.key.c_str()));
    return;
  }
  // The apply step's own check pass over the whole section, for anything the lines above do not show.
  if (refused) return;
  int16_t noRate = -1;
  int16_t resultCode = 0;
  uint16_t changed = 0;
  ApplyTarget target(kInfDosPath, noRate, resultCode, changed);
  // Any single line refused above means this pass never runs, so each problem is reported once.
  const int16_t verdict = ApplyWorkTo(target, kPassCheck, section.c_str());
  // The verdict is reported at the section header, since the pass judges the section as a whole.
  if (verdict != 0)
    add(header, "work-section-refused",
        Format("the apply step's check pass refuses [%s] (message %d: %s)", section.c_str(), verdict,
               LibraryText(verdict).c_str()));
}

// Without a drive the work section's INI files are made empty in the scratch Windows directory, so that
// the check pass judges the section and not a missing file.
void Checker::prepareIni(const std::string& ini)
{
  // With a drive the real INI files are used, and nothing is created.
  if (m_withDrive) return;
  char path[256] = {};
  PATH2(path, WindowsPaths.windowsDir, ini.c_str());
  OFSTRUCT of{};
  // OF_EXIST is tested first because OF_CREATE would empty an existing file. Creation failure is
  // ignored, and the handle is closed at once.
  if (OpenFile(path, &of, OF_EXIST) != HFILE_ERROR) return;
  const HFILE file = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (file != HFILE_ERROR) _lclose(file);
}

}  // namespace nvxinf
