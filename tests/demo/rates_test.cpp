// Refresh rates and preview registers of the demo drive's OEM0.INF.
#include <cstdlib>

#include "demo_drive.h"

namespace demo {
namespace {

class RatesTest : public DemoDriveTest {
protected:
  void SetUp() override
  {
    DemoDriveTest::SetUp();
    std::optional<LineSection> section = ReadLineSection(ReadDosFile(kOemInf), "RefreshRates");
    ASSERT_TRUE(section.has_value()) << "[RefreshRates] is missing";
    m_section = *section;
    m_sets = ParseRateSets(m_section.lines);
  }

  LineSection m_section;
  std::vector<RateSet> m_sets;
};

TEST_F(RatesTest, EveryRateLineParses)
{
  // A comment after a line's text would make the section reader join lines.
  EXPECT_TRUE(m_section.trailingComments.empty());
  ASSERT_FALSE(m_sets.empty());
  EXPECT_EQ(m_sets.size(), m_section.lines.size()) << "a line with an empty first field ends the list early";
  EXPECT_LE(m_sets.size(), 16u);
  for (const std::string& line : m_section.lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = SplitFields(line);
    ASSERT_GE(fields.size(), 3u);
    EXPECT_LE(fields.size(), 10u) << "at most eight rates";
    for (const std::string& field : fields)
      EXPECT_FALSE(field.empty());
    const int bits = std::atoi(fields[1].c_str());
    EXPECT_TRUE(bits == 0 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24) << bits;
  }
  for (const RateSet& set : m_sets) {
    SCOPED_TRACE(set.width);
    int offered = 0;
    for (int rate : set.rates) {
      // Offered rates lie in 20..250; a hidden one is negative and its label "-nn Hz" fits seven characters.
      EXPECT_TRUE((rate >= 20 && rate <= 250) || (rate <= -20 && rate >= -99)) << rate;
      offered += rate > 0 ? 1 : 0;
    }
    EXPECT_GE(offered, 1);
  }
}

TEST_F(RatesTest, SomeRatesAreHidden)
{
  int hidden = 0;
  for (const RateSet& set : m_sets)
    for (int rate : set.rates)
      hidden += rate < 0 ? 1 : 0;
  EXPECT_GE(hidden, 3);
}

TEST_F(RatesTest, EveryModeFindsItsRateSet)
{
  for (const ExpectedMode& mode : kModes) {
    SCOPED_TRACE(mode.key);
    const RateSet* set = FindRateSet(m_sets, mode.width, mode.colors);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->colors == 0 || set->colors == mode.colors);
  }
}

TEST_F(RatesTest, SetForOneColourCountStandsBeforeTheSetForEvery)
{
  // The 16 million colour mode at 640 finds its own set only because that line comes first; the 16 colour
  // mode of the same width passes it over.
  const RateSet* trueColour = FindRateSet(m_sets, 640, 16777216);
  const RateSet* sixteen = FindRateSet(m_sets, 640, 16);
  ASSERT_NE(trueColour, nullptr);
  ASSERT_NE(sixteen, nullptr);
  EXPECT_EQ(trueColour->colors, 16777216);
  EXPECT_EQ(sixteen->colors, 0);
  EXPECT_LT(trueColour, sixteen);
}

TEST_F(RatesTest, PreviewRegistersForEveryModeThatHasThem)
{
  for (const ExpectedMode& mode : kModes) {
    int bits = Log2(static_cast<uint32_t>(mode.colors));
    if (bits == 15)
      bits = 16;
    const std::string key = std::to_string(mode.width) + "_" + std::to_string(bits);
    SCOPED_TRACE(std::string(mode.key) + " " + key);
    const std::string value = Profile(kOemInf, "TRYDISPLAYS", key);
    // A value of fewer than two characters counts as missing.
    EXPECT_EQ(value != kMissing && value.size() >= 2, mode.preview) << value;
  }
}

TEST_F(RatesTest, PreviewValuesAreRegisterNumbers)
{
  const std::vector<std::string> keys = KeyNames(kOemInf, "TRYDISPLAYS");
  ASSERT_FALSE(keys.empty());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // The key belongs to a mode of the catalogue.
    bool known = false;
    for (const ExpectedMode& mode : kModes) {
      int bits = Log2(static_cast<uint32_t>(mode.colors));
      known = known || key == std::to_string(mode.width) + "_" + std::to_string(bits == 15 ? 16 : bits);
    }
    EXPECT_TRUE(known);

    const std::string value = Profile(kOemInf, "TRYDISPLAYS", key);
    std::vector<long> numbers;
    for (size_t at = 0; at < value.size();) {
      size_t end = value.find(' ', at);
      const std::string token = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
      char* stop = nullptr;
      numbers.push_back(std::strtol(token.c_str(), &stop, 16));
      EXPECT_TRUE(!token.empty() && *stop == '\0') << "not a hexadecimal number: '" << token << "'";
      at = end == std::string::npos ? value.size() : end + 1;
    }
    // Refresh class, AH, AL, BL, BH of the mode call, text attribute.
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_LE(numbers.size(), 6u);
    EXPECT_GE(numbers[0], 0);
    EXPECT_LE(numbers[0], 10);
    for (size_t i = 1; i < numbers.size(); ++i)
      EXPECT_LE(numbers[i], 0xFF);
    // A BIOS mode (AH 00h) or a VESA mode (AX 4F02h).
    EXPECT_TRUE(numbers[1] == 0 || (numbers[1] == 0x4F && numbers[2] == 0x02));
  }
}

}  // namespace
}  // namespace demo
