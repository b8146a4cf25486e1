// The confirmation step on a copy of the demo drive: what is put to the user, and what system.ini [Norvo]
// holds afterwards (DisplayIndex, the refresh key and "frequency"), read back from the file.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/catalogue_fixture.h"

namespace {

using cataloguetest::CatalogueTest;
using cataloguetest::kSystemIni;

constexpr char kDemoInf[] = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
constexpr char kMissing[] = "<missing>";

// One question put through the stand-in for TRYMODE.
struct Asked {
  int16_t entry;
  int16_t rateIndex;
  std::string text;
};

class ConfirmTest : public CatalogueTest {
protected:
  void SetUp() override
  {
    CatalogueTest::SetUp();
    copyDemo();
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
    ASSERT_EQ(LoadCatalogueFrom(kDemoInf), 0);
    ASSERT_EQ(ListModeRows(kDemoInf, [](const char*) {}), 10);
  }

  // Confirms a row as the window does, the user answering `accept`; the text starts as "ROW".
  int16_t confirm(int16_t row, int16_t rateRow, uint16_t rateSelection, bool accept)
  {
    strcpy(m_text, "ROW");
    return ConfirmChoice(ModeRow{row}, rateRow, rateSelection, m_text, &m_chosenRateIndex,
                         [&](int16_t entry, int16_t rateIndex, char* text) {
                           // DisplayIndex is already on disk when the user is asked.
                           m_displayIndexWhenAsked = Profile("Norvo", "DisplayIndex");
                           m_asked.push_back(Asked{entry, rateIndex, text});
                           return static_cast<int16_t>(accept ? 1 : 0);
                         })
        .value;
  }

  char m_text[256] = {};
  int16_t m_chosenRateIndex = -1;   // as OPENDRVLIST leaves it
  std::vector<Asked> m_asked;
  std::string m_displayIndexWhenAsked;
};

struct ConfirmCase {
  const char* name;
  int16_t row;
  int16_t rateRow;
  uint16_t rateSelection;
  bool accept;
  int16_t result;           // the entry to apply, or -1
  int16_t chosenRateIndex;  // the window's chosen refresh-rate index afterwards
  const char* text;         // the text put to the user
  const char* displayIndex;
  const char* refreshKey;   // null: no refresh key is written
  const char* refreshValue;
  const char* frequency;
};

// The demo's system.ini starts with DisplayIndex=1, refresh640=72, frequency=1.
constexpr ConfirmCase kConfirmCases[] = {
    {"640x480 16 colours at 72 Hz", 0, 1, 1, true, 0, 1, "ROW\r\n at Refresh Rate: 72 Hz.", "1", "refresh640", "72",
     "1"},
    {"800x600 16 colours at 72 Hz", 2, 2, 1, true, 2, 2, "ROW\r\n at Refresh Rate: 72 Hz.", "3", "refresh800", "72",
     "2"},
    {"rejected: only DisplayIndex", 2, 2, 1, false, -1, 2, "ROW\r\n at Refresh Rate: 72 Hz.", "3", nullptr, nullptr,
     "1"},
    {"65536 colours at 56 Hz: the key of its colour depth", 5, 0, 1, true, 5, 0, "ROW\r\n at Refresh Rate: 56 Hz.",
     "6", "refresh800_16", "56", "0"},
    {"32768 colours at 60 Hz", 7, 1, 1, true, 7, 1, "ROW\r\n at Refresh Rate: 60 Hz.", "8", "refresh1024_15", "60",
     "1"},
    {"row 8 is entry 9: 1280x1024 256 colours, list row 1 is label 2", 8, 1, 1, true, 9, 2,
     "ROW\r\n at Refresh Rate: 70 Hz.", "10", "refresh1280", "70", "2"},
    {"row 9 is entry 10: 16 million colours at 60 Hz", 9, 0, 1, true, 10, 0, "ROW\r\n at Refresh Rate: 60 Hz.", "11",
     "refresh640_24", "60", "0"},
    {"no rate chosen: frequency from the recorded rate", 0, 2, 0, true, 0, -1, "ROW", "1", nullptr, nullptr, "1"},
    {"no rate chosen, nothing recorded for the set", 3, -1, 0, true, 3, -1, "ROW", "4", nullptr, nullptr, "0"},
    {"a rate row past the offered labels chooses no rate", 5, 2, 1, true, 5, -1, "ROW", "6", nullptr, nullptr, "0"},
    {"no rate row while choosing a rate", 1, -1, 1, true, 1, -1, "ROW", "2", nullptr, nullptr, "1"},
};

TEST_F(ConfirmTest, RecordsTheChoiceInSystemIni)
{
  const std::string original = readFile(kSystemIni);
  for (const auto& c : kConfirmCases) {
    SCOPED_TRACE(c.name);
    writeIni(kSystemIni, original);
    m_asked.clear();
    m_chosenRateIndex = -1;

    EXPECT_EQ(confirm(c.row, c.rateRow, c.rateSelection, c.accept), c.result);
    EXPECT_EQ(m_chosenRateIndex, c.chosenRateIndex);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].entry, EntryOfRow(ModeRow{c.row}).value);
    EXPECT_EQ(m_asked[0].rateIndex, c.chosenRateIndex);
    EXPECT_EQ(m_asked[0].text, c.text);
    EXPECT_EQ(m_displayIndexWhenAsked, c.displayIndex);
    // A rejected mode leaves the text empty.
    EXPECT_STREQ(m_text, c.accept ? c.text : "");

