// Private-profile functions on real files in a temporary drive.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "kernel/profile.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace {

using namespace std::string_literals;

// Most tests read and write this one file; hostPath turns it into the host path when a test needs
// stat, chmod or a rename.
constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM.INI";

// Lets the file's times fall behind the clock far enough that the cache trusts its entry, so that what a
// test checks next is the cache's own change detection.
void LetTimesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

// Reads one value, or a key list when key is null, and checks two rules of GetPrivateProfileString
// on the way. The buffer is size + 8 bytes of 0x7F, and the byte at index size must still be 0x7F
// afterwards. The returned length must equal strlen of what was written, so it counts the text
// without its NUL. Example: size 4 and value "oem1.inf" write "oem" and a NUL, return 3, and leave
// buffer[4] as 0x7F.
std::string GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, int size = 256, LPCSTR file = kIni)
{
  // The 8 spare bytes give a write past size somewhere to land inside the string, so the guard
  // check below can report it.
  std::string buffer(static_cast<std::size_t>(size) + 8, '\x7F');
  const int length = GetPrivateProfileString(section, key, defaultValue, buffer.data(), size, file);
  EXPECT_EQ(buffer[static_cast<std::size_t>(size)], '\x7F') << "wrote past size";
  // For a key list this holds only up to the first NUL, so list tests call GetPrivateProfileString
  // directly instead.
  EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer.c_str()));
  return buffer.substr(0, static_cast<std::size_t>(length));
}

// No settings changed; ProfileOnSmallDrive derives from it to shrink the drive.
class Profile : public testsupport::SessionTest {};

// ---- Reading ----------------------------------------------------------------------------------------------

const std::string kReadText =
    "; a comment before any section\r\n"
    "orphan=before any section\r\n"
    "[Norvo]\r\n"
    "DisplayInf = oem1.inf  \r\n"
    "DisplayIndex=3\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "empty=\r\n"
    "\t spaced key \t=\t value with  blanks \t\r\n"
    ";commented=1\r\n"
    "   ; indented=2\r\n"
    "quoted=\"a, b\"\r\n"
    "a line without equals sign\r\n"
    "\r\n"
    "  [ boot ]  \r\n"
    "display.drv=vga.drv\r\n"
    "[norvo]\r\n"
    "late=in the second section of that name\r\n"
    "[Empty]\r\n"
    "; only a comment\r\n"
    "[LF]\n"
    "unix=lf only\n"
    "[tail]\r\n"
    "before=1\r\n"
    "\x1A"
    "[after]\r\n"
    "after=2\r\n";

// One read of kReadText: size goes straight to the call as the buffer size, and expected is the
// text that comes back.
struct ReadCase {
  const char* what;
  LPCSTR section;
  LPCSTR key;
  LPCSTR defaultValue;
  int size;
  std::string expected;
};

