// The parsed form of INI text and the edits of a write, against a plain reference reading of the same text,
// over many generated files and edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kernel/profile.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32; }

std::string Trim(std::string text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.erase(text.begin());
  while (!text.empty() && IsBlank(text.back()))
    text.pop_back();
  return text;
}

std::string Lower(std::string text)
{
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// What a reader of the text sees: per section (the first of each name), its key names and each key line's
// own value in file order, and the value of each name's first line. Written line by line from the rules,
// independently of the parser.
struct Reading {
  struct Section {
    std::vector<std::string> names;
    std::vector<std::string> lineValues;          // the value of each line of names
    std::map<std::string, std::string> values;   // lower-case name -> value of its first line
  };
  std::map<std::string, Section> sections;        // lower-case name -> section

  static Reading Of(const std::string& content)
  {
    Reading reading;
    const std::string text = content.substr(0, content.find('\x1A'));
    Section ignored;
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos)
        end = text.size();
      const std::string line = Trim(text.substr(pos, end - pos));
      pos = end + 1;
      if (line.empty())
        continue;
      if (line[0] == '[') {
        const std::string name = Lower(Trim(line.substr(1, line.find(']') - 1)));
        const bool first = reading.sections.find(name) == reading.sections.end();
        current = first ? &reading.sections[name] : &ignored;
        continue;
      }
      const auto equals = line.find('=');
      if (line[0] == ';' || !current || equals == std::string::npos)
        continue;
      const std::string name = Trim(line.substr(0, equals));
      if (name.empty())
        continue;
      current->names.push_back(name);
      current->lineValues.push_back(Trim(line.substr(equals + 1)));
      current->values.emplace(Lower(name), current->lineValues.back());
    }
    return reading;
  }

  bool operator==(const Reading& other) const
  {
    if (sections.size() != other.sections.size())
      return false;
    for (const auto& [name, section] : sections) {
      const auto found = other.sections.find(name);
      if (found == other.sections.end() || found->second.names != section.names ||
          found->second.lineValues != section.lineValues || found->second.values != section.values)
        return false;
    }
    return true;
  }
};

// The same reading taken through the parser.
Reading ThroughParser(const plat::ProfileFile& file, const Reading& expectedShape)
{
  Reading reading;
  for (const auto& [name, unused] : expectedShape.sections) {
    const auto* section = file.FindSection(name);
    if (!section)
      continue;
    Reading::Section& out = reading.sections[name];
    for (const auto& key : section->keys) {
      const std::string keyName(file.KeyName(key));
      out.names.push_back(keyName);
      out.lineValues.emplace_back(file.Value(key));
      const auto* first = file.FindKey(*section, keyName);
      out.values.emplace(Lower(keyName), std::string(file.Value(*first)));
    }
  }
  return reading;
}

class Generator {
public:
  explicit Generator(unsigned seed) : m_random(seed) {}

  std::string file()
  {
    std::string text;
    const bool lf = pick(4) == 0;
    const int lines = static_cast<int>(pick(14));
    for (int i = 0; i < lines; ++i) {
      switch (pick(9)) {
      case 0:
      case 1:
        text += pad() + "[" + pad() + section() + pad() + "]" + (pick(3) == 0 ? " ; note" : "");
        break;
      case 2:
        text += pad() + "; " + key() + "=" + value();
        break;
      case 3:
        text += pad();
        break;
      case 4:
        text += "no equals here";
        break;
      default:
        text += pad() + key() + pad() + "=" + pad() + value() + pad();
        break;
      }
      if (i + 1 < lines || pick(3) != 0)
        text += lf ? "\n" : "\r\n";
    }
    if (pick(6) == 0)
      text += "\x1A[" + section() + "]\r\n" + key() + "=after\r\n";
    return text;
  }

  std::string section() { return pickOf({"boot", "Boot", "Norvo", "norvo", "386enh", "x"}); }
  std::string key() { return pickOf({"display", "DISPLAY", "device", "k", "a b"}); }
  std::string value() { return pickOf({"", "1", "vga.drv", "\"a, b\"", "x = y", "ab;c"}); }
  unsigned pick(unsigned count) { return std::uniform_int_distribution<unsigned>(0, count - 1)(m_random); }

private:
  std::string pad() { return pickOf({"", "", " ", "\t", " \t "}); }
  std::string pickOf(std::initializer_list<const char*> options)
  {
    return *(options.begin() + pick(static_cast<unsigned>(options.size())));
  }
  std::mt19937 m_random;
};

// The lines of a text, each with its line break.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size() - 1);
    lines.push_back(text.substr(pos, end + 1 - pos));
    pos = end + 1;
  }
  return lines;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
  std::size_t at = 0;
  for (const std::string& line : whole) {
    if (at < part.size() && part[at] == line)
      ++at;
  }
  return at == part.size();
}

