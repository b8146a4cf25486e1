// The section reader in key-list mode: READ, then NEXTNAME with NEXTFIELD walks; then the calls of the
// other mode on the same object, which must end at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "nvxmoded.h"
#include "section_input.h"
#include "support/drive_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  testsupport::EnsureProcessSession();
  const nvxfuzz::SectionInput input = nvxfuzz::SplitSectionInput(data, size);
  if (!testsupport::WriteFileThroughDos("C:\\FUZZ.INI", input.fileText)) std::abort();
  AINISECT reader;
  if (reader.READ("C:\\FUZZ.INI", input.section.c_str(), 1)) {
    int names = 0;
    for (const char* name = reader.NEXTNAME(); name; name = reader.NEXTNAME()) {
      if (!*name || strlen(reader.VALUE()) > 255 || ++names > 3000) std::abort();
      nvxfuzz::WalkFields(reader, input.control);
    }
    if (reader.NEXTLINE()) std::abort();
  } else if (reader.NEXTNAME()) {
    std::abort();
  }
  // A whole-file READ forgets the key list.
  reader.READ("C:\\FUZZ.INI", input.section.c_str(), 0);
  if (reader.NEXTNAME()) std::abort();
  return 0;
}
