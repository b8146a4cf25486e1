// Messages: texts by number, the replacement of "%s", and message boxes read back from the screen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib_fixture.h"
#include "nvxmoded.h"
#include "services/messages.h"
#include "support/box_watcher.h"

namespace {

using libtest::LibTest;
using testsupport::BoxWatcher;

// The text for numbers without an entry. The "%s" is delivered literally, and the text is 33
// characters long.
constexpr const char* kFallback = "??? can't load string resource %s";

struct TextCase {
  int16_t number;
  const char* text;
};

// Entries with escapes, the longest entries and the first and last of each range.
constexpr TextCase kTexts[] = {
    {1002, "Can't allocate memory. Close some applications and try again."},
    {1018, "Unable to write this file:\n%s\ndue to lack of disk space. Free up some space and try again."},
    {1037, "You need to restart Windows so that the changes you made will take effect.\nDo NOT press "
           "CTRL+ALT+DEL\n(which can cause data loss).\n\n  Restart Windows now?"},
    {1045, "Some files were in use.\nPlease exit from Windows, and run this SETUP program under DOS.\nThe "
           "program will copy the files to complete this installation.\nFor your information, the files are "
           "listed in:\n\t%s"},
    {1048, "\r\n;each line lists:\r\n; - a file to be installed, then an equal sign\r\n; - its temporary copy "
           "(now on disk), then a comma\r\n; - the reason it could not be processed.\r\n"},
    {1053, "Certain characters cannot, or should not, appear in a path or file name:   = , ; and <space> "},
    {1068, "Please exit from Windows, remove SHARE and re-boot your system. You should then be able to install "
           "this driver. (Setup programs often require that you run without SHARE. After installing the "
           "driver, you can use SHARE again.)"},
    {1070, "vddnvx"},
    {1071, "The file {%s} is larger than 64,000 bytes, more than this SETUP program can read."},
    {1292, "While processing file {%s}, the Windows Expand library reports: compression algorithm not recognized."},
    {1299, "While processing file {%s}, the Windows Expand library reports: invalid input handle."},
    {1640, "&Video modes"},
    {1654, "&Preview mode"},
};

TEST(DoLoadString, DeliversTheTextsOfTheTable)
{
  for (const auto& c : kTexts) {
    SCOPED_TRACE(c.number);
    char buffer[256];
    // The result is the length of the delivered text, without its NUL.
    EXPECT_EQ(DOLOADSTRING(c.number, buffer, sizeof buffer), static_cast<int16_t>(strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(DoLoadString, TheTableHoldsSeventyFiveTextsInItsRanges)
{
  int present = 0;
  // Of the 97 numbers in the three ranges (74 + 8 + 15), 75 have a text. Any text outside the
  // ranges fails the test.
  for (int number = 1000; number < 1700; ++number) {
    char buffer[256];
    DOLOADSTRING(static_cast<int16_t>(number), buffer, sizeof buffer);
    const bool inRange = (number >= 1002 && number <= 1075) || (number >= 1292 && number <= 1299)
                         || (number >= 1640 && number <= 1654);
    if (strcmp(buffer, kFallback) != 0) {
      EXPECT_TRUE(inRange) << number;
      ++present;
    }
  }
  EXPECT_EQ(present, 75);
}

TEST(DoLoadString, CutsTheTextToTheBuffer)
{
  char buffer[20];
  // A buffer of 20 holds 19 characters and the NUL, and 19 is returned.
  EXPECT_EQ(DOLOADSTRING(1037, buffer, 20), 19);
  EXPECT_STREQ(buffer, "You need to restart");
}

TEST(DoLoadString, ANumberWithoutTextDeliversTheFallback)
{
  char buffer[256];
  EXPECT_EQ(DOLOADSTRING(1059, buffer, 256), 33);
  EXPECT_STREQ(buffer, kFallback);
  // A negative number also gets the fallback.
  EXPECT_EQ(DOLOADSTRING(-1, buffer, 256), 33);
}

TEST(DoLoadString, TheFallbackIsCutToASmallBuffer)
{
  char buffer[16];
  memset(buffer, 'Z', sizeof buffer);
  // With size 10, nine characters and the NUL are written, and buffer[10] keeps its 'Z'. Size 1
  // gives only the NUL, and size 0 writes nothing at all.
  EXPECT_EQ(DOLOADSTRING(1059, buffer, 10), 9);
  EXPECT_STREQ(buffer, "??? can't");
  EXPECT_EQ(buffer[10], 'Z');
  EXPECT_EQ(DOLOADSTRING(1059, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'Z';
  EXPECT_EQ(DOLOADSTRING(1059, buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'Z');
}

struct ReplaceCase {
  const char* text;
  const char* find;
  const char* replacement;
  int16_t result;
  const char* after;
};

// Only the first match is replaced, in place. A null replacement acts like an empty one, and a
// longer replacement grows the text, so the buffer must have room for it. The result is 1 when
// something was replaced and 0 otherwise.
constexpr ReplaceCase kReplaceCases[] = {
    {"a %s b %s", "%s", "xy", 1, "a xy b %s"},
    {"no placeholder", "%s", "xy", 0, "no placeholder"},
    {"{%s}", "%s", nullptr, 1, "{}"},
    {"{%s}", "%s", "", 1, "{}"},
    {"%s", "%s", "long replacement", 1, "long replacement"},
    {"abcabc", "bc", "X", 1, "aXabc"},
    {"%S", "%s", "x", 0, "%S"},   // the comparison is exact
};

TEST(StrRpl, ReplacesTheFirstOccurrenceInPlace)
{
  for (const auto& c : kReplaceCases) {
    SCOPED_TRACE(c.text);
    char buffer[64];
    strcpy(buffer, c.text);
    EXPECT_EQ(STRRPL(buffer, c.find, c.replacement), c.result);
    EXPECT_STREQ(buffer, c.after);
  }
}

struct ComposeCase {
  int16_t number;
  const char* argument;
  const char* message;
};

// A null argument counts as a single space, so "{%s}" becomes "{ }". Message 1040 has no
// placeholder and ignores its argument. Number 1001 has no text, so the argument goes into the
// fallback's "%s".
constexpr ComposeCase kComposeCases[] = {
    {1035, "/x", "Illegal command line: {/x}"},
    {1035, nullptr, "Illegal command line: { }"},
    {1035, "", "Illegal command line: {}"},
    {1040, "anything", "The video mode will not be changed."},
    {1001, "x", "??? can't load string resource x"},
    {1001, nullptr, "??? can't load string resource  "},
};

TEST(ComposeMessage, PutsTheArgumentInPlaceOfThePlaceholder)
{
  for (const auto& c : kComposeCases) {
    SCOPED_TRACE(c.number);
    char message[nvx::kMessageBufSize];
    nvx::ComposeMessage(c.number, c.argument, message);
    EXPECT_STREQ(message, c.message);
  }
}

TEST(ComposeMessage, ALongArgumentIsCutSoTheTextStillFits)
{
  const std::string argument(300, 'a');
  char message[nvx::kMessageBufSize];
  // The 300-character argument is shortened so that the whole message comes to 255 characters and
  // the text after the placeholder survives intact.
  nvx::ComposeMessage(1018, argument.c_str(), message);
  const std::string composed(message);
  EXPECT_EQ(composed.size(), 255u);
  EXPECT_EQ(composed.rfind("Unable to write this file:\naaa", 0), 0u);
  const std::string tail = "\ndue to lack of disk space. Free up some space and try again.";
  EXPECT_EQ(composed.substr(composed.size() - tail.size()), tail);
}

TEST_F(LibTest, MessageBoxShowsTheTextWithTheModulePathAsCaption)
{
  char modulePath[256] = {};
  // With a null caption, the box is expected to show the NVXMODED module's path as its caption.
  ASSERT_GT(GetModuleFileName(GetModuleHandle("NVXMODED"), modulePath, sizeof modulePath), 0);
  BoxWatcher watch;
  // The watcher answers with Enter, which gives IDOK here and the default Yes for MB_YESNO.
  EXPECT_EQ(RESMESSAGEBOX(1035, "/x", nullptr, MB_ICONHAND), IDOK);
  ASSERT_EQ(watch.boxes().size(), 1u);
  EXPECT_EQ(watch.boxes()[0].caption, modulePath);
  EXPECT_EQ(watch.boxes()[0].text, "Illegal command line: {/x}");
}

TEST_F(LibTest, MessageBoxWithCaptionAndAnswer)
{
  BoxWatcher watch;
  EXPECT_EQ(RESMESSAGEBOX(1040, "anything", "Video Select", MB_YESNO), IDYES);
  ASSERT_EQ(watch.boxes().size(), 1u);
  EXPECT_EQ(watch.boxes()[0].caption, "Video Select");
  EXPECT_EQ(watch.boxes()[0].text, "The video mode will not be changed.");
}

TEST_F(LibTest, TheRestartQuestionHasNoOwner)
{
  const HWND window = CreateWindow("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The window is made active so that a box could take it as owner. The plain box does, while the
  // restart question 1037 has no owner.
  SetActiveWindow(window);
  ASSERT_EQ(GetActiveWindow(), window);
  BoxWatcher watch;
  RESMESSAGEBOX(1040, nullptr, "c", MB_OK);
  RESMESSAGEBOX(1037, nullptr, "c", MB_YESNO);
  ASSERT_EQ(watch.boxes().size(), 2u);
  EXPECT_EQ(watch.boxes()[0].owner, window);
  EXPECT_EQ(watch.boxes()[1].owner, nullptr);
  DestroyWindow(window);
}

}  // namespace
