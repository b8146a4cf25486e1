// The parsers of [display] values (bounded numbers, descriptions, font-resolution triples) and the row text
// of the mode list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "select/catalogue.h"

namespace {

constexpr int16_t kBad = 1032;

// ---- PARSEBOUNDED -----------------------------------------------------------------------------------------

struct BoundedCase {
  const char* text;        // null: no text
  char separator;
  int32_t minimum;
  int32_t maximum;
  int32_t value;           // expected output (default 7)
  int16_t error;
  int position;            // offset of the answer in the text, -1 for none
};

constexpr BoundedCase kBoundedCases[] = {
    {"800X600", 'X', 320, 32000, 800, 0, 4},
    {"600 256 COLORS", ' ', 240, 32000, 600, 0, 4},
    {"600   \t256", ' ', 240, 32000, 600, 0, 7},       // every blank after the word is passed over
    {"256", ' ', 16, 16777216, 256, 0, 3},              // the end of the text is a position
    {"800 600", 'X', 320, 32000, 800, kBad, -1},        // the separator is missing
    {"100", '\0', 30, 2000, 100, 0, 0},                 // no separator: the text itself
    {"5000", '\0', 30, 2000, 7, kBad, 0},               // out of range: the default
    {"29,", ',', 30, 2000, 7, kBad, 3},                 // below the minimum, separator still passed
    {"0x20,", ',', 30, 2000, 32, 0, 5},                 // XATOL reads hexadecimal
    {"-5,", ',', -10, 10, -5, 0, 3},                    // signed comparison
    {nullptr, ',', 0, 100, 7, kBad, -1},                // no text at all
};

TEST(CatalogueParseBounded, ValueErrorAndPosition)
{
  for (const auto& c : kBoundedCases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    char buffer[64] = {};
    char* text = nullptr;
    if (c.text) {
      strcpy(buffer, c.text);
      text = buffer;
    }
    int32_t value = -99;
    int16_t error = 0;
    char* position = PARSEBOUNDED(text, c.separator, &value, 7, c.minimum, c.maximum, &error);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(error, c.error);
    if (c.position < 0)
      EXPECT_EQ(position, nullptr);
    else
      EXPECT_EQ(position, buffer + c.position);
  }
}

TEST(CatalogueParseBounded, ErrorIsNeverCleared)
{
  char text[] = "640X480";
  int32_t value = 0;
  int16_t error = kBad;
  PARSEBOUNDED(text, 'X', &value, 1, 0, 1000, &error);
  EXPECT_EQ(value, 640);
  EXPECT_EQ(error, kBad);
}

// ---- PARSEMODETEXT ----------------------------------------------------------------------------------------

struct ModeTextCase {
  const char* description;
  int32_t width;
  int32_t height;
  int32_t colors;
  int16_t error;
};

constexpr ModeTextCase kModeTextCases[] = {
    {"\"Board 800x600 256 colors\"", 800, 600, 256, 0},
    {"Board 800x600 256 colors", 800, 600, 256, 0},
    {"\"Board 1024X768 16 million colors\"", 1024, 768, 16777216, 0},
    {"\"QX7-H40 800x600 65535 col. (Large fonts)\"", 800, 600, 65536, 0},
    {"\"NVR-24 640x480 16 colors (Small fonts)\"", 640, 480, 16, 0},
    {"\"Board 1280x1024 16 bit color\"", 1280, 1024, 65536, 0},
    {"\"Board 640x480 16 planes\"", 640, 480, 65536, 0},
    {"\"Board 640x480 24 bit color\"", 640, 480, 16777216, 0},
    {"\"Board 1024x768 32768 colors\"", 1024, 768, 32768, 0},
    {"\"Board 1024x768 65536 colors\"", 1024, 768, 65536, 0},
    {"\"Board 640x480 16\"", 640, 480, 16, 0},                  // no word after the figure
    {"\"Board 800 600 256 colors\"", 800, 480, 16, kBad},       // no X: width as read, the rest defaults
    {"\"Board\"", 640, 480, 16, kBad},                          // no numbers at all
    {"\"Board 200x600 256 colors\"", 640, 600, 256, kBad},      // width below 320
    {"\"Board 800x100 256 colors\"", 800, 480, 256, kBad},      // height below 240
    {"\"Board 640x480 8 colors\"", 640, 480, 16, kBad},         // a figure below 16 is out of range
    {"\"Board 640x480 16777217 colors\"", 640, 480, 16, kBad},
    {nullptr, 640, 480, 16, kBad},
};

TEST(CatalogueParseModeText, FillsResolutionAndColours)
{
  for (const auto& c : kModeTextCases) {
    SCOPED_TRACE(c.description ? c.description : "(null)");
    ModeEntry entry{};
    EXPECT_EQ(PARSEMODETEXT(c.description, &entry), c.error);
    EXPECT_EQ(entry.width, c.width);
    EXPECT_EQ(entry.height, c.height);
    EXPECT_EQ(entry.colors, c.colors);
  }
}

TEST(CatalogueParseModeText, LeavesTheDescriptionAsItWas)
{
  const char description[] = "\"Board 800x600 256 colors\"";
  char copy[sizeof(description)];
  memcpy(copy, description, sizeof(description));
  ModeEntry entry{};
  PARSEMODETEXT(copy, &entry);
  EXPECT_STREQ(copy, description);
}

// ---- PARSEASPECT ------------------------------------------------------------------------------------------

struct AspectCase {
  const char* text;
  int16_t aspect;
  int16_t x;
  int16_t y;
  int16_t error;
};

constexpr int16_t kUntouched = -7;

constexpr AspectCase kAspectCases[] = {
    {"\"120,120,120\"", 120, 120, 120, 0},
    {"\"100, 96, 96\"", 100, 96, 96, 0},
    {"100,96,96", 100, 96, 96, 0},
    {"\"100\"", 100, kUntouched, kUntouched, kBad},          // stops after the first number
    {"\"100,96\"", 100, 96, kUntouched, kBad},
    {"\"100,96,6000\"", 100, 96, 96, kBad},                  // third above 5000: its default
    {"\"100,96,40\"", 100, 96, 96, kBad},                    // third below 50
    {"\"20,96,96\"", 100, kUntouched, kUntouched, kBad},     // aspect below 30: its default, and no more
    {nullptr, 100, kUntouched, kUntouched, kBad},
};

TEST(CatalogueParseAspect, FillsTheTripleUpToTheFirstFailure)
{
  for (const auto& c : kAspectCases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    int16_t aspect = kUntouched;
    int16_t x = kUntouched;
    int16_t y = kUntouched;
    EXPECT_EQ(PARSEASPECT(c.text, &aspect, &x, &y), c.error);
    EXPECT_EQ(aspect, c.aspect);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// ---- Row text ---------------------------------------------------------------------------------------------

struct RowCase {
  const char* description;
  const char* row;
};

constexpr RowCase kRowCases[] = {
    {"\"Board 640x480 16 colors\"", "Board\t640x480\t16 colors"},
    {"\"QX7-H40 800x600 65535 col. (Large fonts)\"", "QX7-H40\t800x600\t65535 col.\t(Large fonts)"},
    {"\"NVR-24 1024x768   256 colors\"", "NVR-24\t1024x768\t256 colors"},    // blanks of the gap dropped
    {"Board 640x480 16 colors", "Board\t640x480\t16 colors"},               // no quotes
    {"\"Board 640X480 16 colors\"", "Board\t640X480 16 colors"},            // only a lower-case x ends it
    {"\"Board 640x480 (remark)\"", "Board\t640x480\t(remark)"},             // remark right after the gap
    {"\"Board\"", "Board"},
    {"\"\"", ""},
};

TEST(CatalogueRowText, ColumnsSeparatedByTabs)
{
  for (const auto& c : kRowCases) {
    SCOPED_TRACE(c.description);
    char buffer[256];
    strcpy(buffer, c.description);
    const char* row = RowText(buffer);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row, c.row);
    // The row is written over the description itself.
    EXPECT_GE(row, buffer);
    EXPECT_LT(row, buffer + sizeof(buffer));
  }
}

}  // namespace
