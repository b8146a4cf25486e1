/*
 * Collects findings without duplicates, counts them by severity, and prints them sorted by line
 * either as compiler-style text lines or as one JSON object whose "clean" flag is true when no
 * finding is a problem. Text values going into the JSON pass through JsonString.
 */
#include "nvxinf/report.h"

#include <algorithm>

namespace nvxinf {

// Modes that share a section or a key lead to the same finding more than once: it is kept once.
void Report::add(int line, std::string kind, std::string message, Severity severity)
{
  // Severity is not compared: a repeat with another severity is dropped and the first one stays.
  for (const Finding& f : m_findings)
    if (f.line == line && f.kind == kind && f.message == message) return;
  m_findings.push_back(Finding{line, severity, std::move(kind), std::move(message)});
}

size_t Report::count(Severity severity) const
{
  return static_cast<size_t>(std::count_if(m_findings.begin(), m_findings.end(),
                                           [severity](const Finding& f) { return f.severity == severity; }));
}

bool Report::clean() const { return count(Severity::Problem) == 0; }

namespace {

const char* SeverityName(Severity severity) { return severity == Severity::Problem ? "problem" : "note"; }

}  // namespace

std::vector<Finding> Report::sorted() const
{
  std::vector<Finding> findings = m_findings;
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return findings;
}

void Report::printText(FILE* out, const std::string& fileName) const
{
  for (const Finding& finding : sorted())
    fprintf(out, "%s:%d: %s: %s\n", fileName.c_str(), finding.line, SeverityName(finding.severity),
            finding.message.c_str());
}

void Report::printJson(FILE* out, const std::string& fileName) const
{
  fprintf(out, "{\"file\": %s, \"clean\": %s, \"findings\": [", JsonString(fileName).c_str(),
          clean() ? "true" : "false");
  // The first finding follows the opening '[' on a new line, later ones follow a comma; with no
  // findings the output is {"file": ..., "clean": true, "findings": []}.
  const char* separator = "\n";
  for (const Finding& finding : sorted()) {
    fprintf(out, "%s  {\"line\": %d, \"severity\": \"%s\", \"kind\": %s, \"message\": %s}", separator,
            finding.line, SeverityName(finding.severity), JsonString(finding.kind).c_str(),
            JsonString(finding.message).c_str());
    separator = ",\n";
  }
  fprintf(out, "%s]}\n", m_findings.empty() ? "" : "\n");
}

std::string JsonString(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (code < 0x20 || code >= 0x7F) {
          // Bytes of the INF outside ASCII are not UTF-8: each is written as the code point of its value.
          char escaped[8];
          snprintf(escaped, sizeof(escaped), "\\u%04x", code);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace nvxinf
