// nvxinf check, run as a person runs it: the demo drive's OEM0.INF checks clean, and each broken copy of it
// (one fault each) is reported at the line of the fault with a sentence that names it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using tooltest::Json;
using tooltest::ParseJson;
using tooltest::ReadBytes;
using tooltest::RunTool;
using tooltest::TempDir;
using tooltest::ToolResult;
using tooltest::WriteBytes;

// Every broken case is built from this demo OEM0.INF; tests only read it, and a test that deletes
// a file works on a copy.
const fs::path kDemo = NVX_DEMO_DRIVE;
const fs::path kDemoInf = kDemo / "WINDOWS" / "SYSTEM" / "OEM0.INF";

// Puts the check subcommand first, so Check({path, "--json"}) runs "nvxinf check path --json".
ToolResult Check(const std::vector<std::string>& args)
{
  std::vector<std::string> all{"check"};
  all.insert(all.end(), args.begin(), args.end());
  return RunTool(NVXINF, all);
}

// The 1-based line of a text that holds `marker` (the first one), or 0.
int LineOf(const std::string& text, const std::string& marker)
{
  const size_t at = text.find(marker);
  if (at == std::string::npos) return 0;
  int line = 1;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

// One finding parsed from a text line: its line number, its severity word (problem or note in
// these tests) and its message.
struct Reported {
  int line = 0;
  std::string severity;
  std::string message;
};

// The findings of the text output: "FILE:LINE: SEVERITY: MESSAGE".
std::vector<Reported> Findings(const std::string& out, const std::string& file)
{
  std::vector<Reported> found;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Lines that do not start with the file path and a colon are skipped, such as summaries and
    // other output.
    if (line.rfind(file + ":", 0) != 0) continue;
    std::string rest = line.substr(file.size() + 1);
    const size_t colon = rest.find(": ");
    const size_t second = rest.find(": ", colon + 2);
    if (colon == std::string::npos || second == std::string::npos) continue;
    found.push_back(Reported{std::stoi(rest.substr(0, colon)), rest.substr(colon + 2, second - colon - 2),
                             rest.substr(second + 2)});
  }
  return found;
}

// Turns findings back into text for failure messages.
std::string Describe(const std::vector<Reported>& found)
{
  std::string text;
  for (const auto& f : found) text += std::to_string(f.line) + ": " + f.severity + ": " + f.message + "\n";
  return text;
}

