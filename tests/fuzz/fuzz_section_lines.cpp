// The section reader in whole-file mode: READ, then NEXTLINE with NEXTFIELD walks, then a second READ of
// another section on the same object.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "nvxmoded.h"
#include "section_input.h"
#include "support/drive_session.h"

namespace {

void WalkLines(AINISECT& reader, uint8_t control)
{
  for (int i = 0; i < 70000; ++i) {
    const char* line = reader.NEXTLINE();
    if (!line) return;
    if (line != reader.VALUE() || strlen(line) > 255 || !*line) std::abort();
    nvxfuzz::WalkFields(reader, control);
  }
  std::abort();   // a section of at most 64,000 bytes has fewer lines
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  testsupport::EnsureProcessSession();
  const nvxfuzz::SectionInput input = nvxfuzz::SplitSectionInput(data, size);
  if (!testsupport::WriteFileThroughDos("C:\\FUZZ.INF", input.fileText)) std::abort();
  AINISECT reader;
  if (reader.READ("C:\\FUZZ.INF", input.section.c_str(), 0)) WalkLines(reader, input.control);
  if (reader.NEXTLINE() || reader.NEXTNAME()) std::abort();
  if (reader.READ("C:\\FUZZ.INF", "display", 0)) WalkLines(reader, static_cast<uint8_t>(input.control >> 2));
  return 0;
}
