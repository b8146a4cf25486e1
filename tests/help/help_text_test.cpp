// Loading help topic texts: the title and body cut from a text, the shipped topics of both sets, and a
// topic that is missing from the library.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <plat/input.h>

#include "help/help.h"
#include "help/help_fixture.h"

namespace {

using helptest::HelpTest;
using helptest::ReadTopic;

// ---- Cutting a text into title and body ----------------------------------------------------------------

struct ParseCase {
  const char* what;
  const char* text;
  const char* title;
  const char* body;   // null: no body
};

// The cases show that the first character never reaches the title or body, that the second
// character is the separator, that the title runs to the next separator, and that the body runs to
// the separator after that or to the end. For example, "s`TITLE``more" gives the title TITLE and
// an empty body, and a 45-character title keeps its first 39 characters.
constexpr ParseCase kParseCases[] = {
    {"title and body, links after", "l`TITLE`Body text\r\nline 2\r\n`overview`&Overview``\x1a", "TITLE",
     "Body text\r\nline 2\r\n"},
    {"body up to the end of the text", "m`TITLE`body to the end", "TITLE", "body to the end"},
    {"separator right after the title: empty body", "s`TITLE``more", "TITLE", ""},
    {"no separator after the title: no body", "l`TITLE WITHOUT END", "TITLE WITHOUT END", nullptr},
    {"title of 45 characters kept to 39", "l`123456789012345678901234567890123456789ABCDEF`b`", 
     "123456789012345678901234567890123456789", "b"},
    {"title of exactly 39 characters", "l`123456789012345678901234567890123456789`b", 
     "123456789012345678901234567890123456789", "b"},
    {"any separator: the text's second character", "x|Pipe title|pipe body|rest`", "Pipe title", "pipe body"},
    {"empty title", "l``body", "", "body"},
    {"only the letter", "l", "", nullptr},
    {"empty text", "", "", nullptr},
    {"letter and separator only", "l`", "", nullptr},
};

// Each case starts from a stale title and body, so a case that expects an empty title or no body
// shows that ParseHelpText overwrote or released them rather than leaving them.
TEST_F(HelpTest, TextIsCutIntoTitleAndBodyAtItsSeparator)
{
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.what);
    // A body left from an earlier topic is replaced.
    g_helpBody = NEWSTR("previous body");
    // The preset title is not empty, so the cases that expect "" prove the title was written.
    std::strcpy(g_helpTitle, "PREVIOUS");
    nvx::ParseHelpText(c.text);
    EXPECT_STREQ(g_helpTitle, c.title);
    // Without a second separator the earlier body must be gone, not kept.
    if (c.body == nullptr) {
      EXPECT_EQ(g_helpBody, nullptr);
    } else {
      // An ASSERT here leaves the whole test, so the later cases do not run once one body is
      // missing.
      ASSERT_NE(g_helpBody, nullptr);
      EXPECT_STREQ(g_helpBody, c.body);
      // The block is exactly as long as the body and its terminator.
      EXPECT_EQ(GlobalSize(GlobalHandle(g_helpBody)), std::strlen(c.body) + 1);
    }
  }
}

TEST_F(HelpTest, LongBodyIsCopiedWhole)
{
  std::string text = "l`T`";
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a long help text\r\n";
  // The body is taken before the links are appended, skipping the 4 characters "l`T`".
  const std::string body = text.substr(4);
  // The body must stop at the first backquote of the link text.
  text += "`links``";
  nvx::ParseHelpText(text.c_str());
  ASSERT_NE(g_helpBody, nullptr);
  EXPECT_EQ(std::string(g_helpBody), body);
}

// ---- The shipped topics ------------------------------------------------------------------------------

struct ShippedTopic {
  const char* resource;
  char letter;
  const char* title;
  // The links are empty for topics that link nowhere.
  const char* links;   // the topic and label pairs after the body, as written
};