    // Read back from the file itself.
    WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
    const std::string file = readFile(kSystemIni);
    EXPECT_NE(file.find(std::string("DisplayIndex=") + c.displayIndex + "\r\n"), std::string::npos) << file;
    EXPECT_EQ(Profile("Norvo", "DisplayIndex"), c.displayIndex);
    EXPECT_EQ(Profile("Norvo", "frequency"), c.frequency);
    if (c.refreshKey) {
      EXPECT_EQ(Profile("Norvo", c.refreshKey), c.refreshValue);
      EXPECT_NE(file.find(std::string(c.refreshKey) + "=" + c.refreshValue + "\r\n"), std::string::npos) << file;
    }
    // No other refresh key appears or changes.
    for (const char* key : {"refresh640", "refresh800", "refresh800_16", "refresh1024_15", "refresh1280",
                            "refresh640_24"}) {
      if (c.refreshKey && strcmp(key, c.refreshKey) == 0) continue;
      EXPECT_EQ(Profile("Norvo", key), strcmp(key, "refresh640") == 0 ? "72" : kMissing) << key;
    }
  }
}

// A rate chosen earlier and then switched off is not handed to the preview: with the rate list off the
// board keeps its rate (-1), and the window still remembers the earlier choice.
TEST_F(ConfirmTest, ARateSwitchedOffSinceIsNotHandedToThePreview)
{
  ASSERT_EQ(confirm(0, 2, 1, false), -1);
  EXPECT_EQ(m_chosenRateIndex, 2);
  m_asked.clear();
  ASSERT_EQ(confirm(0, 2, 0, true), 0);
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_EQ(m_asked[0].rateIndex, -1);
  EXPECT_EQ(m_asked[0].text, "ROW");
  EXPECT_EQ(m_chosenRateIndex, 2);
}

TEST_F(ConfirmTest, LabelsKeepTheirText)
{
  ASSERT_EQ(confirm(0, 1, 1, true), 0);
  EXPECT_STREQ(g_rateTable[g_rateSetIndex[0]].labels[1], "72 Hz");
}

TEST_F(ConfirmTest, ARowOutsideTheListAsksNothingAndWritesNothing)
{
  const std::string before = readFile(kSystemIni);
  for (const int16_t row : {int16_t{-1}, int16_t{10}, int16_t{64}}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(confirm(row, 0, 1, true), -1);
  }
  EXPECT_TRUE(m_asked.empty());
  EXPECT_EQ(m_chosenRateIndex, -1);
  WritePrivateProfileString(nullptr, nullptr, nullptr, kSystemIni);
  EXPECT_EQ(readFile(kSystemIni), before);
}

TEST_F(ConfirmTest, TheRateIsAppendedWithinTheTextBuffer)
{
  m_asked.clear();
  std::string longRow(250, 'r');
  strcpy(m_text, longRow.c_str());
  const int16_t entry = ConfirmChoice(ModeRow{0}, 1, 1, m_text, &m_chosenRateIndex, [&](int16_t, int16_t, char* text) {
                          m_asked.push_back(Asked{0, 0, text});
                          return int16_t{1};
                        }).value;
  EXPECT_EQ(entry, 0);
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_EQ(m_asked[0].text, longRow + "\r\n at");
  EXPECT_EQ(m_asked[0].text.size(), 255u);
}

class ConfirmFixtureTest : public CatalogueTest {};

// A set whose first label is hidden: without a chosen rate and nothing recorded, "frequency" names the
// first offered label.
TEST_F(ConfirmFixtureTest, FirstLabelHidden)
{
  copyFixture("hidden_first.inf", "C:\\WINDOWS\\SYSTEM\\OEM0.INF");
  writeFile("C:\\WINDOWS\\SYSTEM\\QX.DRV", "x");
  writeIni(kSystemIni, "[Norvo]\r\n");
  ASSERT_EQ(LoadCatalogueFrom("C:\\WINDOWS\\SYSTEM\\OEM0.INF"), 0);
  ASSERT_EQ(ListModeRows("C:\\WINDOWS\\SYSTEM\\OEM0.INF", [](const char*) {}), 1);
  EXPECT_EQ(FIRSTOFFEREDRATE(0), 1);
  EXPECT_EQ(RATELABELINDEX(0, 1), 2);

  struct Case {
    int16_t rateRow;
    uint16_t rateSelection;
    const char* refresh;   // refresh1024 afterwards
    const char* frequency;
  };
  constexpr Case kCases[] = {
      {-1, 0, kMissing, "1"},   // nothing chosen, currentRate 0: the first offered label
      {1, 1, "70", "2"},        // list row 1 is label 2
      {0, 1, "60", "1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rateRow);
    writeIni(kSystemIni, "[Norvo]\r\n");
    char text[256] = "QX\t1024x768\t256 colors";
    int16_t chosen = -1;
    EXPECT_EQ(ConfirmChoice(ModeRow{0}, c.rateRow, c.rateSelection, text, &chosen,
                            [](int16_t, int16_t, char*) { return int16_t{1}; })
                  .value,
              0);
    EXPECT_EQ(Profile("Norvo", "refresh1024"), c.refresh);
    EXPECT_EQ(Profile("Norvo", "frequency"), c.frequency);
    EXPECT_EQ(Profile("Norvo", "DisplayIndex"), "1");
  }
}

}  // namespace