TEST_F(Profile, ReadsValuesAsWindowsDoes)
{
  writeFile(kIni, kReadText);
  // The second "[norvo]" header names a section already seen, so its "late" key is never found.
  // The "orphan" line before any header belongs to no section, not even to the empty name. A null
  // default reads as an empty string, and a default is cut to size - 1 just as a value is.
  const ReadCase cases[] = {
      {"plain key", "Norvo", "DisplayIndex", "~", 256, "3"},
      {"blanks around key and value", "Norvo", "DisplayInf", "~", 256, "oem1.inf"},
      {"section and key in other case", "norvo", "DISPLAYINF", "~", 256, "oem1.inf"},
      {"first of two keys wins", "Norvo", "dup", "~", 256, "first"},
      {"empty value is not missing", "Norvo", "empty", "~", 256, ""},
      {"tabs and spaces trimmed, inner kept", "Norvo", "spaced key", "~", 256, "value with  blanks"},
      {"quotes stay", "Norvo", "quoted", "~", 256, "\"a, b\""},
      {"comment line", "Norvo", ";commented", "~", 256, "~"},
      {"key of a comment line", "Norvo", "commented", "~", 256, "~"},
      {"indented comment line", "Norvo", "indented", "~", 256, "~"},
      {"line without '='", "Norvo", "a line without equals sign", "~", 256, "~"},
      {"missing key", "Norvo", "nothing", "~", 256, "~"},
      {"missing section", "Nowhere", "DisplayIndex", "~", 256, "~"},
      {"key before any section", "", "orphan", "~", 256, "~"},
      {"blanks around section name", "boot", "display.drv", "~", 256, "vga.drv"},
      {"first of two sections wins", "Norvo", "late", "~", 256, "~"},
      {"LF line breaks", "LF", "unix", "~", 256, "lf only"},
      {"before ^Z", "tail", "before", "~", 256, "1"},
      {"^Z ends the text", "after", "after", "~", 256, "~"},
      {"value cut to size - 1", "Norvo", "DisplayInf", "~", 4, "oem"},
      {"size 1 holds the NUL only", "Norvo", "DisplayInf", "~", 1, ""},
      {"default cut to size - 1", "Norvo", "nothing", "default value", 5, "defa"},
      {"null default", "Norvo", "nothing", nullptr, 256, ""},
      {"byte-1 default", "Norvo", "nothing", "\x01", 256, "\x01"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetString(c.section, c.key, c.defaultValue, c.size), c.expected);
  }
}

// A missing file, a missing drive, a path that climbs above the drive root and a directory named
// like an INI file all give the default, for a key read and for a key list alike.
TEST_F(Profile, MissingOrUnreadableFileGivesTheDefault)
{
  EXPECT_EQ(GetString("Norvo", "DisplayIndex", "~", 256, "C:\\WINDOWS\\NONE.INI"), "~");
  EXPECT_EQ(GetString("Norvo", nullptr, "~", 256, "C:\\WINDOWS\\NONE.INI"), "~");
  EXPECT_EQ(GetString("Norvo", "DisplayIndex", "~", 256, "Q:\\NODRIVE.INI"), "~");
  EXPECT_EQ(GetString("Norvo", "DisplayIndex", "~", 256, "C:\\..\\..\\..\\etc\\passwd"), "~");
  makeDirectory("C:\\WINDOWS\\DIR.INI");
  EXPECT_EQ(GetString("Norvo", "DisplayIndex", "~", 256, "C:\\WINDOWS\\DIR.INI"), "~");
  // With size 0 nothing at all is written, not even a NUL, so the buffer keeps "x" and the result
  // is 0.
  char buffer[8] = "x";
  EXPECT_EQ(GetPrivateProfileString("Norvo", "DisplayIndex", "~", buffer, 0, kIni), 0);
  EXPECT_STREQ(buffer, "x");
}

// A name without a path is looked up in C:\WINDOWS. "control.ini" finds CONTROL.INI and "nvxmoded"
// finds NVXMODED, so file names and key names both match without regard to case. A write creates
// the file there.
TEST_F(Profile, BareFileNameLivesInTheWindowsDirectory)
{
  writeFile("C:\\WINDOWS\\CONTROL.INI", "[MMCPL]\r\nNVXMODED=C:\\WINDOWS\\SYSTEM\\NVXMODED.DLL\r\n");
  EXPECT_EQ(GetString("MMCPL", "nvxmoded", "~", 256, "control.ini"), "C:\\WINDOWS\\SYSTEM\\NVXMODED.DLL");
  ASSERT_TRUE(WritePrivateProfileString("new", "key", "value", "NEW.INI"));
  EXPECT_EQ(readFile("C:\\WINDOWS\\NEW.INI"), "[new]\r\nkey=value\r\n");
}

// ---- Key listing ------------------------------------------------------------------------------------------

