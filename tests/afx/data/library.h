// The test library's application object, as the library's own code reaches it.
#pragma once

class CWinApp;

__attribute__((visibility("default"))) CWinApp* AfxTestLibraryApp();
__attribute__((visibility("default"))) int AfxTestLibraryStarts();