// The demo INF with one text replaced (each must be there exactly as written).
std::string Broken(const std::string& from, const std::string& to)
{
  // Only the first match is replaced. A missing `from` fails through EXPECT_NE but still returns
  // the unchanged text, so the test goes on and shows what was found.
  std::string text = ReadBytes(kDemoInf);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// [display] keys PREFIX1, PREFIX2 ... after the last demo entry, each with its value.
std::string ManyEntries(int count, const std::string& prefix)
{
  // The demo's last [display] entry; the added keys go right after its line.
  const std::string last = "nvx640c=2:NVX24.DRV";
  std::string text = ReadBytes(kDemoInf);
  const size_t lineStart = text.find(last);
  // lineEnd points just past that line's CRLF, so the inserted keys start on a new line.
  const size_t lineEnd = text.find("\r\n", lineStart) + 2;
  // The copied value runs to the end of the line with its CRLF, so each added key ends up on its
  // own line.
  const std::string value = text.substr(lineStart + 7, lineEnd - lineStart - 7);
  std::string extra;
  for (int i = 1; i <= count; ++i) extra += prefix + std::to_string(i) + "=" + value;
  text.insert(lineEnd, extra);
  return text;
}

// An INF text written to a temporary OEM0.INF and checked.
struct Checked {
  // The members are built in order of declaration: dir comes before inf, which is derived from its
  // root, and the constructor writes into that file.
  TempDir dir;
  fs::path inf = dir.root() / "OEM0.INF";
  ToolResult result;
  std::vector<Reported> found;

  // Writes the text, runs check on it with any extra options, and parses the findings under the
  // same path string the tool prints.
  Checked(const std::string& text, const std::vector<std::string>& options = {})
  {
    WriteBytes(inf, text);
    std::vector<std::string> args{inf.string()};
    args.insert(args.end(), options.begin(), options.end());
    result = Check(args);
    found = Findings(result.out, inf.string());
  }

  // A finding at the line with the text of `severity` whose message holds `phrase`.
  bool has(int line, const std::string& severity, const std::string& phrase) const
  {
    // A match needs the exact line and severity, but the phrase only has to appear somewhere in
    // the message.
    for (const auto& f : found)
      if (f.line == line && f.severity == severity && f.message.find(phrase) != std::string::npos) return true;
    return false;
  }
};

TEST(NvxinfCheck, TheDemoInfChecksClean)
{
  // The demo must exit 0, and every finding it has must be of note severity.
  const ToolResult result = Check({kDemoInf.string()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const auto found = Findings(result.out, kDemoInf.string());
  for (const auto& f : found) EXPECT_EQ(f.severity, "note") << Describe(found);
  // The demo keeps 1280x1024 at 256 colours out of [TRYDISPLAYS] on purpose: asked about, never previewed.
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  // The single note is expected on the nvx1280b line.
  EXPECT_EQ(found[0].line, LineOf(ReadBytes(kDemoInf), "nvx1280b="));
  EXPECT_NE(found[0].message.find("1280_8"), std::string::npos);
}

// `from` must appear verbatim in the demo INF, and `lineOf` must appear in the broken text so
// LineOf can find the expected line. A multi-line `lineOf` such as "[display]\r\nnvx640a" points
// at its first line.
struct BrokenCase {
  const char* name;
  const char* from;       // text of the demo INF to replace
  const char* to;
  const char* lineOf;     // text of the broken INF on the line the finding belongs to
  const char* severity;
  const char* phrase;     // words of the expected finding
};

// There is one fault per case. Only the case of a mode without a TRYDISPLAYS key expects a note
// (exit 0); all the others expect a problem (exit 1).
constexpr BrokenCase kBrokenCases[] = {
    {"header in lower case", "[RefreshRates]\r\n640", "[refreshrates]\r\n640", "[refreshrates]", "problem",
     "does not find the header [refreshrates]"},
    {"bracket inside a quoted work value", "\"iconspacing=75\"\r\nnvx, 2", "\"iconspacing=[75]\"\r\nnvx, 2", "[75]",
     "problem", "ends [nvxsmall] for the utility"},
    {"description without a resolution", "\"NVR-24 800x600 16 colors", "\"NVR-24 800 by 600 16 colors", "800 by 600",
     "problem", "does not parse"},
    {"triple of two numbers", "NVX8.DRV, \"NVR-24 800x600 256 colors (Large fonts)\", \"100,120,120\"",
     "NVX8.DRV, \"NVR-24 800x600 256 colors (Large fonts)\", \"100,120\"", "nvx800c=", "problem",
     "font-resolution triple \"100,120\""},
    {"value over 255 characters", "(Small fonts)\", \"100,96,96\", 1:NVXVGA.GR2",
     "(Small fonts, with a remark that goes on and on and on and on and on and on and on and on and on and on and on "
     "and on and on and on and on and on and on and on and on and on and on and on and on and on and on and on and "
     "on and on)\", \"100,96,96\", 1:NVXVGA.GR2",
     "nvx640a=", "problem", "reads only the first 255"},
    {"mode with no rate line", "1280, 0, 43, -60, 70", "1280, 8, 43, -60, 70", "nvx1280a=", "problem",
     "no [RefreshRates] line serves nvx1280a"},
    {"rate out of range", "800, 0, 56, 60, 72, 75", "800, 0, 56, 60, 72, 300", "72, 300", "problem",
     "the rate 300 is out of range"},
    {"nine rates", "640, 0, 60, 72, 75", "640, 0, 60, 72, 75, 76, 77, 78, 79, 80, 81", "75, 76, 77", "problem",
     "more than 8 rates: the utility ignores 81"},
    {"mode without a TRYDISPLAYS key", "800_16=2 4F 02 14 01 1F\r\n", "", "nvx800d=", "note",
     "[TRYDISPLAYS] has no key 800_16"},
    {"TRYDISPLAYS class nvxtest refuses", "800_8=2 4F", "800_8=B 4F", "800_8=B", "problem",
     "nvxtest refuses the value 800_8=B 4F 02 03 01 1F with error 1004"},
    {"font line for no mode", "[fixedfonts]\r\n",
     "[fixedfonts]\r\n1:NVXFIX72.FON, \"Norvo fixed font (72 dpi)\", \"100, 72, 72\"\r\n", "NVXFIX72.FON", "problem",
     "matches no mode"},
    {"grabber font section of no mode", "[NVXVGA.3GR]", "[NVXOLD.3GR]", "[NVXOLD.3GR]", "problem",
     "no [display] entry has NVXOLD.3GR as its 386 grabber"},
    {"work text in capitals", "\"largefonts=\", \"smallfonts=1\"\r\n\r\n[nvxlarge]",
     "\"largefonts=\", \"SmallFonts=1\"\r\n\r\n[nvxlarge]", "SmallFonts=1", "problem",
     "starts with an upper-case letter: the utility never writes it"},
    {"work text without an equals sign", "\"smallfonts=\", \"largefonts=1\"", "\"smallfonts=\", \"largefonts\"",
     "\"largefonts\"", "problem", "has no \"=\""},
    {"work INI outside the Windows directory", "nvx, 1, win.ini, desktop, \"\", \"iconspacing=100\"",
     "nvx, 1, ..\\win.ini, desktop, \"\", \"iconspacing=100\"", "..\\win.ini", "problem", "reaches outside"},
    {"driver field outside the system directory", "nvx800a=1:NVX4.DRV", "nvx800a=1:..\\NVX4.DRV", "nvx800a=", "problem",
     "reaches outside the system directory"},
    {"missing font section", "[sysfonts]", "[sysfont]", "[display]\r\nnvx640a", "problem",
     "there is no [sysfonts] section"},
    {"missing work section", "[nvxtrue]", "[nvxtrueish]", "nvx640c=", "problem", "work section [nvxtrue] of nvx640c is missing"},
    {"end-of-file mark in a section", "1:NVXSER96.FON", "\x1A\r\n1:NVXSER96.FON", "\x1A", "problem",
     "the ^Z (end-of-file mark) on this line ends what the utility reads of [fonts]"},
    {"header commented out", "\r\n[nvxlarge]\r\n", "\r\n; [nvxlarge]\r\n", "; [nvxlarge]", "problem",
     "follows a \";\": the utility takes it for a comment"},
    {"marker in lower case", "OEM=A1B23", "OEM=a1b23", "OEM=a1b23", "problem", "does not carry the [OEM] marker"},
};

// The case by its name in test listings.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class NvxinfBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(NvxinfBroken, IsReportedAtItsLine)
{
  const BrokenCase& c = GetParam();
  // The expected line is computed on the broken text, because a replacement can add lines; the
  // font-line case adds one.
  const std::string text = Broken(c.from, c.to);
  const Checked checked(text);
  const int line = LineOf(text, c.lineOf);
  ASSERT_GT(line, 0);
  EXPECT_TRUE(checked.has(line, c.severity, c.phrase))
      << "expected at line " << line << ": " << c.phrase << "\nfound:\n" << Describe(checked.found) << checked.result.err;
  // The exit status follows the expected severity: 1 when a problem is expected, 0 in the
  // note-only case.
  EXPECT_EQ(checked.result.status, std::string(c.severity) == "problem" ? 1 : 0) << Describe(checked.found);
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, NvxinfBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& param) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes '_'; "value over 255 characters" gives
                           // value_over_255_characters.
                           for (const char* p = param.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(NvxinfCheck, MoreEntriesThanTheModeTableHolds)
{
  // Sixty added keys bring the [display] entries to 71, past the 64 the table holds, so exit
  // status 1 is expected.
  const std::string text = ManyEntries(60, "more");
  const Checked checked(text);
  EXPECT_EQ(checked.result.status, 1);
  // The demo has 11 entries: the 65th is the 54th added.
  EXPECT_TRUE(checked.has(LineOf(text, "more54="), "problem", "more than 64 entries")) << Describe(checked.found);
}

TEST(NvxinfCheck, MoreKeyNamesThanTheReadersListHolds)
{
  const std::string prefix = "longermodename";
  const std::string text = ManyEntries(200, prefix);
  const Checked checked(text);
  EXPECT_EQ(checked.result.status, 1);
  // The names with their NULs fill 2998 bytes: the key that passes them is cut.
  size_t bytes = 0;
  // Begins with the 11 demo keys, each with its NUL: nine keys of 7 or 8 characters and four of 8,
  // which come to 92 bytes.
  for (const char* key : {"nvx640a", "nvx640b", "nvx800a", "nvx800b", "nvx800c", "nvx800d", "nvx1024a", "nvx1024b",
                          "nvx1280a", "nvx1280b", "nvx640c"})
    bytes += strlen(key) + 1;
  // Adds each added key with its NUL until the total passes 2998. Keys 1 to 9 take 16 bytes each,
  // keys 10 to 99 take 17 and keys from 100 take 18, so key 167 ends at 2990 and key 168 is the
  // one cut.
  int cut = 1;
  while ((bytes += prefix.size() + std::to_string(cut).size() + 1) <= 2998) ++cut;
  const std::string key = prefix + std::to_string(cut);
  // The leading "\n" makes the key match only at the start of a line. LineOf then gives the line
  // before it, so the +1 names the key's own line.
  EXPECT_TRUE(checked.has(LineOf(text, "\n" + key + "=") + 1, "problem", "names ends in this key")) << Describe(checked.found);
  EXPECT_TRUE(checked.has(LineOf(text, "\n" + key + "=") + 1, "problem", "a key without a value")) << Describe(checked.found);
}

// A comment after a rate line's text ends that line only: the line and the ones after it are read as meant.
TEST(NvxinfCheck, ACommentAfterARateLineIsReadAsMeant)
{
  // Only a trailing comment is added to the 1024 rate line; exit 0 shows that no problem-severity
  // finding comes from it.
  const Checked checked(Broken("1024, 0, 43, 60, 70, 72, -75", "1024, 0, 43, 60, 70, 72, -75 ; 75 Hz is not offered"));
  EXPECT_EQ(checked.result.status, 0) << checked.result.out;
}

TEST(NvxinfCheck, WithTheDriveReportsTheFilesAModeNamesThatAreMissing)
{
  TempDir dir;
  const fs::path drive = dir.root() / "C";
  // Works on a copy because a file is deleted. The snapshot is taken after the deletion, so the
  // last check shows that check itself wrote nothing.
  fs::copy(kDemo, drive, fs::copy_options::recursive);
  fs::remove(drive / "WINDOWS" / "SYSTEM" / "NVXLGO8.RLE");
  const auto before = tooltest::Snapshot(drive);
  const fs::path inf = drive / "WINDOWS" / "SYSTEM" / "OEM0.INF";
  const ToolResult result = Check({inf.string(), "--drive", drive.string()});
  EXPECT_EQ(result.status, 1);
  const std::string text = ReadBytes(inf);
  const auto found = Findings(result.out, inf.string());
  std::vector<int> lines;
  for (const auto& f : found) {
    // Collects the line of each finding about the missing logo data, in output order.
    if (f.message.find("NVXLGO8.RLE (the logo data) is not in the system directory") != std::string::npos)
      lines.push_back(f.line);
  }
  // Every mode but the two 16-colour ones shows its logo with NVXLGO8.
  std::vector<int> expected;
  // EXPECT_EQ compares the vectors element by element, so these keys are listed in the order their
  // findings are expected.
  for (const char* key : {"nvx640b=", "nvx800b=", "nvx800c=", "nvx800d=", "nvx1024a=", "nvx1024b=", "nvx1280a=",
                          "nvx1280b=", "nvx640c="})
    expected.push_back(LineOf(text, key));
  EXPECT_EQ(lines, expected) << Describe(found);
  // The demo's own gap: the driver of nvx1280a is not installed.
  bool driverSeen = false;
  for (const auto& f : found)
    driverSeen = driverSeen || (f.line == LineOf(text, "nvx1280a=") &&
                                f.message.find("NVX16H.DRV is not in the system directory") != std::string::npos);
  EXPECT_TRUE(driverSeen) << Describe(found);
  EXPECT_EQ(tooltest::Snapshot(drive), before);
}

TEST(NvxinfCheck, JsonGivesTheSameFindings)
{
  const std::string text = Broken("800, 0, 56, 60, 72, 75", "800, 0, 56, 60, 72, 300");
  // The text run and the JSON run check the same temporary file, so the paths and findings can be
  // matched one to one.
  const Checked plain(text);
  const fs::path& inf = plain.inf;
  const ToolResult json = Check({inf.string(), "--json"});
  EXPECT_EQ(json.status, 1);
  const Json document = ParseJson(json.out);
  EXPECT_EQ(document["file"].string, inf.string());
  EXPECT_FALSE(document["clean"].boolean);
  const auto& textFindings = plain.found;
  // Findings are compared by index, so the JSON array must list them in the order of the text
  // output, with the same line, severity and message.
  ASSERT_EQ(document["findings"].array.size(), textFindings.size()) << json.out;
  for (size_t i = 0; i < textFindings.size(); ++i) {
    const Json& f = document["findings"].array[i];
    EXPECT_EQ(static_cast<int>(f["line"].number), textFindings[i].line);
    EXPECT_EQ(f["severity"].string, textFindings[i].severity);
    EXPECT_EQ(f["message"].string, textFindings[i].message);
  }
  bool rate = false;
  // The kind appears only in the JSON. The rate case must show up as rate-out-of-range on the line
  // holding the 300.
  for (const Json& f : document["findings"].array)
    rate = rate || (f["kind"].string == "rate-out-of-range" && static_cast<int>(f["line"].number) == LineOf(text, "72, 300"));
  EXPECT_TRUE(rate) << json.out;

  // The unchanged demo must report clean as true and exit 0.
  const ToolResult clean = Check({kDemoInf.string(), "--json"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(ParseJson(clean.out)["clean"].boolean);
}

TEST(NvxinfCheck, ExitStatusTwoWhenTheFileCannotBeRead)
{
  TempDir dir;
  // Exit status 2 with an empty stdout marks a file that cannot be read, whether it is missing or
  // is a directory.
  const ToolResult missing = Check({(dir.root() / "NONE.INF").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;

  const ToolResult directory = Check({dir.root().string()});
  EXPECT_EQ(directory.status, 2);

  // Larger than the utility's reader takes: its own message says why.
  const fs::path large = dir.root() / "LARGE.INF";
  // Appending 64000 ';' bytes makes the file larger without adding any entries, so the size alone
  // is what gets refused.
  WriteBytes(large, ReadBytes(kDemoInf) + std::string(64000, ';'));
  const ToolResult tooLarge = Check({large.string()});
  EXPECT_EQ(tooLarge.status, 2);
  EXPECT_EQ(tooLarge.out, "");
  EXPECT_NE(tooLarge.err.find("the utility cannot read"), std::string::npos) << tooLarge.err;
}

TEST(NvxinfCheck, HelpAndUsage)
{
  const ToolResult help = RunTool(NVXINF, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("nvxinf check FILE"), std::string::npos);
  EXPECT_NE(help.out.find("nvxinf plan --drive DIR ROW"), std::string::npos);

  // Each of these calls is malformed: no subcommand, check without a file, --drive without its
  // directory, plan without --drive, and an unknown subcommand. Each must print usage to stderr,
  // write nothing to stdout and exit 2.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"check"}, {"check", kDemoInf.string(), "--drive"}, {"plan", "7"}, {"frobnicate"}}) {
    const ToolResult usage = RunTool(NVXINF, args);
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err.find("Usage:"), std::string::npos);
  }
}

}  // namespace
