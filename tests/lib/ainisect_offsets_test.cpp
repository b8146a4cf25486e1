// Where the section reader stands in the file's text, for tools that put line numbers on what it reads: the
// reading position after each line, the section's end as the reader sees it, and whether the file's text
// was loaded at all.
#include <gtest/gtest.h>

#include <string>

#include "lib_fixture.h"
#include "box_watcher.h"
#include "nvxmoded.h"

namespace {

using libtest::LibTest;

constexpr const char* kInf = "C:\\WINDOWS\\SYSTEM\\OEM1.INF";

TEST_F(LibTest, OffsetsFollowTheReadingPositionAndTheSectionEnd)
{
  const std::string text = "[a]\r\nx=1\r\n; note\r\ny=[z]\r\nw=3\r\n[b]\r\nlast";
  writeFile(kInf, text);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(reader.TextLoaded(), 1);
  EXPECT_EQ(reader.LineOffset(), static_cast<int32_t>(text.find("x=1")));
  // The '[' inside the value ends the section for the reader, before the real header [b].
  EXPECT_EQ(reader.SectionEndOffset(), static_cast<int32_t>(text.find("[z]")));
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  // The comment line's blanks go with the line after it, so the position stands at the comment.
  EXPECT_EQ(reader.LineOffset(), static_cast<int32_t>(text.find("; note")));
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_STREQ(reader.NEXTFIELD(0), "y=");
  EXPECT_EQ(reader.LineOffset(), reader.SectionEndOffset());
  EXPECT_EQ(reader.NEXTLINE(), nullptr);

  ASSERT_EQ(reader.READ(kInf, "b", 0), 1);
  EXPECT_EQ(reader.LineOffset(), static_cast<int32_t>(text.find("last")));
  EXPECT_EQ(reader.SectionEndOffset(), static_cast<int32_t>(text.size()));

  // No section, or a key-list read: the reader stands nowhere in the text.
  EXPECT_EQ(reader.READ(kInf, "c", 0), 0);
  EXPECT_EQ(reader.LineOffset(), -1);
  EXPECT_EQ(reader.SectionEndOffset(), -1);
  ASSERT_EQ(reader.READ(kInf, "a", 1), 1);
  EXPECT_EQ(reader.LineOffset(), -1);
  EXPECT_EQ(reader.TextLoaded(), 1);
}

TEST_F(LibTest, AControlZInASectionEndsItWhereItStands)
{
  const std::string text = "[a]\r\nx=1\r\n\x1Ay=2\r\n";
  writeFile(kInf, text);
  AINISECT reader;
  ASSERT_EQ(reader.READ(kInf, "a", 0), 1);
  EXPECT_EQ(reader.SectionEndOffset(), static_cast<int32_t>(text.size()));
  ASSERT_NE(reader.NEXTLINE(), nullptr);
  EXPECT_EQ(reader.NEXTLINE(), nullptr);
  EXPECT_EQ(reader.SectionEndOffset(), static_cast<int32_t>(text.find('\x1A') + 1));
}

TEST_F(LibTest, AFileTheReaderCannotLoadLeavesNoText)
{
  writeFile(kInf, std::string(64001, ';'));
  testsupport::BoxWatcher watch;
  AINISECT reader;
  EXPECT_EQ(reader.READ(kInf, "a", 0), 0);
  EXPECT_EQ(reader.TextLoaded(), 0);
  EXPECT_EQ(watch.boxes().size(), 1u);
}

}  // namespace