TEST(ProfileFile, ParsesAsThePlainReadingDoes)
{
  Generator generate(20261212);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = generate.file();
    SCOPED_TRACE(text);
    const Reading expected = Reading::Of(text);
    ASSERT_EQ(ThroughParser(plat::ProfileFile(text), expected), expected);
  }
}

TEST(ProfileFile, EditsChangeWhatTheyNameAndKeepEverythingElse)
{
  Generator generate(4321);
  for (int round = 0; round < 3000; ++round) {
    const std::string before = generate.file();
    const plat::ProfileFile file(before);
    const std::string section = generate.section();
    const std::string key = generate.key();
    const std::string value = Trim(generate.value());
    const unsigned kind = generate.pick(3);
    SCOPED_TRACE("file: " + before + "\nedit " + std::to_string(kind) + " [" + section + "] " + key + "=" + value);

    Reading expected = Reading::Of(before);
    const std::string sectionKey = Lower(section);
    const std::string keyKey = Lower(key);
    std::optional<std::string> after;
    switch (kind) {
    case 0: {
      after = file.SetValue(section, key, value);
      // The key's first line is rewritten with the name as the caller spells it, or a new line is added
      // after the section's last key.
      Reading::Section& target = expected.sections[sectionKey];
      const auto first = std::find_if(target.names.begin(), target.names.end(),
                                      [&](const std::string& name) { return Lower(name) == keyKey; });
      if (first == target.names.end()) {
        target.names.push_back(key);
        target.lineValues.push_back(value);
      } else {
        *first = key;
        target.lineValues[static_cast<std::size_t>(first - target.names.begin())] = value;
      }
      target.values[keyKey] = value;
      break;
    }
    case 1: {
      after = file.RemoveKey(section, key);
      // Only the key's first line goes; the next line of that name, if any, is the one read from then on.
      if (auto found = expected.sections.find(sectionKey); found != expected.sections.end()) {
        Reading::Section& target = found->second;
        auto matches = [&](const std::string& name) { return Lower(name) == keyKey; };
        const auto first = std::find_if(target.names.begin(), target.names.end(), matches);
        if (first != target.names.end()) {
          const auto index = first - target.names.begin();
          target.names.erase(first);
          target.lineValues.erase(target.lineValues.begin() + index);
          target.values.erase(keyKey);
          const auto next = std::find_if(target.names.begin(), target.names.end(), matches);
          if (next != target.names.end())
            target.values[keyKey] = target.lineValues[static_cast<std::size_t>(next - target.names.begin())];
        }
      }
      break;
    }
    default:
      after = file.RemoveSection(section);
      expected.sections.erase(sectionKey);
      break;
    }
    const std::string result = after.value_or(before);
    const Reading actual = Reading::Of(result);
    ASSERT_EQ(actual, expected) << "after: " << result;

    // Nothing past a ^Z moves or changes.
    const auto eof = before.find('\x1A');
    if (eof != std::string::npos) {
      ASSERT_EQ(result.substr(result.size() - (before.size() - eof)), before.substr(eof));
    }
    // A set rewrites at most one line, the rest of the text stays byte for byte; a removal only drops lines.
    if (kind == 0 && after) {
      std::size_t prefix = 0;
      while (prefix < before.size() && prefix < result.size() && before[prefix] == result[prefix])
        ++prefix;
      std::size_t suffix = 0;
      while (suffix < before.size() - prefix && suffix < result.size() - prefix &&
             before[before.size() - 1 - suffix] == result[result.size() - 1 - suffix])
        ++suffix;
      const std::string replaced = before.substr(prefix, before.size() - prefix - suffix);
      ASSERT_EQ(replaced.find('\n'), std::string::npos) << "more than one line changed: " << result;
    } else if (after) {
      const std::string resultText = result.substr(0, result.find('\x1A'));
      const std::string beforeText = before.substr(0, eof);
      ASSERT_TRUE(IsSubsequence(Lines(resultText), Lines(beforeText))) << "after: " << result;
    }
  }
}

TEST(ProfileFile, FoldsLatin1NamesWithoutRegardToCase)
{
  const plat::ProfileFile file(std::string("[\xC9t\xC9]\r\n\xC4nderung=1\r\n"));
  const auto* section = file.FindSection("\xE9t\xE9");
  ASSERT_NE(section, nullptr);
  const auto* key = file.FindKey(*section, "\xE4NDERUNG");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(file.Value(*key), "1");
  EXPECT_EQ(plat::FoldProfileName("A\xD7Z"), "a\xD7z");   // the multiplication sign has no lower case
}

}  // namespace
