// Resources and modules: the test executable embeds data/test.rc; data/test_module.rc is embedded in a
// shared library that the tests load from a drive.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/test_ids.h"
#include "plat/module.h"
#include "plat/session.h"
#include "kernel/resource.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, since
// both stream iterators then compare equal at once.
std::vector<uint8_t> ReadHostFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Resolves the data folder from this source file's compiled path, so the comparisons against
// help.txt and tiny.bmp need the source tree at that path.
fs::path DataDir() { return fs::path(__FILE__).parent_path() / "data"; }

// Cycles through A to Z for 255 characters: index 26 is 'A' again and index 254 is 'U'. That is
// one character short of a 256-byte buffer with its NUL.
std::string LongString()
{
  std::string text;
  for (int i = 0; i < 255; ++i)
    text.push_back(static_cast<char>('A' + i % 26));
  return text;
}

// ---- LoadString -----------------------------------------------------------------------------------------

struct StringCase {
  const char* what;
  UINT id;
  // The buffer size handed to LoadString, counting the NUL. It is also the index of the first byte
  // that must stay untouched.
  int bufferMax;
  std::string expected;   // also gives the expected return value (its length)
};

// The return value is the copied length without the NUL. For example, with bufferMax 100 the
// 255-character text gives 99 characters, a NUL and a return of 99, and with bufferMax 1 it gives
// only the NUL and a return of 0. Ids that are missing or empty, and missing blocks, still get a
// NUL written.
TEST(LoadString, CopiesBoundedAnsiTextOfTheStringTable)
{
  const std::string longText = LongString();
  const StringCase cases[] = {
      {"first block", IDS_FIRST, 256, "First string"},
      {"escapes become control characters", IDS_NEWLINE, 256, "Line one\nLine two\ttabbed"},
      {"second block", IDS_NEXT_BLOCK, 256, "Next block"},
      {"Windows-1252 characters", IDS_ANSI, 256, "Caf\xe9 \x80 5"},
      {"255 characters fit 256 bytes", IDS_LONG, 256, longText},
      {"cut to bufferMax - 1", IDS_LONG, 100, longText.substr(0, 99)},
      {"cut short text", IDS_FIRST, 6, "First"},
      {"one byte holds only the NUL", IDS_FIRST, 1, ""},
      {"highest id", IDS_HIGH, 256, "Last id"},
      {"id missing in an existing block", IDS_MISSING, 256, ""},
      {"empty entry", IDS_EMPTY, 256, ""},
      {"block missing", 500, 256, ""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<char, 300> buffer;
    // Marks every byte so that any byte LoadString did not write stays recognisable. The 300-byte
    // array is larger than the largest bufferMax of 256, so index bufferMax is always inside it.
    buffer.fill('\x7F');
    const int length = LoadString(plat::ThisModule(), c.id, buffer.data(), c.bufferMax);
    EXPECT_EQ(length, static_cast<int>(c.expected.size()));
    // Because the buffer starts without any zero byte, this only passes if LoadString wrote a NUL,
    // and that includes the cases that return 0.
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.bufferMax)], '\x7F') << "wrote past bufferMax";
  }
}

