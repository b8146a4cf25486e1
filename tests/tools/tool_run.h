// Runs a command-line tool as a child process with an argument vector (no shell) and collects its exit
// status, standard output and standard error; the files a test hands it; and a small reader of the JSON the
// tools print. Temporary directories are the test support's TempDrive.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/session_fixture.h"

namespace tooltest {

using TempDir = testsupport::TempDrive;

struct ToolResult {
  int status = -1;     // the exit status, or -1 when the tool did not exit normally
  std::string out;     // standard output
  std::string err;     // standard error
};

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
// Every regular file under a directory with its bytes, by relative path.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

// A JSON value, as far as the tests read it.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  const Json& operator[](const std::string& key) const;
};

// Parses a whole JSON text; throws std::runtime_error on anything that is not JSON.
Json ParseJson(std::string_view text);

}  // namespace tooltest