constexpr ShippedTopic kShipped[] = {
    {"NVXMODE", 'l', "VIDEO SELECT UTILITY", "`overview`&Overview`modes`&Video modes`rates`&Refresh rates"},
    {"MODES", 'l', "SELECT MODES", "`overview`&Overview`fonts`&Font size`rates`&refresh rates"},
    {"FONTS", 'm', "FONTS HELP", "`overview`&Overview`modes`&Video Modes"},
    {"RATES", 'm', "REFRESH RATES", "`overview`&Overview`modes`&Video modes"},
    {"UNREAD", 'm', "UNREADABLE SCREEN", "`overview`&Overview"},
    {"INSTALL", 'l', "INSTALLING THIS PROGRAM", "`overview`&Overview"},
    {"PREVIEW", 'l', "PREVIEW SELECTED MODE", ""},
    {"OVERVIEW", 's', "OVERVIEW OF HELP", "`seldir`&Select Directory`modes`&Video modes`unread`&Problems"},
    {"SELDIR", 's', "SELECT DIRECTORY", "`overview`&Overview`modes`&Video modes"},
    {"FILES", 'l', "PROBLEMS WITH FILES", ""},
    {"DEINSTAL", 'l', "DEINSTALLATION HELP", "`overview`&Overview"},
    {"UTLICON", 'l', "INSTALLING THE VIDEO UTILITY", ""},
};

TEST_F(HelpTest, ShippedTextsFollowTheTopicFormat)
{
  std::set<std::string> names;
  // All names are gathered first, so a link to a topic later in the table still counts as shipped.
  for (const ShippedTopic& t : kShipped) names.insert(t.resource);
  for (const ShippedTopic& t : kShipped) {
    SCOPED_TRACE(t.resource);
    const auto topic = ReadTopic(t.resource);
    ASSERT_TRUE(topic.has_value());
    // This check keeps raw[1] in range.
    ASSERT_GE(topic->raw.size(), 2u);
    EXPECT_EQ(topic->raw[0], t.letter);
    EXPECT_EQ(topic->raw[1], '`');
    // The heading check compares 13 characters plus the title: CR LF, eight spaces, the colon and
    // CR LF. For FONTS HELP (10 characters) the first 23 characters of the body are compared.
    EXPECT_EQ(topic->title, t.title);
    // The body opens, after the title line, with spaces and the title again as a heading.
    EXPECT_EQ(topic->body.substr(0, 13 + std::strlen(t.title)), "\r\n        " + std::string(t.title) + ":\r\n");
    // Every line ends with CR LF.
    for (std::size_t i = 0; i < topic->body.size(); ++i) {
      // The i > 0 guard keeps an LF at the start from reading before the body.
      if (topic->body[i] == '\n') {
        EXPECT_TRUE(i > 0 && topic->body[i - 1] == '\r') << "bare LF at " << i;
      }
      // The i + 1 guard keeps a CR at the very end from reading past the body.
      if (topic->body[i] == '\r') {
        EXPECT_TRUE(i + 1 < topic->body.size() && topic->body[i + 1] == '\n') << "bare CR at " << i;
      }
    }
    // After the body: the link pairs, two separators and ^Z; the text ends there.
    EXPECT_EQ(topic->rest, std::string(t.links) + "``\x1a");
    // Every link names a shipped topic.
    std::string links = t.links;
    // "at" sits on the backquote before a name. In "`overview`&Overview`modes`..." nameEnd is 9,
    // the name is "overview", labelEnd is 19, and the next pass starts at 19. The last label has
    // no closing backquote, so npos ends the loop.
    for (std::size_t at = 0; at < links.size();) {
      const std::size_t nameEnd = links.find('`', at + 1);
      ASSERT_NE(nameEnd, std::string::npos);
      std::string name = links.substr(at + 1, nameEnd - at - 1);
      // Links name topics in lower or mixed case, but the resource names are upper case.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_TRUE(names.count(name)) << name;
      const std::size_t labelEnd = links.find('`', nameEnd + 1);
      at = labelEnd == std::string::npos ? links.size() : labelEnd;
    }
  }
}

