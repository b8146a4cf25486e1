/*
 * Runs a program as a child process through posix_spawn, with its standard output and standard
 * error sent to files in a temporary directory, then reads those files back into a ToolResult
 * together with the exit status. ReadBytes, WriteBytes and Snapshot move whole files as byte
 * strings, so a test can seed inputs and compare a directory tree before and after a run. A small
 * recursive-descent JsonParser turns the tool's printed JSON into a Json tree. ParseJson requires
 * the whole text to be one value and throws std::runtime_error otherwise.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace tooltest {

// Binary mode keeps bytes unchanged. When the file cannot be opened, nothing is inserted, so the
// result is an empty string.
std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const fs::path& path, std::string_view bytes)
{
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Keys are paths relative to root. Only regular files are kept, so empty directories leave no
// entry. A missing root makes the iterator throw std::filesystem::error.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = ReadBytes(entry.path());
  }
  return files;
}

// posix_spawn does not search PATH, so program must be a path to the executable. status stays -1
// when the spawn fails or the child ends by a signal.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args)
{
  TempDir capture;
  const std::string outPath = (capture.root() / "out").string();
  const std::string errPath = (capture.root() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv needs non-const char pointers, so the words are copied first. words is not resized after
  // the pointers are taken, which keeps them valid through the spawn.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ToolResult result;
  // A nonzero return means no child ran; the output files may not exist, and ReadBytes then gives
  // empty strings.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Blocking until the child exits ensures the capture files are complete before they are read.
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // capture is still alive here; its directory goes away only when RunTool returns.
  result.out = ReadBytes(outPath);
  result.err = ReadBytes(errPath);
  return result;
}

// ---- JSON ------------------------------------------------------------------------------------------------

const Json& Json::operator[](const std::string& key) const
{
  // A default Json is Null. Returning this shared value for a missing key, or for any non-object
  // whose map is empty, lets lookups chain: j["a"]["b"] yields Null instead of throwing.
  static const Json none;
  const auto found = object.find(key);
  return found == object.end() ? none : found->second;
}

namespace {

class JsonParser {
public:
  // Holds a view only; the text must outlive the parser, which ParseJson ensures by using it
  // within one call.
  explicit JsonParser(std::string_view text) : m_text(text) {}

  Json document()
  {
    Json value = parse();
    skipSpace();
    if (m_at != m_text.size()) fail("text after the value");
    return value;
  }

private:
  // The message carries the byte offset m_at where parsing stopped.
  [[noreturn]] void fail(const char* what) const
  {
    throw std::runtime_error(std::string("not JSON: ") + what + " at " + std::to_string(m_at));
  }

  void skipSpace()
  {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
      ++m_at;
  }

  // Skips whitespace first, so punctuation may be preceded by blanks.
  bool take(char c)
  {
    skipSpace();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }

  void expect(char c)
  {
    if (!take(c)) fail("a missing punctuation mark");
  }

  // Does not skip whitespace; parse has already done so. substr clamps at the end, so a short tail
  // compares unequal.
  bool word(std::string_view w)
  {
    if (m_text.substr(m_at, w.size()) != w) return false;
    m_at += w.size();
    return true;
  }

  std::string string()
  {
    expect('"');
    std::string out;
    while (m_at < m_text.size() && m_text[m_at] != '"') {
      char c = m_text[m_at++];
      if (static_cast<unsigned char>(c) < 0x20) fail("a control character in a string");
      if (c == '\\') {
        if (m_at >= m_text.size()) fail("an unfinished escape");
        const char e = m_text[m_at++];
        switch (e) {
          case '"': case '\\': case '/': out += e; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': {
            if (m_at + 4 > m_text.size()) fail("a short \\u escape");
            const unsigned code = static_cast<unsigned>(std::stoul(std::string(m_text.substr(m_at, 4)), nullptr, 16));
            m_at += 4;
            out += static_cast<char>(code & 0xFF);
            break;
          }
          default: fail("an unknown escape");
        }
      } else {
        out += c;
      }
    }
    // The loop stopped either at the closing quote or at the end; the end means the string was
    // never closed.
    if (m_at >= m_text.size()) fail("an unfinished string");
    ++m_at;
    return out;
  }

  Json parse()
  {
    skipSpace();
    if (m_at >= m_text.size()) fail("the end of the text");
    Json value;
    const char c = m_text[m_at];
    if (c == '{') {
      ++m_at;
      value.kind = Json::Kind::Object;
      if (take('}')) return value;
      do {
        skipSpace();
        // In a duplicate key, the later value replaces the earlier one in the map.
        std::string key = string();
        expect(':');
        value.object[key] = parse();
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      ++m_at;
      value.kind = Json::Kind::Array;
      if (take(']')) return value;
      do value.array.push_back(parse());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      value.kind = Json::Kind::String;
      value.string = string();
    } else if (word("true")) {
      value.kind = Json::Kind::Bool;
      value.boolean = true;
    } else if (word("false")) {
      value.kind = Json::Kind::Bool;
    } else if (word("null")) {
      value.kind = Json::Kind::Null;
    } else {
      // Any other value is read by std::stod, which reports the number of characters it used; e.g.
      // at "12.5," used is 4 and m_at is left on the comma. Both of stod's exceptions become "an
      // unknown value".
      size_t used = 0;
      value.kind = Json::Kind::Number;
      try {
        value.number = std::stod(std::string(m_text.substr(m_at)), &used);
      } catch (const std::exception&) {
        fail("an unknown value");
      }
      m_at += used;
    }
    return value;
  }

  std::string_view m_text;
  size_t m_at = 0;
};

}  // namespace

Json ParseJson(std::string_view text) { return JsonParser(text).document(); }

}  // namespace tooltest
