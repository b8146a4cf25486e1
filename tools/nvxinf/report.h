// The findings of a check: each with the line of the INF it belongs to and a plain sentence, printed as
// "FILE:LINE: sentence" lines or as one JSON object for a build pipeline.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace nvxinf {

// A problem makes the utility fail, refuse, skip or drop something the INF means to say; a note is what the
// utility does with a choice the maker may have made on purpose (a mode that is asked about, not previewed).
enum class Severity { Problem, Note };

struct Finding {
  int line = 0;          // 1-based line of the INF
  Severity severity = Severity::Problem;
  std::string kind;      // a short stable name of the kind of problem, for pipelines
  std::string message;   // the plain sentence
};

class Report {
public:
  void add(int line, std::string kind, std::string message, Severity severity = Severity::Problem);
  const std::vector<Finding>& findings() const { return m_findings; }
  // No problems (notes may be there).
  bool clean() const;
  size_t count(Severity severity) const;
  // Findings in line order (findings of one line in the order they were found).
  std::vector<Finding> sorted() const;

  void printText(FILE* out, const std::string& fileName) const;
  void printJson(FILE* out, const std::string& fileName) const;

private:
  std::vector<Finding> m_findings;
};

// A text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace nvxinf
