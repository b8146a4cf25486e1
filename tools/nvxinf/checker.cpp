// The checker's run, its helpers, and the walk of a section read in whole-file mode: where the reader finds
// its header, how its lines map onto the file's lines, and where it stops.
#include "nvxinf/checker.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "select/catalogue.h"

namespace nvxinf {

namespace {

// The font sections of the apply step, in its order.
constexpr const char* kFontSections[] = {"oemfonts", "fixedfonts", "sysfonts", "fonts"};

}  // namespace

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

std::string QuoteTrimmed(const std::string& text)
{
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return QUOTETRIM(copy.data());
}

void Checker::run()
{
  checkMarker();
  const int16_t catalogue = LoadCatalogueFrom(kInfDosPath);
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

// The line of [display]'s header, where findings about the whole catalogue go.
int Checker::displayLine() const
{
  const int line = m_raw.findHeader("display");
  return line ? line : 1;
}

// The line of the header that the reader matched, looking back from where its lines start.
int Checker::readerHeaderLine(const char* name, int32_t start) const
{
  const std::string pattern = BRACKETSECT(name);
  for (int line = m_raw.lineOf(start > 0 ? static_cast<size_t>(start - 1) : 0); line >= 1; --line) {
    const std::string text(m_raw.text(line));
    if (STRSTRHC(text.c_str(), pattern.c_str())) return line;
  }
  return 0;
}

// A section the reader does not find although a header of that name stands in the file (the case rule), or
// stands there after a ';'.
bool Checker::reportHeaderNotFound(const char* name)
{
  const int line = m_raw.findHeader(name);
  if (!line) {
    // A header put after a ';' (commented out) is passed over by the reader's header search.
    const std::string header = std::string("[") + name + "]";
    for (int commented = 1; commented <= m_raw.lineCount(); ++commented) {
      std::string_view text = TrimBlanks(m_raw.text(commented));
      if (text.empty() || text.front() != ';') continue;
      text = TrimBlanks(text.substr(1));
      if (text.size() >= header.size() && SameIgnoringCase(text.substr(0, header.size()), header)) {
        add(commented, "header-commented",
            Format("the header [%s] on this line follows a \";\": the utility takes it for a comment and does not "
                   "find the section",
                   name));
        return true;
      }
    }
    return false;
  }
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
int Checker::walk(const char* name, const std::function<bool(int line, AINISECT& reader)>& each)
{
  AINISECT reader;
  if (!reader.READ(kInfDosPath, name, 0)) {
    reportHeaderNotFound(name);
    return 0;
  }
  const int32_t start = reader.LineOffset();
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
    const int32_t before = reader.LineOffset();
    if (before < 0 || !reader.NEXTLINE()) break;
    int32_t after = reader.LineOffset();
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
    const int32_t end = reader.SectionEndOffset();
    if (end >= 0 && static_cast<size_t>(end) < trueEnd) reportEarlyEnd(name, static_cast<size_t>(end), rawEnd);
  }
  return headerLine ? headerLine : 1;
}

// The reader's section ends before the next header: say where and why, when lines are left unread.
void Checker::reportEarlyEnd(const char* name, size_t end, int rawEnd)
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

void Checker::note(int line, const char* kind, std::string message)
{
  m_report.add(line, kind, std::move(message), Severity::Note);
}

}  // namespace nvxinf
