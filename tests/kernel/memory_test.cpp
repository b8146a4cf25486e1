// Global memory: blocks, locks, handles from addresses, stale handles and the allocation fault injector.
#include <gtest/gtest.h>

#include <cstring>

#include "plat/memory.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace {

class GlobalMemoryTest : public testsupport::SessionTest {
protected:
  // The fault injector is reset before the session tears down, so a count still armed cannot fail
  // allocations in later tests.
  void TearDown() override
  {
    plat::FailNthAllocation(0);
    SessionTest::TearDown();
  }
};

TEST_F(GlobalMemoryTest, ZeroInitialisedMoveableBlock)
{
  // Counting from the current total lets the test ignore blocks that the session already holds.
  unsigned before = plat::GlobalBlockCount();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 300);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 300u);
  EXPECT_EQ(plat::GlobalBlockCount(), before + 1);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xAB, 300);   // the whole block is writable
  // GlobalHandle maps any address from the block's first to its last byte back to its handle; one
  // past the end maps to none.
  EXPECT_EQ(GlobalHandle(bytes), mem);
  EXPECT_EQ(GlobalHandle(bytes + 299), mem);
  EXPECT_EQ(GlobalHandle(bytes + 300), nullptr);
  EXPECT_EQ(GlobalLock(mem), bytes);   // a second lock, same address
  // GlobalUnlock returns TRUE while a lock remains, and FALSE once the count reaches zero or when
  // nothing was locked.
  EXPECT_EQ(GlobalUnlock(mem), TRUE);  // still locked once
  EXPECT_EQ(GlobalUnlock(mem), FALSE);
  EXPECT_EQ(GlobalUnlock(mem), FALSE); // not locked at all
  // GlobalFree returns nullptr on success. On failure it returns the handle it was given, as the
  // stale and invalid cases show.
  EXPECT_EQ(GlobalFree(mem), nullptr);
  EXPECT_EQ(plat::GlobalBlockCount(), before);
}

TEST_F(GlobalMemoryTest, StaleHandlesFailCleanly)
{
  HGLOBAL mem = GlobalAlloc(GHND, 16);
  void* address = GlobalLock(mem);
  ASSERT_EQ(GlobalFree(mem), nullptr);
  HGLOBAL next = GlobalAlloc(GHND, 16);   // a new block does not take the freed handle
  EXPECT_NE(next, mem);
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GlobalUnlock(mem), FALSE);
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GlobalFree(mem), mem);
  // After the free, the address that was locked no longer maps to the freed handle.
  EXPECT_NE(GlobalHandle(address), mem);
  EXPECT_EQ(GlobalHandle(nullptr), nullptr);
  HGLOBAL invalid[] = {nullptr, reinterpret_cast<HGLOBAL>(uintptr_t{0x10000}), reinterpret_cast<HGLOBAL>(uintptr_t{0xFFFE})};
  for (HGLOBAL bad : invalid) {
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFree(bad), bad);
  }
  GlobalFree(next);
}

TEST_F(GlobalMemoryTest, TooLargeABlockFails)
{
  // A 16 MiB block (0x01000000) is refused, while a 1 MiB block (0x00100000) succeeds.
  EXPECT_EQ(GlobalAlloc(GHND, 0x01000000), nullptr);
  HGLOBAL big = GlobalAlloc(GMEM_MOVEABLE, 0x00100000);
  EXPECT_NE(big, nullptr);
  GlobalFree(big);
}

TEST_F(GlobalMemoryTest, TheFaultInjectorFailsTheNthAllocation)
{
  // FailNthAllocation(n) fails only the n-th GlobalAlloc after it is armed, and arming again
  // restarts the count.
  for (unsigned n : {1u, 2u, 5u}) {
    SCOPED_TRACE(n);
    plat::FailNthAllocation(n);
    std::vector<HGLOBAL> blocks;
    for (unsigned i = 1; i <= 7; ++i) {
      HGLOBAL mem = GlobalAlloc(GHND, 8);
      EXPECT_EQ(mem == nullptr, i == n) << "allocation " << i;
      if (mem)
        blocks.push_back(mem);
    }
    for (HGLOBAL mem : blocks)
      EXPECT_EQ(GlobalFree(mem), nullptr);
  }
  plat::FailNthAllocation(2);
  // Passing 0 disarms it, even right after it was armed with 2.
  plat::FailNthAllocation(0);   // disarmed
  HGLOBAL a = GlobalAlloc(GHND, 8);
  HGLOBAL b = GlobalAlloc(GHND, 8);
  EXPECT_TRUE(a && b);
  GlobalFree(a);
  GlobalFree(b);
}

TEST_F(GlobalMemoryTest, TheSessionFreesWhatIsLeft)
{
  ASSERT_NE(GlobalAlloc(GHND, 64), nullptr);
  ASSERT_NE(GlobalAlloc(GHND, 64), nullptr);
  EXPECT_GE(plat::GlobalBlockCount(), 2u);
  // Ending the session frees every block left, bringing the count to 0.
  m_session.reset();
  EXPECT_EQ(plat::GlobalBlockCount(), 0u);
}

}  // namespace
