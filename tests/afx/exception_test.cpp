// The framework's exceptions: thrown as pointers, caught with TRY/CATCH/AND_CATCH, released at the end of
// their handler unless passed on, and raised by CObject allocations when memory runs out.
#include <stdexcept>

#include <gtest/gtest.h>

#include "afx_fixture.h"

namespace {

enum class Raise { Memory, Resource, HeapMemory, Other };

void RaiseOne(Raise what)
{
  switch (what) {
  case Raise::Memory:
    AfxThrowMemoryException();
  case Raise::Resource:
    AfxThrowResourceException();
  case Raise::HeapMemory:
    THROW(new CMemoryException);
  case Raise::Other:
    throw std::runtime_error("not the framework's");
  }
}

// Which handler took the exception: "memory", "resource" or "other" (std::exception outside the macros).
std::string Handle(Raise what)
{
  std::string taken;
  try {
    TRY
    {
      RaiseOne(what);
    }
    CATCH(CMemoryException, e)
    {
      taken = e != nullptr ? "memory" : "null";
    }
    AND_CATCH(CResourceException, e)
    {
      taken = e != nullptr ? "resource" : "null";
    }
    END_CATCH
  } catch (const std::exception&) {
    taken = "other";
  }
  return taken;
}

TEST(ExceptionTest, EachKindReachesItsHandler)
{
  struct Case {
    Raise what;
    const char* taken;
  };
  const Case cases[] = {
      {Raise::Memory, "memory"},
      {Raise::Resource, "resource"},
      {Raise::HeapMemory, "memory"},   // released at the end of the handler (the leak checker sees it)
      {Raise::Other, "other"},         // handlers catch only the framework's exceptions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    EXPECT_EQ(Handle(c.what), c.taken);
  }
}

TEST(ExceptionTest, BaseClassHandlerTakesEveryFrameworkException)
{
  int caught = 0;
  for (Raise what : {Raise::Memory, Raise::Resource, Raise::HeapMemory}) {
    TRY
    {
      RaiseOne(what);
    }
    CATCH_ALL(e)
    {
      EXPECT_NE(e, nullptr);
      ++caught;
    }
    END_CATCH_ALL
  }
  EXPECT_EQ(caught, 3);
}

TEST(ExceptionTest, RethrownExceptionStaysAliveForTheOuterHandler)
{
  auto* thrown = new CMemoryException;
  CMemoryException* outer = nullptr;
  TRY
  {
    TRY
    {
      THROW(thrown);
    }
    CATCH(CMemoryException, inner)
    {
      THROW_LAST();
    }
    END_CATCH
  }
  CATCH(CMemoryException, e)
  {
    outer = e;
    // Reading the object here is what the sanitizer checks: the inner handler must not have released it.
    EXPECT_TRUE(e->m_bAutoDelete);
  }
  END_CATCH
  EXPECT_EQ(outer, thrown);
}

TEST(ExceptionTest, PreallocatedMemoryExceptionIsNeverDeleted)
{
  CMemoryException* first = nullptr;
  CMemoryException* second = nullptr;
  try {
    AfxThrowMemoryException();
  } catch (CMemoryException* e) {
    first = e;
    e->Delete();
  }
  try {
    AfxThrowMemoryException();
  } catch (CMemoryException* e) {
    second = e;
    EXPECT_FALSE(e->m_bAutoDelete);
    e->Delete();
  }
  EXPECT_EQ(first, second);
}

class CCounted : public CObject {
public:
  int m_value = 7;
};

TEST(ExceptionTest, ObjectAllocationFailureRaisesMemoryException)
{
  // The second allocation from now fails; the first and the third succeed.
  afx::FailObjectAllocation(2);
  auto* first = new CCounted;
  bool raised = false;
  TRY
  {
    auto* second = new CCounted;
    delete second;
  }
  CATCH(CMemoryException, e)
  {
    raised = true;
  }
  END_CATCH
  auto* third = new CCounted;
  EXPECT_TRUE(raised);
  EXPECT_EQ(first->m_value, 7);
  EXPECT_EQ(third->m_value, 7);
  delete first;
  delete third;
  EXPECT_EQ(afx::FailObjectAllocation(0), 0);
}

class CRefusing : public CObject {
public:
  CRefusing() { AfxThrowMemoryException(); }
  char m_payload[64] = {};
};

TEST(ExceptionTest, ConstructorThatRaisesReleasesItsMemory)
{
  // The allocation is given back when the constructor raises (the leak checker sees it otherwise).
  bool raised = false;
  TRY
  {
    auto* object = new CRefusing;
    delete object;
  }
  CATCH(CMemoryException, e)
  {
    raised = true;
  }
  END_CATCH
  EXPECT_TRUE(raised);
}

}  // namespace
