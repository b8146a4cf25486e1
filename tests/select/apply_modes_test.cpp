// Applying modes of the demo drive end to end: every changed file is compared, section by section and line
// by line, with the demo's original text plus the changes the mode makes; win.com byte for byte with its
// three pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "select/apply_fixture.h"

namespace {

using applytest::ApplyTest;
using applytest::kSystemIni;
using applytest::kWinCom;
using applytest::kWinIni;
using applytest::Lines;
using applytest::Sections;

bool SameKey(const std::string& line, const std::string& key)
{
  if (line.size() <= key.size() || line[key.size()] != '=') return false;
  return std::equal(key.begin(), key.end(), line.begin(),
                    [](char a, char b) { return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b)); });
}

Lines& SectionOf(Sections& sections, const std::string& name)
{
  for (auto& [sectionName, lines] : sections) {
    if (strcasecmp(sectionName.c_str(), name.c_str()) == 0) return lines;
  }
  sections.emplace_back(name, Lines{});
  return sections.back().second;
}

// What a profile write does to a section: an existing key keeps its place and takes the name as written, a
// new key goes last.
void Set(Sections& sections, const std::string& section, const std::string& key, const std::string& value)
{
  Lines& lines = SectionOf(sections, section);
  for (auto& line : lines) {
    if (SameKey(line, key)) {
      line = key + "=" + value;
      return;
    }
  }
  lines.push_back(key + "=" + value);
}

void Remove(Sections& sections, const std::string& section, const std::string& key)
{
  Lines& lines = SectionOf(sections, section);
  std::erase_if(lines, [&](const std::string& line) { return SameKey(line, key); });
}

class ApplyModesTest : public ApplyTest {
protected:
  void SetUp() override
  {
    ApplyTest::SetUp();
    m_systemIni = sections(kSystemIni);
    m_winIni = sections(kWinIni);
  }

  std::string winComOf(const char* logo) const
  {
    const std::string system = "C:\\WINDOWS\\SYSTEM\\";
    return bytes(system + "WIN.CNF") + bytes(system + logo + ".LGO") + bytes(system + logo + ".RLE");
  }

  Sections m_systemIni;   // the demo's files before the mode is applied
  Sections m_winIni;
};

// nvx1024a: 256 colours, large fonts, the NVXHI grabbers with three grabber fonts, work section nvxlarge.
TEST_F(ApplyModesTest, LargeFontModeRewritesEveryFile)
{
  m_target.chosenRateIndex = 2;
  EXPECT_EQ(ApplyEntry(m_target, 6), 0);
  EXPECT_EQ(m_target.resultCode, 0);
  EXPECT_EQ(m_target.changed, 1);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));

  Sections system = m_systemIni;
  Set(system, "boot", "display.drv", "NVX8.DRV");
  Set(system, "boot", "286grabber", "NVXHI.GR2");
  Set(system, "boot", "386grabber", "NVXHI.3GR");
  Set(system, "boot", "fixedfon.fon", "NVXFIX12.FON");
  Set(system, "boot", "fonts.fon", "NVXSYS12.FON");
  Set(system, "boot.description", "display.drv", "NVR-24 1024x768 256 colors (Large fonts)");
  Set(system, "boot.description", "aspect", "100,120,120");
  Set(system, "386enh", "NVXG50.FON", "NVXG50.FON");
  Remove(system, "NvxDisplay", "smallfonts");
  Set(system, "NvxDisplay", "largefonts", "1");
  EXPECT_EQ(sections(kSystemIni), system);

  Sections win = m_winIni;
  Remove(win, "fonts", "Norvo Sans 8,10,12,14,18,24 (96 dpi)");
  Remove(win, "fonts", "Norvo Serif 8,10,12,14,18,24 (96 dpi)");
  Set(win, "fonts", "Norvo Sans 8,10,12,14,18,24 (120 dpi)", "NVXSAN12.FON");
  Set(win, "fonts", "Norvo Serif 8,10,12,14,18,24 (120 dpi)", "NVXSER12.FON");
  Set(win, "Desktop", "iconspacing", "100");
  EXPECT_EQ(sections(kWinIni), win);

  const std::string winCom = bytes(kWinCom);
  EXPECT_EQ(winCom, winComOf("NVXLGO8"));
  EXPECT_NE(winCom, winComOf("NVXLGO4"));
}

