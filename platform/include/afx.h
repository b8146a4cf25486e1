// The foundation classes' root: CObject and the exceptions.
//
// Exceptions are C++ exceptions thrown as POINTERS to CException objects and caught as pointers, the way the
// foundation classes have always done it:
//
//   TRY {
//     ...                                  // AfxThrowMemoryException() or THROW(new CMyException)
//   }
//   CATCH(CMemoryException, e) {
//     ...                                  // e is a CMemoryException*
//   }
//   AND_CATCH(CException, e) {
//     ...
//   }
//   END_CATCH
//
// With the macros the caught exception is released (Delete()) when its handler block is left normally; a
// handler that rethrows (THROW_LAST()) passes it on intact. Code that uses plain `catch (CException* e)`
// calls e->Delete() itself. AfxThrowMemoryException throws one preallocated object whose Delete() does
// nothing, so running out of memory never needs memory to report it.
//
// Objects of CObject-derived classes that are allocated with `new` raise CMemoryException, not
// std::bad_alloc, when no memory is left, as the system expects of the framework's allocator.
#pragma once

#include <cstddef>
#include <exception>
#include <new>

#include "windows.h"

class CObject {
public:
  virtual ~CObject() = default;

  // Allocation that fails with CMemoryException.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

class CException : public CObject {
public:
  // autoDelete: whether Delete() destroys the object (true for exceptions made with `new`).
  explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

  // Releases an exception that has been handled: destroys it when it was allocated for this throw.
  void Delete();

  BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
public:
  explicit CMemoryException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

// Raised when a Windows object (a brush, a font, a window) cannot be made.
class CResourceException : public CException {
public:
  explicit CResourceException(BOOL autoDelete = TRUE) : CException(autoDelete) {}
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();

namespace afx {

// Releases the exception caught by a CATCH block when the block is left, unless the block is left by an
// exception (THROW_LAST() rethrowing it, or another one), in which case the exception stays alive.
class CatchScope {
public:
  explicit CatchScope(CException* e) noexcept : m_exception(e), m_uncaught(std::uncaught_exceptions()) {}
  ~CatchScope()
  {
    if (m_exception != nullptr && std::uncaught_exceptions() == m_uncaught) {
      m_exception->Delete();
    }
  }
  CatchScope(const CatchScope&) = delete;
  CatchScope& operator=(const CatchScope&) = delete;

private:
  CException* m_exception;
  int m_uncaught;
};

// Test hook of the allocator: the n-th following CObject allocation (1 = the next one) fails as if memory
// had run out; 0 switches the injection off. Returns the previous setting.
int FailObjectAllocation(int n);

}  // namespace afx

#define TRY try
#define CATCH(theClass, e) \
  catch (theClass * e)     \
  {                        \
    ::afx::CatchScope afxCatchScope_##e(e);
#define AND_CATCH(theClass, e) \
  }                            \
  catch (theClass * e)         \
  {                            \
    ::afx::CatchScope afxCatchScope_##e(e);
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH }
#define END_CATCH_ALL }
#define THROW(e) throw e
#define THROW_LAST() throw