// The viewer overwrites a text's last byte with NUL: the build pads each text with NULs to whole 512-byte
// sectors, at least one byte.
TEST_F(HelpTest, ShippedTextsArePaddedToWholeSectors)
{
  const auto probe = ReadTopic("NVXMODE");
  ASSERT_TRUE(probe.has_value());
  // When the stored size equals the text length, nothing follows the text, so the build did not
  // pad it.
  if (probe->size == probe->raw.size()) GTEST_SKIP() << "this build embeds the help texts without padding";
  for (const ShippedTopic& t : kShipped) {
    SCOPED_TRACE(t.resource);
    const auto topic = ReadTopic(t.resource);
    ASSERT_TRUE(topic.has_value());
    EXPECT_EQ(topic->size % 512, 0u);
    // The size must be strictly greater than the text: a text of exactly 1024 bytes must be stored
    // in 1536 bytes.
    EXPECT_GT(topic->size, topic->raw.size());
  }
}

TEST_F(HelpTest, EveryTopicOfBothSetsLoadsWithTitleAndBody)
{
  for (int16_t set = 0; set <= 1; ++set) {
    for (int slot = 0; slot < kHelpSlots; ++slot) {
      SCOPED_TRACE(testing::Message() << "set " << set << " slot " << slot);
      g_helpSet = set;
      // LoadHelpText reads the topic name from g_helpTopic, which depends on g_helpSet for the
      // slot's name.
      std::strcpy(g_helpTopic, nvx::HelpTopicName(slot));
      nvx::LoadHelpText();
      EXPECT_GT(std::strlen(g_helpTitle), 0u);
      ASSERT_NE(g_helpBody, nullptr);
      EXPECT_GT(std::strlen(g_helpBody), 40u);
      // The lookup uses the upper-case resource name; LoadHelpText itself finds names in any case.
      std::string upper = g_helpTopic;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const auto topic = ReadTopic(upper);
      ASSERT_TRUE(topic.has_value());
      // The loaded title and body must equal the ones the fixture cuts from the same resource.
      EXPECT_EQ(g_helpTitle, topic->title);
      EXPECT_EQ(g_helpBody, topic->body);
    }
  }
  // None of the loads of either set may beep.
  EXPECT_TRUE(plat::Beeps().empty());
}

struct SlotCase {
  int16_t set;
  int slot;
  const char* topic;
};

// In set 0, the slot past the last topic repeats slot 0 ("overview") as well.
constexpr SlotCase kSlots[] = {
    {1, 0, "nvxmode"}, {1, 1, "modes"},    {1, 2, "fonts"}, {1, 3, "rates"},   {1, 4, "unread"},
    {1, 5, "install"}, {1, 6, "preview"},  {1, 7, "nvxmode"},   // the empty slot takes slot 0
    {0, 0, "overview"}, {0, 1, "seldir"},  {0, 2, "modes"}, {0, 3, "nvxmode"}, {0, 4, "files"},
    {0, 5, "deinstal"}, {0, 6, "utlicon"}, {0, 7, "overview"},
};

TEST_F(HelpTest, SlotsOfEachSetNameTheirTopics)
{
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " slot " << c.slot);
    g_helpSet = c.set;
    EXPECT_STREQ(nvx::HelpTopicName(c.slot), c.topic);
  }
}

// Both a stale title and a stale body are set, so the clearing of each one is seen.
TEST_F(HelpTest, MissingTopicBeepsAndLeavesNoTitleAndNoBody)
{
  std::strcpy(g_helpTopic, "nosuch");
  std::strcpy(g_helpTitle, "OLD TITLE");
  g_helpBody = NEWSTR("old body");
  nvx::LoadHelpText();
  EXPECT_STREQ(g_helpTitle, "");
  EXPECT_EQ(g_helpBody, nullptr);
  // Exactly one beep is expected, with the question icon.
  EXPECT_EQ(plat::Beeps(), std::vector<UINT>{MB_ICONQUESTION});
}

TEST_F(HelpTest, TopicNamesAreFoundWhateverTheirCase)
{
  std::strcpy(g_helpTopic, "Rates");
  nvx::LoadHelpText();
  EXPECT_STREQ(g_helpTitle, "REFRESH RATES");
  EXPECT_TRUE(plat::Beeps().empty());
}

}  // namespace
