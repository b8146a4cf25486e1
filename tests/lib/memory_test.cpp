// Memory blocks: zero-filled blocks by address, released with DELSTR; lack of memory shows 1002 and raises
// the framework's out-of-memory exception.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <afx.h>
#include <plat/memory.h>

#include "lib_fixture.h"
#include "nvxmoded.h"
#include "support/box_watcher.h"

namespace {

using libtest::LibTest;
using testsupport::BoxWatcher;

TEST_F(LibTest, INewStrGivesAZeroFilledBlock)
{
  // Counts live global blocks, so the test can check that INEWSTR adds exactly one and DELSTR
  // takes it back.
  const unsigned before = plat::GlobalBlockCount();
  char* block = INEWSTR(1000);
  ASSERT_NE(block, nullptr);
  // Every byte of the block starts at zero. All 1000 bytes are then written before the block is
  // released.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
  memset(block, 'x', 1000);
  EXPECT_EQ(plat::GlobalBlockCount(), before + 1);
  // DELSTR returns null so that a caller can assign the result back to its own pointer, as the
  // next test does.
  EXPECT_EQ(DELSTR(block), nullptr);
  EXPECT_EQ(plat::GlobalBlockCount(), before);
}

TEST_F(LibTest, NewStrCopiesTheText)
{
  char* copy = NEWSTR("C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_STREQ(copy, "C:\\WINDOWS\\SYSTEM.INI");
  copy = DELSTR(copy);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(LibTest, DelStrOfNullDoesNothing)
{
  const unsigned before = plat::GlobalBlockCount();
  // Releasing null returns null and changes no count.
  EXPECT_EQ(DELSTR(nullptr), nullptr);
  EXPECT_EQ(plat::GlobalBlockCount(), before);
}

TEST_F(LibTest, OutOfMemoryShowsTheMessageAndRaises)
{
  BoxWatcher watch;
  // Makes the next allocation fail. The reset to 0 comes right after the try, before any assertion
  // can end the test with the failure still armed.
  plat::FailNthAllocation(1);
  bool raised = false;
  try {
    INEWSTR(100);
  } catch (CMemoryException* e) {
    raised = true;
    // The exception is heap-allocated in the framework's style, so the catcher must call Delete on
    // it.
    e->Delete();
  }
  plat::FailNthAllocation(0);
  EXPECT_TRUE(raised);
  ASSERT_EQ(watch.boxes().size(), 1u);
  EXPECT_EQ(watch.boxes()[0].text, "Can't allocate memory. Close some applications and try again.");
}

TEST_F(LibTest, ANegativeSizeIsOutOfMemory)
{
  BoxWatcher watch;
  // A size of -1 takes the out-of-memory path too: the call throws and shows one box.
  EXPECT_THROW(INEWSTR(-1), CMemoryException*);
  EXPECT_EQ(watch.boxes().size(), 1u);
}

TEST_F(LibTest, TheSectionReaderUnwindsOnOutOfMemoryWithoutLeaks)
{
  writeFile("C:\\A.INI", "[a]\r\nx=1\r\n");
  const unsigned before = plat::GlobalBlockCount();
  BoxWatcher watch;
  // The n-th allocation of a READ fails for each n in turn; the reader gives back what it had.
  for (unsigned n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    bool raised = false;
    {
      // The reader is declared inside the braces so that its destructor runs before the block
      // count is compared.
      AINISECT reader;
      // Armed after the reader is constructed, so only the allocations made inside READ count
      // toward n.
      plat::FailNthAllocation(n);
      try {
        reader.READ("C:\\A.INI", "a", 0);
      } catch (CMemoryException* e) {
        raised = true;
        e->Delete();
      }
      plat::FailNthAllocation(0);
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(plat::GlobalBlockCount(), before);
  }
}

}  // namespace