// nvx640c: a grabber without grabber fonts and work section nvxtrue, which adds one more "device=" line.
TEST_F(ApplyModesTest, TrueColourModeAddsOneDeviceLineOnce)
{
  EXPECT_EQ(ApplyEntry(m_target, 10), 0);
  EXPECT_EQ(m_target.resultCode, 0);
  EXPECT_EQ(m_target.changed, 1);

  Sections system = m_systemIni;
  Set(system, "boot", "display.drv", "NVX24.DRV");
  Set(system, "boot", "286grabber", "NVXHI.GR2");
  Set(system, "boot", "386grabber", "NVXTC.3GR");
  Set(system, "boot.description", "display.drv", "NVR-24 640x480 16 million colors (Small fonts)");
  SectionOf(system, "386enh").push_back("device=NVXDMA.386");
  EXPECT_EQ(sections(kSystemIni), system);
  Sections win = m_winIni;
  Set(win, "Desktop", "iconspacing", "75");   // the same value, under the name the work line gives
  EXPECT_EQ(sections(kWinIni), win);
  EXPECT_EQ(bytes(kWinCom), winComOf("NVXLGO8"));

  // Applied again, the device line is already there: it is skipped in both passes.
  m_target.chosenRateIndex = 0;
  m_busy.clear();
  EXPECT_EQ(ApplyEntry(m_target, 10), 0);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(sections(kSystemIni), system);
}

// Under code page 850 each grabber font key gets the second file of its line.
TEST_F(ApplyModesTest, CodePage850WritesTheOtherGrabberFonts)
{
  writeIni(kSystemIni, [&] {
    std::string text = bytes(kSystemIni);
    const size_t at = text.find("codepage=437");
    text.replace(at, 12, "codepage=850");
    return text;
  }());
  m_systemIni = sections(kSystemIni);
  m_target.chosenRateIndex = 0;
  EXPECT_EQ(ApplyEntry(m_target, 1), 0);
  const Sections after = sections(kSystemIni);
  Sections expected = m_systemIni;
  Set(expected, "boot", "display.drv", "NVX8.DRV");
  Set(expected, "boot", "286grabber", "NVXHI.GR2");
  Set(expected, "boot", "386grabber", "NVXHI.3GR");
  Set(expected, "boot.description", "display.drv", "NVR-24 640x480 256 colors (Small fonts)");
  Set(expected, "386enh", "NVXG80.FON", "NVXG80I.FON");
  Set(expected, "386enh", "NVXG40.FON", "NVXG40I.FON");
  Set(expected, "386enh", "NVXG50.FON", "NVXG50I.FON");
  EXPECT_EQ(after, expected);
}

// The mode Windows runs in now, chosen again: without a rate nothing is written, with one all is.
TEST_F(ApplyModesTest, CurrentModeIsWrittenOnlyWithARate)
{
  const auto before = snapshot();
  m_target.changed = 1;
  EXPECT_EQ(ApplyEntry(m_target, 0), 0);
  EXPECT_EQ(m_target.changed, 0);
  EXPECT_TRUE(m_busy.empty());
  EXPECT_EQ(snapshot(), before);

  m_target.chosenRateIndex = 1;
  EXPECT_EQ(ApplyEntry(m_target, 0), 0);
  EXPECT_EQ(m_target.changed, 1);
  EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
  // The demo already describes this mode: the rewritten files say the same.
  EXPECT_EQ(sections(kSystemIni), m_systemIni);
  Sections win = m_winIni;
  Set(win, "Desktop", "iconspacing", "75");
  EXPECT_EQ(sections(kWinIni), win);
  EXPECT_EQ(bytes(kWinCom), winComOf("NVXLGO4"));
}

// Lines of the font and grabber font sections that the demo does not have, each an edit of OEM0.INF, and
// what nvx1024a (120 dpi) then writes for one key.
struct FontLineCase {
  const char* what;
  const char* find;
  const char* replace;
  const char* codePage;   // [boot.description] "codepage"
  const char* section;    // the key looked at in system.ini
  const char* key;
  const char* value;      // "<missing>": the key is not there
};