TEST_F(Profile, ListsKeyNamesInFileOrder)
{
  writeFile(kIni, kReadText);
  // The names of the first [Norvo] section in file order, each ending in its NUL, with "dup"
  // listed twice. Comment lines, lines without '=' and the keys of the second [norvo] are left
  // out. Lengths: 11+13+4+4+6+11+7 = 56 bytes.
  const std::string full = "DisplayInf\0DisplayIndex\0dup\0dup\0empty\0spaced key\0quoted\0"s;
  // A list that fits returns the bytes of its names and their NULs, not the extra NUL that ends
  // the list.
  const int fullLength = static_cast<int>(full.size());

  struct ListCase {
    const char* what;
    LPCSTR section;
    int size;
    // The cases only look at the bytes this covers, so what lies between it and size is not
    // checked.
    std::string expected;   // the buffer up to and including the list's end
    int result;
  };
  // When the list does not fit, it is cut to size - 2 bytes, followed by two NULs, and the result
  // is size - 2. Example: size 56 keeps full's first 54 bytes, ending "...quote", then two NULs at
  // 54 and 55, and returns 54. A missing section copies the default as a single string: "~" and
  // its NUL, result 1.
  const ListCase cases[] = {
      {"whole list", "Norvo", 256, full + '\0', fullLength},
      {"exact fit", "norvo", fullLength + 1, full + '\0', fullLength},
      {"one byte short: cut, two NULs", "Norvo", fullLength, full.substr(0, full.size() - 2) + "\0\0"s,
       fullLength - 2},
      {"cut inside a name", "Norvo", 8, "Display\0"s.substr(0, 6) + "\0\0"s, 6},
      {"cut after a name's NUL", "Norvo", 13, "DisplayInf\0\0\0"s, 11},
      {"two bytes", "Norvo", 2, "\0\0"s, 0},
      {"section without keys", "Empty", 256, "\0"s, 0},
      {"missing section gives the default", "Nowhere", 256, "~\0"s, 1},
      {"LF file", "LF", 256, "unix\0\0"s, 5},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // 300 bytes hold the largest size used here, 256, plus the guard byte at index size.
    std::string buffer(300, '\x7F');
    // A null key asks for the section's key names instead of a value.
    const int result = GetPrivateProfileString(c.section, nullptr, "~", buffer.data(), c.size, kIni);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], '\x7F') << "wrote past size";
  }
}

// ---- Numbers ----------------------------------------------------------------------------------------------

TEST_F(Profile, ReadsIntegersAsDecimalLeadingDigits)
{
  writeFile(kIni,
            "[n]\r\nplain=42\r\nlead=12abc\r\nletters=abc\r\nempty=\r\nneg=-1\r\nbig=70000\r\n"
            "hex=0x10\r\nspaced=  7  \r\nplus=+5\r\n");
  struct IntCase {
    const char* key;
    int defaultValue;
    UINT expected;
  };
  // A leading minus or plus is honoured and the result is cut to 16 bits: "-1" gives 0xFFFF and
  // 70000 gives 70000 & 0xFFFF = 4464. "0x10" stops at the x and gives 0. A value with no digits,
  // or an empty one, gives 0, not the default. A missing key gives the default, and a default of
  // -1 is cut to 0xFFFF as well.
  const IntCase cases[] = {
      {"plain", 9, 42},   {"lead", 9, 12},      {"letters", 9, 0}, {"empty", 9, 0},
      {"neg", 9, 0xFFFF}, {"big", 9, 70000 & 0xFFFF}, {"hex", 9, 0}, {"spaced", 9, 7},
      {"plus", 9, 5},     {"missing", 9, 9},    {"missing", -1, 0xFFFF},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.key);
    // "N" finds the section "[n]": section names are matched without regard to case here too.
    EXPECT_EQ(GetPrivateProfileInt("N", c.key, c.defaultValue, kIni), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileInt("none", "plain", 8, kIni), 8U);
  EXPECT_EQ(GetPrivateProfileInt("n", "plain", 8, "C:\\WINDOWS\\NONE.INI"), 8U);
}

// ---- Writing ----------------------------------------------------------------------------------------------

struct WriteCase {
  // An empty before means the file is removed ahead of the call; an empty after means the file
  // must not exist afterwards.
  const char* what;
  std::string before;   // empty: the file does not exist
  LPCSTR section;
  LPCSTR key;
  LPCSTR value;
  std::string after;    // empty: the file does not exist
};

