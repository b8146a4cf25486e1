// The apply step on drives where a write would go wrong: a device line that cannot be added leaves no
// placeholder entry behind; what the write pass would be refused (names the private-profile functions do
// not accept, a read-only INI file) is found by the check pass before anything is written; and a work file
// that a killed run left beside win.com does not stand in the way of the rebuild.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dosserv.h>

#include "select/apply_fixture.h"

namespace {

using applytest::ApplyTest;
using applytest::kDemoInf;
using applytest::kSystemIni;
using applytest::kWinCom;
using applytest::kWinIni;

constexpr char kWorkFile[] = "C:\\WINDOWS\\WIN.CO`";   // where the rebuild of win.com puts the pieces first
constexpr char kPlaceholder[] = "D`a)Bw";               // the entry name a device line goes in under

// Where two texts part, with a little of each from there, so that a failure shows the difference only.
std::string FirstDifference(const std::string& actual, const std::string& expected)
{
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return {};
  const size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": \"" + actual.substr(from, 100) + "\" where \"" +
         expected.substr(from, 100) + "\" was expected";
}

// The files of the drive whose bytes differ between two snapshots, or that only one of them holds.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& after,
                                      const std::map<std::string, std::string>& before)
{
  std::vector<std::string> changed;
  for (const auto& [name, content] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != content) changed.push_back(name);
  }
  for (const auto& [name, content] : before) {
    if (!after.count(name)) changed.push_back(name);
  }
  return changed;
}

class ApplyHardeningTest : public ApplyTest {
protected:
  // A fresh copy of the demo drive, with `find` replaced by `replace` in OEM0.INF when given.
  void freshDemo(const char* find = nullptr, const char* replace = nullptr)
  {
    for (const char* dosPath : {kSystemIni, kWinIni, kDemoInf, kWinCom}) {
      _dos_setfileattr(dosPath, _A_NORMAL);
    }
    removeFile(kWorkFile);
    copyDemo();
    if (find) {
      std::string inf = bytes(kDemoInf);
      const size_t at = inf.find(find);
      ASSERT_NE(at, std::string::npos) << find;
      inf.replace(at, strlen(find), replace);
      writeIni(kDemoInf, inf);
    }
    for (const char* ini : {kSystemIni, kWinIni, kDemoInf}) WritePrivateProfileString(nullptr, nullptr, nullptr, ini);
    m_busy.clear();
    m_target.resultCode = 0;
    m_target.changed = 0;
    m_target.chosenRateIndex = -1;
  }

  // system.ini grown to at least `size` bytes by a section of padding at its end.
  void padSystemIni(size_t size)
  {
    std::string text = bytes(kSystemIni) + "\r\n[Padding]\r\n";
    for (int i = 0; text.size() < size; ++i) text += "line" + std::to_string(i) + "=some padding text\r\n";
    writeIni(kSystemIni, text);
  }
};