constexpr FontLineCase kFontLineCases[] = {
    {"no [sysfonts] line for the mode's triple leaves fonts.fon as it was",
     "\"Norvo system font (120 dpi)\", \"100,120,120\"", "\"Norvo system font (144 dpi)\", \"100,144,144\"", "437",
     "boot", "fonts.fon", "NVXSYS96.FON"},
    {"of two matching [sysfonts] lines the first is written",
     "\"Norvo system font (120 dpi)\", \"100,120,120\"\r\n",
     "\"Norvo system font (120 dpi)\", \"100,120,120\"\r\n1:NVXOEM.FON, \"Later\", \"100, 120, 120\"\r\n", "437", "boot",
     "fonts.fon", "NVXSYS12.FON"},
    // A grabber font line without a font for other code pages has nothing to write under 850: its key
    // stays as it was, and the other lines are written.
    {"a grabber font line without a second file under code page 850", "1:NVXG50.FON, 1:NVXG50I.FON", "1:NVXG50.FON",
     "850", "386enh", "NVXG50.FON", "<missing>"},
    {"the other grabber font lines under code page 850", "1:NVXG50.FON, 1:NVXG50I.FON", "1:NVXG50.FON", "850", "386enh",
     "NVXG40.FON", "NVXG40I.FON"},
};

TEST_F(ApplyModesTest, FontSectionLines)
{
  const std::string demoInf = bytes(applytest::kDemoInf);
  const std::string demoSystemIni = bytes(kSystemIni);
  for (const FontLineCase& c : kFontLineCases) {
    SCOPED_TRACE(c.what);
    copyDemo();
    std::string inf = demoInf;
    const size_t at = inf.find(c.find);
    ASSERT_NE(at, std::string::npos);
    inf.replace(at, strlen(c.find), c.replace);
    writeIni(applytest::kDemoInf, inf);
    std::string systemIni = demoSystemIni;
    systemIni.replace(systemIni.find("codepage=437"), 12, std::string("codepage=") + c.codePage);
    writeIni(kSystemIni, systemIni);
    writeIni(kWinIni, bytes(kWinIni));   // the demo's, copied again

    m_target.resultCode = 0;
    m_target.chosenRateIndex = 0;
    EXPECT_EQ(ApplyEntry(m_target, 6), 0);
    EXPECT_EQ(m_target.resultCode, 0);
    EXPECT_EQ(Profile(c.section, c.key), c.value);
  }
}

// Font-resolution triples: quotes around them and blanks after the commas do not count.
struct TripleCase {
  const char* a;
  const char* b;
  int16_t match;
};

constexpr TripleCase kTriples[] = {
    {"\"100,96,96\"", "\"100,96,96\"", 1},
    {"\"100, 96, 96\"", "\"100,96,96\"", 1},
    {"100,96,96", "\"100,96,96\"", 1},
    {"  \"100,\t120,120\"", "100,120,120", 1},
    {"\"100,96,96\"", "\"100,120,120\"", 0},
    {"\"100,96\"", "\"100,96,96\"", 0},
    {"\"100,96,960\"", "\"100,96,96\"", 0},
    {"\"common\"", "\"100,96,96\"", 0},
    {nullptr, "\"100,96,96\"", 0},
    {"\"100,96,96\"", nullptr, 0},
    {nullptr, nullptr, 1},
};

TEST(ApplyTriples, MatchIgnoresQuotesAndBlanks)
{
  for (const TripleCase& c : kTriples) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(FontTriplesMatch(c.a, c.b), c.match);
    EXPECT_EQ(FontTriplesMatch(c.b, c.a), c.match);
  }
}

struct NameCase {
  const char* name;
  int16_t plain;
};

constexpr NameCase kNames[] = {
    {"NVX8.DRV", 1}, {"", 0}, {nullptr, 0}, {"..", 0}, {"..\\WIN.INI", 0},
    {"SYSTEM\\X.DRV", 0}, {"C:X.DRV", 0}, {"a/b", 0}, {"X..Y", 0},
};

TEST(ApplyNames, OnlyPlainNamesStayInTheirDirectory)
{
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(PlainInfFileName(c.name), c.plain);
  }
}

}  // namespace