// The "; trailing text" belongs to display.drv's value, which has a second line spelled
// "Display.drv". [Norvo] ends in a comment line and a blank line, and no new key may land after
// them.
const std::string kWriteText =
    "[boot]\r\n"
    "shell=progman.exe\r\n"
    "display.drv = vga.drv ; trailing text\r\n"
    "Display.drv=second.drv\r\n"
    "\r\n"
    "[Norvo]\r\n"
    "DisplayInf=oem1.inf\r\n"
    "; comment at the end\r\n"
    "\r\n"
    "[386enh]\r\n"
    "device=*vpicd\r\n";

TEST_F(Profile, WritesChangeOnlyTheirOwnLines)
{
  // Setting a key rewrites its first line as key=value, spelled as the caller spells it, and drops
  // the blanks and trailing text. A new key goes after the section's last key line. A new section
  // is added at the end after a blank line, first ending the last line if it lacks a break, with
  // LF or CRLF as the file already uses. Text after ^Z is kept after the added lines. Removing a
  // section takes its header and every line down to the next header.
  const WriteCase cases[] = {
      {"set existing key: the line becomes key=value", kWriteText, "boot", "DISPLAY.DRV", "nvx.drv",
       "[boot]\r\nshell=progman.exe\r\nDISPLAY.DRV=nvx.drv\r\nDisplay.drv=second.drv\r\n\r\n[Norvo]\r\n"
       "DisplayInf=oem1.inf\r\n; comment at the end\r\n\r\n[386enh]\r\ndevice=*vpicd\r\n"},
      {"new key after the section's last key", kWriteText, "norvo", "DisplayIndex", "2",
       "[boot]\r\nshell=progman.exe\r\ndisplay.drv = vga.drv ; trailing text\r\nDisplay.drv=second.drv\r\n"
       "\r\n[Norvo]\r\nDisplayInf=oem1.inf\r\nDisplayIndex=2\r\n; comment at the end\r\n\r\n[386enh]\r\n"
       "device=*vpicd\r\n"},
      {"new section at the end after a blank line", kWriteText, "fonts", "Arial", "arial.fon",
       kWriteText + "\r\n[fonts]\r\nArial=arial.fon\r\n"},
      {"new key in a section without keys", "[a]\r\n[b]\r\nx=1\r\n", "A", "k", "v",
       "[a]\r\nk=v\r\n[b]\r\nx=1\r\n"},
      {"new key when the last line has no line break", "[a]\r\nx=1", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
      {"new section when the last line has no line break", "[a]\r\nx=1", "b", "y", "2",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
      {"new section after a blank last line", "[a]\r\nx=1\r\n\r\n", "b", "y", "2",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
      {"LF file gets LF lines", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n\n[b]\ny=2\n"},
      {"LF file, changed line", "[a]\nx=1\nz=3\n", "a", "x", "9", "[a]\nx=9\nz=3\n"},
      {"new file", "", "Norvo", "DisplayInf", "oem1.inf", "[Norvo]\r\nDisplayInf=oem1.inf\r\n"},
      {"empty value", "[a]\r\nx=1\r\n", "a", "x", "", "[a]\r\nx=\r\n"},
      {"new section before ^Z, the rest kept", "[a]\r\nx=1\r\n\x1A junk", "b", "y", "2",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\x1A junk"},
      {"delete key: only its first line", kWriteText, "BOOT", "display.drv", nullptr,
       "[boot]\r\nshell=progman.exe\r\nDisplay.drv=second.drv\r\n\r\n[Norvo]\r\nDisplayInf=oem1.inf\r\n"
       "; comment at the end\r\n\r\n[386enh]\r\ndevice=*vpicd\r\n"},
      {"delete the first of three lines of a key", "[386Enh]\r\ndevice=*vpicd\r\nDEVICE=a.386\r\ndevice=b.386\r\n",
       "386enh", "Device", nullptr, "[386Enh]\r\nDEVICE=a.386\r\ndevice=b.386\r\n"},
      {"delete last key without line break", "[a]\r\nx=1\r\ny=2", "a", "y", nullptr, "[a]\r\nx=1\r\n"},
      {"delete missing key changes nothing", kWriteText, "boot", "nothing", nullptr, kWriteText},
      {"delete section", kWriteText, "norvo", nullptr, nullptr,
       "[boot]\r\nshell=progman.exe\r\ndisplay.drv = vga.drv ; trailing text\r\nDisplay.drv=second.drv\r\n"
       "\r\n[386enh]\r\ndevice=*vpicd\r\n"},
      {"delete missing section changes nothing", kWriteText, "none", nullptr, nullptr, kWriteText},
      {"delete in a missing file creates none", "", "a", "x", nullptr, ""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = "C:\\WINDOWS\\WRITE.INI";
    // The file is removed rather than written empty, so that "" means no file at all.
    if (c.before.empty())
      std::filesystem::remove(hostPath(file));
    else
      writeFile(file, c.before);
    // Every case must report success, including deletes that find nothing and a delete in a
    // missing file.
    EXPECT_NE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()), FALSE);
    EXPECT_EQ(fileExists(file), !c.after.empty());
    EXPECT_EQ(readFile(file), c.after);
  }
}

TEST_F(Profile, WrittenValueReadsBackAndUnchangedValueIsNotRewritten)
{
  writeFile(kIni, kWriteText);
  // The key is missing from kWriteText's [Norvo], so this write adds a line. It then reads back
  // under other case and as a number.
  ASSERT_TRUE(WritePrivateProfileString("Norvo", "DisplayIndex", "5", kIni));
  EXPECT_EQ(GetString("NORVO", "displayindex", "~"), "5");
  EXPECT_EQ(GetPrivateProfileInt("Norvo", "DisplayIndex", 0, kIni), 5U);

  // Writing the value a key already has leaves the file alone (same inode, no replacement).
  struct stat before {};
  ASSERT_EQ(::stat(hostPath(kIni).c_str(), &before), 0);
  ASSERT_TRUE(WritePrivateProfileString("Norvo", "DisplayIndex", "5", kIni));
  struct stat after {};
  ASSERT_EQ(::stat(hostPath(kIni).c_str(), &after), 0);
  // The same inode shows that no other file took the old one's place.
  EXPECT_EQ(before.st_ino, after.st_ino);

  ASSERT_TRUE(WritePrivateProfileString("Norvo", "DisplayIndex", nullptr, kIni));
  EXPECT_EQ(GetString("Norvo", "DisplayIndex", "~"), "~");
  // A null key removes the whole [boot] section, so listing its keys afterwards gives the default,
  // as for any missing section.
  ASSERT_TRUE(WritePrivateProfileString("boot", nullptr, nullptr, kIni));
  EXPECT_EQ(GetString("boot", nullptr, "~"), "~");
}

// All-null arguments report success whether or not a file name is given, and through
// WriteProfileString as well. None of them creates a file.
TEST_F(Profile, AllNullArgumentsFlush)
{
  EXPECT_NE(WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr), FALSE);
  EXPECT_NE(WritePrivateProfileString(nullptr, nullptr, nullptr, kIni), FALSE);
  EXPECT_NE(WriteProfileString(nullptr, nullptr, nullptr), FALSE);
  EXPECT_FALSE(fileExists(kIni));
  // A null section with a key is not a flush.
  EXPECT_EQ(WritePrivateProfileString(nullptr, "k", "v", kIni), FALSE);
}

TEST_F(Profile, RefusesTextsThatWouldChangeTheFilesStructure)
{
  writeFile(kIni, kWriteText);
  struct BadCase {
    const char* what;
    LPCSTR section;
    LPCSTR key;
    LPCSTR value;
  };
  // Each text would add a line, a header or a comment, or end the text at ^Z, if it were written.
  // An empty key, an empty section and a null file name are refused too.
  const BadCase cases[] = {
      {"line break in value", "boot", "shell", "x\r\n[boot]\r\nshell=evil.exe"},
      {"LF in value", "boot", "shell", "x\nshell=evil.exe"},
      {"^Z in value", "boot", "shell", "x\x1A"},
      {"line break in key", "boot", "a\r\nb", "v"},
      {"'=' in key", "boot", "a=b", "v"},
      {"key that reads as a header", "boot", "[x]", "v"},
      {"key that reads as a comment", "boot", " ;x", "v"},
      {"empty key", "boot", "", "v"},
      {"']' in section", "bo]ot", "k", "v"},
      {"line break in section", "a\r\n[b", "k", "v"},
      {"empty section", "", "k", "v"},
      {"null file", "boot", "k", "v"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The null-file case is picked out by its label, so it can share the table with the others.
    const bool nullFile = std::string_view(c.what) == "null file";
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, nullFile ? nullptr : kIni), FALSE);
    // Checked after every case: a refused write must leave the file exactly as it was.
    EXPECT_EQ(readFile(kIni), kWriteText);
  }
}

// These functions work on C:\WINDOWS\WIN.INI with the same rules as the private files. The 9 is
// the length of "ARIAL.FOT", and the new [fonts] section is added after a blank line.
TEST_F(Profile, WinIniFunctions)
{
  writeFile("C:\\WINDOWS\\WIN.INI", "[desktop]\r\nIconTitleSize=10\r\n");
  EXPECT_EQ(GetProfileInt("Desktop", "IconTitleSize", 8), 10U);
  EXPECT_EQ(GetProfileInt("Desktop", "Missing", 8), 8U);
  ASSERT_TRUE(WriteProfileString("fonts", "Arial (TrueType)", "ARIAL.FOT"));
  char buffer[64];
  EXPECT_EQ(GetProfileString("FONTS", "arial (truetype)", "~", buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "ARIAL.FOT");
  EXPECT_EQ(readFile("C:\\WINDOWS\\WIN.INI"),
            "[desktop]\r\nIconTitleSize=10\r\n\r\n[fonts]\r\nArial (TrueType)=ARIAL.FOT\r\n");
}

// ---- The cache sees every change --------------------------------------------------------------------------

TEST_F(Profile, SameLengthPatchFromOutsideIsSeenByTheNextRead)
{
  writeFile(kIni, "[386enh]\r\ndisplay=vddvga.386\r\n");
  LetTimesSettle();
  EXPECT_EQ(GetString("386enh", "display", "~"), "vddvga.386");
  EXPECT_EQ(GetString("386enh", "display", "~"), "vddvga.386");   // served from the cache
  // Another program rewrites the file in place, same length.
  writeFile(kIni, "[386enh]\r\ndisplay=vddnvx.386\r\n");
  EXPECT_EQ(GetString("386enh", "display", "~"), "vddnvx.386");
  // And once more right away, within the same tick of the file clock.
  writeFile(kIni, "[386enh]\r\ndisplay=vddabc.386\r\n");
  EXPECT_EQ(GetString("386enh", "display", "~"), "vddabc.386");
}

TEST_F(Profile, PatchThroughThePlatformsFilesIsSeenAndKeptByLaterWrites)
{
  // The way a second "device=" line is added: write it under a placeholder key, flush, then rename the
  // placeholder in the file text with the file functions.
  writeFile(kIni, "[386enh]\r\ndevice=*vpicd\r\n");
  LetTimesSettle();
  ASSERT_EQ(GetString("386enh", "device", "~"), "*vpicd");
  // The placeholder key adds a second line under [386enh] without touching the existing device
  // line.
  ASSERT_TRUE(WritePrivateProfileString("386enh", "D`a)Bw", "vddnvx.386", kIni));
  // The all-null call flushes, so the new line is in the file before the file functions read it;
  // the readFile check below confirms this.
  ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(readFile(kIni), "[386enh]\r\ndevice=*vpicd\r\nD`a)Bw=vddnvx.386\r\n");
  LetTimesSettle();
  ASSERT_EQ(GetString("386enh", "D`a)Bw", "~"), "vddnvx.386");

  OFSTRUCT of{};
  // OF_SHARE_DENY_NONE lets the profile functions keep reading the file while this handle is open.
  const HFILE file = OpenFile(kIni, &of, OF_READWRITE | OF_SHARE_DENY_NONE);
  ASSERT_NE(file, HFILE_ERROR);
  char text[128] = {};
  // The file holds 44 bytes, well inside the 127 that are asked for. A return of 0xFFFF is treated
  // as failure.
  const UINT length = _lread(file, text, sizeof text - 1);
  ASSERT_NE(length, 0xFFFFU);
  std::string patched(text, length);
  const auto at = patched.find("D`a)Bw");
  ASSERT_NE(at, std::string::npos);
  // "device" has as many letters as the placeholder, so the file keeps its size and only its bytes
  // change.
  patched.replace(at, 6, "device");
  // Back to the start, then the whole text is written over the old one.
  ASSERT_EQ(_llseek(file, 0, SEEK_SET_), 0);
  ASSERT_EQ(_lwrite(file, patched.data(), static_cast<UINT>(patched.size())), patched.size());
  ASSERT_EQ(_lclose(file), 0);

  // The placeholder must be gone: a cached copy of the older text would still find it.
  EXPECT_EQ(GetString("386enh", "D`a)Bw", "~"), "~");
  char names[64];
  // 14 counts "device\0device\0"; the 15 bytes checked include the NUL that ends the list.
  EXPECT_EQ(GetPrivateProfileString("386enh", nullptr, "~", names, sizeof names, kIni), 14);
  EXPECT_EQ(std::string(names, 15), "device\0device\0\0"s);
  // A later write starts from the patched text.
  ASSERT_TRUE(WritePrivateProfileString("386enh", "display", "vddnvx.386", kIni));
  // The new key lands after the second device line, so the write was built on the patched text and
  // not on an older copy.
  EXPECT_EQ(readFile(kIni), "[386enh]\r\ndevice=*vpicd\r\ndevice=vddnvx.386\r\ndisplay=vddnvx.386\r\n");
}

TEST_F(Profile, ReplacedFileIsSeen)
{
  writeFile(kIni, "[a]\r\nx=1\r\n");
  LetTimesSettle();
  EXPECT_EQ(GetString("a", "x", "~"), "1");
  // A new file renamed over the old one: same size, same times, another inode.
  const auto host = hostPath(kIni);
  struct stat old {};
  ASSERT_EQ(::stat(host.c_str(), &old), 0);
  const auto temp = host.parent_path() / "replacement";
  {
    std::ofstream out(temp, std::ios::binary);
    out << "[a]\r\nx=2\r\n";
  }
  // Copies the access and change times of the old file onto the new one, so that only the inode
  // tells the two apart.
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
  std::filesystem::rename(temp, host);
  EXPECT_EQ(GetString("a", "x", "~"), "2");
}

TEST_F(Profile, FileDeletedAndRecreatedInOtherCaseIsFound)
{
  writeFile("C:\\WINDOWS\\CASE.INI", "[a]\r\nx=1\r\n");
  EXPECT_EQ(GetString("a", "x", "~", 256, "C:\\WINDOWS\\CASE.INI"), "1");
  std::filesystem::remove(hostPath("C:\\WINDOWS\\CASE.INI"));
  // Right after the delete the default must come back, not the value read a moment before.
  EXPECT_EQ(GetString("a", "x", "~", 256, "C:\\WINDOWS\\CASE.INI"), "~");
  {
    // Recreated under a lower-case host name, which both spellings below must find.
    std::ofstream out(root() / "WINDOWS" / "case.ini", std::ios::binary);
    out << "[a]\r\nx=lower\r\n";
  }
  EXPECT_EQ(GetString("a", "x", "~", 256, "c:\\windows\\case.ini"), "lower");
  EXPECT_EQ(GetString("a", "x", "~", 256, "C:\\WINDOWS\\CASE.INI"), "lower");
}

// ---- Failed writes leave the old file -------------------------------------------------------------------

TEST_F(Profile, ReadOnlyFileRefusesWrites)
{
  writeFile(kIni, kWriteText);
  // With the file read-only, a set, a key delete and a section delete are all refused, and reads
  // still see the old text.
  ASSERT_EQ(::chmod(hostPath(kIni).c_str(), 0444), 0);
  EXPECT_EQ(WritePrivateProfileString("boot", "shell", "other.exe", kIni), FALSE);
  EXPECT_EQ(WritePrivateProfileString("boot", "shell", nullptr, kIni), FALSE);
  EXPECT_EQ(WritePrivateProfileString("boot", nullptr, nullptr, kIni), FALSE);
  EXPECT_EQ(readFile(kIni), kWriteText);
  EXPECT_EQ(GetString("boot", "shell", "~"), "progman.exe");
}

TEST_F(Profile, ReadOnlyDirectoryLeavesTheOldFileAndNoLeftovers)
{
  writeFile(kIni, kWriteText);
  const auto dir = hostPath("C:\\WINDOWS");
  // With the directory read-only, the write must fail and leave nothing behind in it.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  EXPECT_EQ(WritePrivateProfileString("boot", "shell", "other.exe", kIni), FALSE);
  // Write access is given back before the checks below look at the directory.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(readFile(kIni), kWriteText);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
    ++entries;
  EXPECT_EQ(entries, 2);   // SYSTEM and SYSTEM.INI, no temporary file
}

TEST_F(Profile, FileHeldWithWritesDeniedRefusesWrites)
{
  writeFile(kIni, kWriteText);
  OFSTRUCT of{};
  // A handle that denies writes to others blocks profile writes until it is closed; after _lclose
  // the same write succeeds.
  const HFILE held = OpenFile(kIni, &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(held, HFILE_ERROR);
  EXPECT_EQ(WritePrivateProfileString("boot", "shell", "other.exe", kIni), FALSE);
  EXPECT_EQ(readFile(kIni), kWriteText);
  EXPECT_EQ(GetString("boot", "shell", "~"), "progman.exe");
  ASSERT_EQ(_lclose(held), 0);
  EXPECT_NE(WritePrivateProfileString("boot", "shell", "other.exe", kIni), FALSE);
  EXPECT_EQ(GetString("boot", "shell", "~"), "other.exe");
}

TEST_F(Profile, MissingDirectoryFails)
{
  // The directory is not created, and neither is the file.
  EXPECT_EQ(WritePrivateProfileString("a", "k", "v", "C:\\NODIR\\X.INI"), FALSE);
  EXPECT_FALSE(fileExists("C:\\NODIR\\X.INI"));
}

class ProfileOnSmallDrive : public Profile {
protected:
  // Drive C: holds at most 400 bytes.
  void adjustSettings(plat::SessionSettings& settings) override { settings.drives[0].sizeLimit = 400; }
};

TEST_F(ProfileOnSmallDrive, FullDriveFailsAndKeepsTheOldFile)
{
  writeFile(kIni, kWriteText);   // 140 bytes of the 400
  // A small write still fits, so what the failing write below must keep includes an earlier
  // successful change.
  ASSERT_TRUE(WritePrivateProfileString("boot", "small", "fits", kIni));
  const std::string before = readFile(kIni);
  const std::string big(300, 'x');
  // 300 more bytes would take the file past the drive's 400, so the write is refused. The old
  // text, including "small", stays readable.
  EXPECT_EQ(WritePrivateProfileString("boot", "big", big.c_str(), kIni), FALSE);
  EXPECT_EQ(readFile(kIni), before);
  EXPECT_EQ(GetString("boot", "big", "~"), "~");
  EXPECT_EQ(GetString("boot", "small", "~"), "fits");
}

}  // namespace