// The true-colour mode (row 10) adds "device=NVXDMA.386" to [386enh]. In a system.ini too large for the
// device line (30,000 bytes and more) the line fails with 1043 after its placeholder entry went in; the
// placeholder entry must go again, and system.ini is then exactly what the mode's other writes make of it:
// the same apply with the device line taken out of the work section.
TEST_F(ApplyHardeningTest, AFailedDeviceLineLeavesNoPlaceholder)
{
  constexpr char kDeviceLine[] = "nvx, 3, system.ini, 386enh, \"device=NVXDMA.386\", \"device=NVXDMA.386\"\r\n";
  const struct {
    const char* what;
    size_t size;
  } kSizes[] = {
      {"a system.ini at the limit", 30000},
      {"a system.ini well beyond the limit", 45000},
  };
  for (const auto& c : kSizes) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(freshDemo(kDeviceLine, ""));
    padSystemIni(c.size);
    ASSERT_EQ(ApplyEntry(m_target, 10), 0);
    ASSERT_EQ(m_target.resultCode, 0);
    const std::string expected = bytes(kSystemIni);

    freshDemo();
    padSystemIni(c.size);
    EXPECT_EQ(ApplyEntry(m_target, 10), 0);
    EXPECT_EQ(m_target.resultCode, 1043);
    EXPECT_EQ(m_target.changed, 1);
    EXPECT_EQ(m_busy, (std::vector<int32_t>{1, 0}));
    const std::string written = bytes(kSystemIni);
    EXPECT_EQ(written.find(kPlaceholder), std::string::npos);
    const std::string difference = FirstDifference(written, expected);
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

// What the write pass would be refused, found by the check pass: the run ends with the code the write pass
// would have given, nothing on the drive is written and the busy notifications are never sent.
struct RefusedCase {
  const char* what;
  const char* find;       // text of OEM0.INF replaced (null: the INF stays as it is)
  const char* replace;
  const char* readOnly;   // a file given the read-only attribute (null: none)
  int16_t position;
  int16_t code;
};

constexpr RefusedCase kRefusedCases[] = {
    // win.ini [fonts] takes the description as its key; a key holding "=" cannot be written or deleted.
    {"a matching [fonts] description holding \"=\"", "\"Norvo Sans 8,10,12,14,18,24 (120 dpi)\"",
     "\"Norvo Sans=12 (120 dpi)\"", nullptr, 6, 1039},
    {"a [fonts] description of another mode holding \"=\"", "\"Norvo Serif 8,10,12,14,18,24 (96 dpi)\"",
     "\"Norvo Serif=8 (96 dpi)\"", nullptr, 6, 1039},
    {"a [fonts] description that reads as a comment", "\"Norvo Symbol 8,10,12,14,18,24 (all res)\"",
     "\";Norvo Symbol\"", nullptr, 6, 1039},
    // A section name holding "]" cannot be written into an INI file.
    {"a work section's section name holding \"]\"", "system.ini, NvxDisplay, \"smallfonts=\"",
     "system.ini, Nvx]Display, \"smallfonts=\"", nullptr, 6, 1039},
    {"a work-section key holding \"=\" in its old text", "\"smallfonts=\", \"largefonts=1\"",
     "\"small=fonts=\", \"largefonts=1\"", nullptr, 6, 1039},
    {"a work-section key of nothing but blanks", "\"\", \"iconspacing=100\"", "\"\", \" =100\"", nullptr, 6,
     1039},
    // A device line's placeholder entry cannot go into such a section: the device line fails with 1043.
    {"a device line's section name holding \"]\"", "system.ini, 386enh, \"device=NVXDMA.386\"",
     "system.ini, 386]enh, \"device=NVXDMA.386\"", nullptr, 10, 1043},
    // The platform refuses every write to a read-only file, whoever runs it.
    {"a read-only system.ini", nullptr, nullptr, kSystemIni, 6, 1039},
    {"a read-only win.ini", nullptr, nullptr, kWinIni, 6, 1039},
    {"a read-only win.ini that only the fonts are written to", "nvx, 1, win.ini, desktop, \"\", \"iconspacing=100\"",
     "nvx, 1, system.ini, desktop, \"\", \"iconspacing=100\"", kWinIni, 6, 1039},
};

TEST_F(ApplyHardeningTest, WhatTheWritePassWouldBeRefusedWritesNothing)
{
  for (const RefusedCase& c : kRefusedCases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(freshDemo(c.find, c.replace));
    if (c.readOnly) {
      ASSERT_EQ(_dos_setfileattr(c.readOnly, _A_RDONLY), 0u);
    }
    const auto before = snapshot();

    m_target.changed = 1;
    m_target.chosenRateIndex = 1;
    EXPECT_EQ(ApplyEntry(m_target, c.position), c.code);
    EXPECT_EQ(m_target.resultCode, c.code);
    EXPECT_EQ(m_target.changed, 1);   // left as it was
    EXPECT_TRUE(m_busy.empty());
    EXPECT_EQ(ChangedFiles(snapshot(), before), std::vector<std::string>{});
  }
}

// A work file that a killed run left beside win.com, with junk in it: the rebuild makes its own, win.com is
// its three pieces byte for byte and no work file stays behind.
TEST_F(ApplyHardeningTest, ALeftoverWorkFileDoesNotStopTheRebuild)
{
  const struct {
    const char* what;
    std::string junk;
    BYTE attributes;
  } kLeftovers[] = {
      {"a short work file", "junk", _A_NORMAL},
      {"a work file longer than the new win.com", std::string(5000, 'j'), _A_NORMAL},
      {"a hidden work file", "hidden junk", _A_HIDDEN},
      {"a read-only work file", "read-only junk", _A_RDONLY},
  };
  for (const auto& c : kLeftovers) {
    SCOPED_TRACE(c.what);
    freshDemo();
    writeFile(kWorkFile, c.junk);
    ASSERT_EQ(_dos_setfileattr(kWorkFile, c.attributes), 0u);
    const std::string expected =
        bytes("C:\\WINDOWS\\SYSTEM\\WIN.CNF") + bytes("C:\\WINDOWS\\SYSTEM\\NVXLGO8.LGO") +
        bytes("C:\\WINDOWS\\SYSTEM\\NVXLGO8.RLE");

    EXPECT_EQ(ApplyEntry(m_target, 6), 0);
    EXPECT_EQ(m_target.resultCode, 0);
    EXPECT_EQ(m_target.changed, 1);
    EXPECT_EQ(bytes(kWinCom), expected);
    EXPECT_FALSE(fileExists(kWorkFile));
    UINT attributes = 0xFF;
    ASSERT_EQ(_dos_getfileattr(kWinCom, &attributes), 0u);
    EXPECT_EQ(attributes & (_A_HIDDEN | _A_RDONLY | _A_SYSTEM), 0u);
  }
}

}  // namespace
