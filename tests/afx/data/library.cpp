// A library module of the foundation-class tests: it defines its own application object statically and
// holds a dialog template of its own.
#include "afxwin.h"
#include "library.h"

namespace {

class CTestLibraryApp : public CWinApp {
public:
  BOOL InitInstance() override
  {
    ++m_starts;
    return TRUE;
  }
  int m_starts = 0;
};

CTestLibraryApp theLibraryApp;

}  // namespace

CWinApp* AfxTestLibraryApp() { return &theLibraryApp; }

int AfxTestLibraryStarts() { return theLibraryApp.m_starts; }