// A null module still empties the buffer, and an unknown handle returns 0. A bufferMax of 0 writes
// nothing at all, and a null buffer returns 0.
TEST(LoadString, FailsCleanlyOnBadArguments)
{
  char buffer[16] = "unchanged";
  EXPECT_EQ(LoadString(nullptr, IDS_FIRST, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadString(reinterpret_cast<HINSTANCE>(uintptr_t{0x7777}), IDS_FIRST, buffer, sizeof buffer), 0);
  // The calls above left the buffer empty, so it is refilled; otherwise the bufferMax-0 check
  // could not show that no byte was written.
  std::strcpy(buffer, "unchanged");
  EXPECT_EQ(LoadString(plat::ThisModule(), IDS_FIRST, buffer, 0), 0);
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(LoadString(plat::ThisModule(), IDS_FIRST, nullptr, 10), 0);
}

// ---- FindResource and friends ---------------------------------------------------------------------------

struct FindCase {
  const char* what;
  LPCSTR name;
  LPCSTR type;
  // Whether FindResource must return a non-null handle.
  bool found;
};

// Names and custom type strings match regardless of case, but only in full, so "TEXTS" does not
// find "TEXT". A '#' followed by decimal digits is read as an ordinal, a non-digit such as in
// "#20x" makes the lookup fail, and ordinal 0 never matches. A right name under the wrong type is
// not found.
TEST(FindResource, FindsByNameOrOrdinalWithoutRegardToCase)
{
  const FindCase cases[] = {
      {"dialog by name", "TestDialog", RT_DIALOG, true},
      {"name in other case", "TESTDIALOG", RT_DIALOG, true},
      {"name in lower case", "testdialog", RT_DIALOG, true},
      {"dialog by ordinal", MAKEINTRESOURCE(IDD_TEST), RT_DIALOG, true},
      {"ordinal as #text", "#200", RT_DIALOG, true},
      {"menu", "TestMenu", RT_MENU, true},
      {"raw data by ordinal", MAKEINTRESOURCE(IDR_DATA), RT_RCDATA, true},
      {"raw data by #text", "#42", RT_RCDATA, true},
      {"custom type by name", "HelpText", "TEXT", true},
      {"custom type in lower case", "helptext", "text", true},
      {"bitmap", "Tiny", RT_BITMAP, true},
      {"string table block as a resource", MAKEINTRESOURCE(1), RT_STRING, true},
      {"right name, wrong type", "TestDialog", RT_MENU, false},
      {"unknown name", "Nothing", RT_DIALOG, false},
      {"unknown ordinal", MAKEINTRESOURCE(IDD_TEST + 1), RT_DIALOG, false},
      {"#text that is not a number", "#20x", RT_DIALOG, false},
      {"ordinal 0", MAKEINTRESOURCE(0), RT_DIALOG, false},
      {"custom type by wrong name", "HelpText", "TEXTS", false},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    const HRSRC resource = FindResource(plat::ThisModule(), c.name, c.type);
    EXPECT_EQ(resource != nullptr, c.found);
  }
  EXPECT_EQ(FindResource(nullptr, "TestDialog", RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(plat::ThisModule(), nullptr, RT_DIALOG), nullptr);
}

// Runs the whole chain of FindResource, LoadResource, LockResource and SizeofResource, and copies
// the bytes before freeing them. Any failure gives an empty vector, which then shows up as a
// mismatch in the caller's comparison.
std::vector<uint8_t> LockedBytes(LPCSTR name, LPCSTR type)
{
  const HINSTANCE module = plat::ThisModule();
  const HRSRC resource = FindResource(module, name, type);
  if (!resource)
    return {};
  const HGLOBAL memory = LoadResource(module, resource);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(memory));
  if (!bytes)
    return {};
  std::vector<uint8_t> copy(bytes, bytes + SizeofResource(module, resource));
  // FALSE is what a successful release returns here. BadHandlesFailCleanly expects a non-FALSE
  // result for a handle that is not memory.
  EXPECT_EQ(FreeResource(memory), FALSE);
  return copy;
}

TEST(LockResource, GivesTheBytesTheResourceCompilerWrote)
{
  // RCDATA: 1 and 2 as words, 3L as a double word, "abc" without NUL.
  const std::vector<uint8_t> data{1, 0, 2, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  EXPECT_EQ(LockedBytes(MAKEINTRESOURCE(IDR_DATA), RT_RCDATA), data);

  // A TEXT resource is the file as it is.
  EXPECT_EQ(LockedBytes("HelpText", "TEXT"), ReadHostFile(DataDir() / "help.txt"));

  // A BITMAP resource is the .bmp file without its 14-byte file header.
  const std::vector<uint8_t> bmp = ReadHostFile(DataDir() / "tiny.bmp");
  // Checked first so that begin() + 14 cannot run past the end of the vector.
  ASSERT_GT(bmp.size(), 14U);
  EXPECT_EQ(LockedBytes("Tiny", RT_BITMAP), std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
}

TEST(LockResource, DialogTemplateHasTheScriptsHeader)
{
  const std::vector<uint8_t> bytes = LockedBytes("TestDialog", RT_DIALOG);
  // Offsets 0 to 17 cover the style double word and the words at 8, 10, 12, 14 and 16, so 18 bytes
  // are the least this test reads.
  ASSERT_GE(bytes.size(), 18U);
  // Assembles a little-endian word, so the bytes 0x34 and 0x12 give 0x1234.
  auto word = [&](std::size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  // The low word sits at offset 0 and the high word at offset 2.
  const uint32_t style = static_cast<uint32_t>(word(0) | (word(2) << 16));
  // Requires these bits to be set and leaves the other style bits free.
  EXPECT_EQ(style & 0x80C80000U, 0x80C80000U);
  EXPECT_EQ(word(8), 2);     // two controls
  EXPECT_EQ(word(10), 10);   // x
  EXPECT_EQ(word(12), 20);   // y
  EXPECT_EQ(word(14), 160);  // cx
  EXPECT_EQ(word(16), 60);   // cy
  // A second lookup path, by a lower-case name, must return the same number of bytes.
  EXPECT_EQ(plat::ResourceBytes(plat::ThisModule(), "testdialog", RT_DIALOG).size(), bytes.size());
}

TEST(LockResource, BadHandlesFailCleanly)
{
  const HINSTANCE module = plat::ThisModule();
  const HRSRC resource = FindResource(module, "TestMenu", RT_MENU);
  ASSERT_NE(resource, nullptr);
  // Offsets a real handle so that it is no longer one of the handles FindResource returned.
  const auto bogusResource = reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(resource) + 0x7FFF);
  EXPECT_EQ(LoadResource(module, nullptr), nullptr);
  EXPECT_EQ(LoadResource(module, bogusResource), nullptr);
  EXPECT_EQ(SizeofResource(module, bogusResource), 0U);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  // A resource handle is not memory: only what LoadResource gave can be locked and freed.
  EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(resource)), nullptr);
  EXPECT_NE(FreeResource(reinterpret_cast<HGLOBAL>(resource)), FALSE);
  // The failed calls above leave the real handle usable: it still reports a size.
  EXPECT_GT(SizeofResource(module, resource), 0U);
}

// ---- The .res parser on damaged images --------------------------------------------------------------------

// Builds a .res image record by record, as the resource compiler lays it out.
class ResImage {
public:
  // Because of this record, the first record added starts at offset 32.
  ResImage() { add(0, 0, {}); }   // the empty record that opens a 32-bit image

  // Writes a 32-byte header: data size, header size 32, type and name each as a 0xFFFF marker
  // followed by an ordinal, then a data version, two flag words, a version and characteristics.
  // The data follows, padded to a multiple of 4; for example 3 data bytes give 35 bytes, padded to
  // 36. Inside a record, offset 0 holds the data size, offset 4 the header size, and offset 12 the
  // name marker.
  ResImage& add(uint16_t type, uint16_t name, std::vector<uint8_t> data)
  {
    const std::size_t start = m_bytes.size();
    dword(static_cast<uint32_t>(data.size()));
    dword(32);
    // The built-in comma operator runs left to right, so the fields are written in order.
    word(0xFFFF), word(type), word(0xFFFF), word(name);
    dword(0), word(0x1030), word(0x0409), dword(0), dword(0);
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    while (m_bytes.size() % 4)
      m_bytes.push_back(0);
    // Offset of the newest record's header, which the damage cases use to aim at its fields.
    m_lastRecord = start;
    return *this;
  }

  std::vector<uint8_t>& bytes() { return m_bytes; }
  std::size_t lastRecord() const { return m_lastRecord; }

private:
  // Least significant byte first.
  void word(uint16_t value)
  {
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  void dword(uint32_t value)
  {
    word(static_cast<uint16_t>(value));
    word(static_cast<uint16_t>(value >> 16));
  }
  std::vector<uint8_t> m_bytes;
  std::size_t m_lastRecord = 0;
};

TEST(ResourceDirectory, ParsesRecordsAndRefusesDamagedImages)
{
  ResImage good;
  good.add(10, 7, {1, 2, 3}).add(10, 8, {4});
  const auto directory = plat::ResourceDirectory::Parse(good.bytes());
  ASSERT_TRUE(directory);
  // The empty opening record does not count as an entry: only the two added records are listed.
  ASSERT_EQ(directory->entries().size(), 2U);
  EXPECT_EQ(directory->entries()[0].data.size(), 3U);
  EXPECT_EQ(directory->entries()[1].name.ordinal, 8);
  EXPECT_EQ(directory->entries()[1].data[0], 4);

  struct Damage {
    const char* what;
    void (*apply)(ResImage&);
  };
  // Each damage case hits a record at offset 32 with 5 data bytes, padded to end at 40. Cutting 4
  // bytes leaves 36, short of the 37 the data needs. Setting offset +6 raises the header size to
  // 0x00100020. Writing 'A' from +12 onward replaces the name's 0xFFFF marker, so the name becomes
  // a string of 0x4141 units with no zero unit before the image ends.
  const Damage damages[] = {
      {"cut inside the data", [](ResImage& r) { r.bytes().resize(r.bytes().size() - 4); }},
      {"cut inside a header", [](ResImage& r) { r.bytes().resize(r.lastRecord() + 10); }},
      {"data size past the end", [](ResImage& r) { r.bytes()[r.lastRecord()] = 0xF0; }},
      {"header size too small", [](ResImage& r) { r.bytes()[r.lastRecord() + 4] = 8; }},
      {"header size past the end", [](ResImage& r) { r.bytes()[r.lastRecord() + 6] = 0x10; }},
      {"trailing bytes", [](ResImage& r) { r.bytes().push_back(0); }},
      {"name string without NUL",
       [](ResImage& r) {
         // Turns the name into a string that runs through the rest of the header.
         for (std::size_t i = r.lastRecord() + 12; i < r.bytes().size(); ++i)
           r.bytes()[i] = 'A';
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    ResImage image;
    image.add(10, 7, {1, 2, 3, 4, 5});
    damage.apply(image);
    // Parse reports refusal through the result's boolean test rather than by throwing.
    EXPECT_FALSE(plat::ResourceDirectory::Parse(image.bytes()));
  }
}

// The fixed seed makes the 2000 rounds the same on every run. The parse result is not checked for
// acceptance; the test only checks that every accepted entry lies inside the damaged buffer and
// that StringTableEntry can be called for ids 0 to 39 on it.
TEST(ResourceDirectory, SurvivesRandomDamage)
{
  ResImage image;
  image.add(6, 1, {2, 0, 'a', 0, 'b', 0}).add(5, 3, std::vector<uint8_t>(40, 7));
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> bytes = image.bytes();
    // Between 1 and 4 bytes are overwritten per round.
    const auto flips = 1 + random() % 4;
    for (unsigned i = 0; i < flips; ++i)
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    if (round % 3 == 0)
      bytes.resize(random() % bytes.size());
    // Whatever the damage, parsing ends, and what it accepts lies inside the image.
    if (const auto directory = plat::ResourceDirectory::Parse(bytes)) {
      for (const plat::ResourceEntry& entry : directory->entries()) {
        ASSERT_GE(entry.data.data(), bytes.data());
        ASSERT_LE(entry.data.data() + entry.data.size(), bytes.data() + bytes.size());
      }
      for (uint16_t id = 0; id < 40; ++id)
        directory->StringTableEntry(id);
    }
  }
}

// ---- Modules --------------------------------------------------------------------------------------------

TEST(Module, TestExecutableIsAModuleByItsName)
{
  const HINSTANCE self = plat::ThisModule();
  ASSERT_NE(self, nullptr);
  // The handle is at least 32, so it cannot be confused with a small value.
  EXPECT_GE(reinterpret_cast<uintptr_t>(self), 32U);
  // Lookup is by base name: case, directory and extension are ignored, while empty and null names
  // find nothing.
  EXPECT_EQ(GetModuleHandle("KERNEL_TESTS"), self);
  EXPECT_EQ(GetModuleHandle("kernel_tests"), self);
  EXPECT_EQ(GetModuleHandle("C:\\ANY\\KERNEL_TESTS.EXE"), self);
  EXPECT_EQ(GetModuleHandle("NOSUCHMODULE"), nullptr);
  EXPECT_EQ(GetModuleHandle(""), nullptr);
  EXPECT_EQ(GetModuleHandle(nullptr), nullptr);
  // A static local lives in this executable's image, so looking up its address must give this
  // module.
  static const int dataOfThisModule = 0;
  EXPECT_EQ(plat::ModuleFromAddress(&dataOfThisModule), self);
}

TEST(Module, FileNameIsTheHostPathOrTheRecordedDosPath)
{
  const HINSTANCE self = plat::ThisModule();
  // With no DOS path recorded, the file name is the canonical host path of the running executable.
  const std::string host = fs::canonical("/proc/self/exe").string();
  char buffer[512];
  EXPECT_EQ(GetModuleFileName(self, buffer, sizeof buffer), static_cast<int>(host.size()));
  EXPECT_EQ(std::string(buffer), host);

  ASSERT_TRUE(plat::SetModuleDosPath(self, "C:\\Tests\\Kernel.exe"));
  // The recorded path comes back in upper case: "C:\TESTS\KERNEL.EXE" is 19 characters. Its base
  // name then also finds the module.
  EXPECT_EQ(GetModuleFileName(self, buffer, sizeof buffer), 19);
  EXPECT_STREQ(buffer, "C:\\TESTS\\KERNEL.EXE");
  EXPECT_EQ(GetModuleHandle("KERNEL"), self);

  // Bounded copy: size - 1 characters and a NUL.
  buffer[6] = '\x7F';
  // A size of 6 gives 5 characters and a NUL at index 5; index 6 stays untouched.
  EXPECT_EQ(GetModuleFileName(self, buffer, 6), 5);
  EXPECT_STREQ(buffer, "C:\\TE");
  EXPECT_EQ(buffer[6], '\x7F');
  EXPECT_EQ(GetModuleFileName(self, buffer, 0), 0);

  // A path of 256 characters is refused, and so is an unknown handle.
  EXPECT_FALSE(plat::SetModuleDosPath(self, "C:\\" + std::string(253, 'A')));
  EXPECT_FALSE(plat::SetModuleDosPath(reinterpret_cast<HINSTANCE>(uintptr_t{0x7777}), "C:\\X.EXE"));
  // An empty path clears the record, and the host path comes back.
  ASSERT_TRUE(plat::SetModuleDosPath(self, ""));
  EXPECT_EQ(GetModuleFileName(self, buffer, sizeof buffer), static_cast<int>(host.size()));
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HINSTANCE>(uintptr_t{0x7777}), buffer, sizeof buffer), 0);
}

using LoadedModule = testsupport::SessionTest;

TEST_F(LoadedModule, LibraryFromADriveHasItsOwnResourcesAndDosPath)
{
  const fs::path file = root() / "WINDOWS" / "SYSTEM" / "testmod.dll";
  // Copies the built library into the session's drive so that it is loaded from a path inside that
  // drive.
  fs::copy_file(NVX_TEST_MODULE_FILE, file);
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than later.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto instanceOf = reinterpret_cast<HINSTANCE (*)()>(dlsym(library, "TestModuleInstance"));
  auto loadString = reinterpret_cast<int (*)(UINT, LPSTR, int)>(dlsym(library, "TestModuleLoadString"));
  ASSERT_TRUE(instanceOf && loadString);

  const HINSTANCE module = instanceOf();
  EXPECT_NE(module, nullptr);
  EXPECT_NE(module, plat::ThisModule());
  EXPECT_EQ(GetModuleHandle("TESTMOD"), module);
  EXPECT_EQ(GetModuleHandle("testmod.dll"), module);

  char buffer[256];
  // root() is mapped as drive C:, and the relative path comes back in upper case with backslashes.
  const std::string dosPath = "C:\\WINDOWS\\SYSTEM\\TESTMOD.DLL";
  EXPECT_EQ(GetModuleFileName(module, buffer, sizeof buffer), static_cast<int>(dosPath.size()));
  EXPECT_EQ(std::string(buffer), dosPath);

  // Each module reads its own string table.
  EXPECT_GT(loadString(1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "String of the test module");
  EXPECT_GT(LoadString(module, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "String of the test module");
  EXPECT_GT(LoadString(plat::ThisModule(), IDS_FIRST, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "First string");
  const HRSRC block = FindResource(module, MAKEINTRESOURCE(1), RT_STRING);
  EXPECT_NE(block, nullptr);

  // Unloading the module makes its handles stale.
  ASSERT_EQ(dlclose(library), 0);
  EXPECT_EQ(GetModuleHandle("TESTMOD"), nullptr);
  EXPECT_EQ(LoadString(module, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(LoadResource(module, block), nullptr);
  EXPECT_EQ(GetModuleFileName(module, buffer, sizeof buffer), 0);
}

}  // namespace
