// CObject allocation and the framework's exceptions.
#include <atomic>
#include <cstdlib>

#include "afx.h"

namespace {

// Allocations left before the injected failure; 0 = no injection.
std::atomic<int> g_failCountdown{0};

bool InjectedFailure()
{
  int n = g_failCountdown.load();
  while (n > 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1)) {
      return n == 1;
    }
  }
  return false;
}

// Out of memory must be reportable without memory: one exception object serves every throw.
CMemoryException g_memoryException(FALSE);
CResourceException g_resourceException(FALSE);

}  // namespace

void* CObject::operator new(std::size_t size)
{
  if (InjectedFailure()) {
    AfxThrowMemoryException();
  }
  void* p = ::operator new(size, std::nothrow);
  if (p == nullptr) {
    AfxThrowMemoryException();
  }
  return p;
}

void CObject::operator delete(void* p) noexcept { ::operator delete(p); }

void CObject::operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

void CException::Delete()
{
  if (m_bAutoDelete) {
    delete this;
  }
}

void AfxThrowMemoryException() { throw &g_memoryException; }

void AfxThrowResourceException() { throw &g_resourceException; }

int afx::FailObjectAllocation(int n) { return g_failCountdown.exchange(n < 0 ? 0 : n); }
