// NVXMODED: the exports of the video mode library that programs (NVXMODE, SETUP, Control Panel) call.
//
// Widths are those of the Windows 3.1 library: an int is 16 bits, a long 32 bits. Texts are NUL-terminated
// byte strings; a "position" result points into the text that was passed in.
#pragma once

#include <cstdint>

#include <windows.h>

#include "nvxmoded_ids.h"

#define NVXMODED_API __attribute__((visibility("default")))

class CWnd;

// ---- What the library and its programs share -------------------------------------------------------------

// The library's version: GETDLLVERSION answers 0 for it.
inline constexpr int32_t kLibraryVersion = 1011;

// The section of system.ini where the utility keeps its settings.
inline constexpr char kNorvoSection[] = "Norvo";

// Values of a run's result notification (command IDC_RESULT), besides the MessageNumber of an error.
inline constexpr int16_t kRunClosing = -10;   // sent while the run's window still exists; the final value follows
inline constexpr int16_t kRunUnchanged = 0;
inline constexpr int16_t kRunChanged = 1;
// A file the run had to replace (win.com) was held by another program: the file layer's in-use code, which
// has no text of its own.
inline constexpr int16_t kRunFileInUse = 13;
inline constexpr int16_t kRunOutOfMemory = 160;

// ---- INI section reader ----------------------------------------------------------------------------------

// Reads one section of an INI or INF file: key names with their values (key-list mode) or whole lines
// (whole-file mode), and within a value or line its comma-separated fields.
class NVXMODED_API AINISECT {
public:
  AINISECT();
  ~AINISECT();
  AINISECT(const AINISECT&) = delete;
  AINISECT& operator=(const AINISECT&) = delete;

  // Non-zero keyList lists the section's keys through the profile functions; zero loads the whole file
  // and walks the section's lines. 1 when there is something to read, else 0.
  int16_t READ(const char* file, const char* section, int16_t keyList);
  char* NEXTNAME();
  char* VALUE();
  char* NEXTLINE();
  char* NEXTFIELD(int16_t skip);

  // Where a whole-file READ stands in the file's text, as byte offsets from the start of the file, for
  // tools that report line numbers: LineOffset is the reading position (where the next NEXTLINE starts),
  // SectionEndOffset where the section ends for the reader (the '[' that ends it, a ^Z met while reading,
  // or the end of the text). Both are -1 when the last READ found no section or listed keys. TextLoaded is
  // 1 when the object holds the file's text (a whole-file READ could load the file), else 0.
  int32_t LineOffset() const;
  int32_t SectionEndOffset() const;
  int16_t TextLoaded() const;

private:
  char* nameList = nullptr;     // key names of the section (key-list mode)
  char* valueBuf = nullptr;     // current value or line, in field-list form
  char* curName = nullptr;      // current key name inside nameList
  char* curField = nullptr;     // next field inside valueBuf; null: not split yet
  char* fileName = nullptr;
  char* sectionName = nullptr;
  char* fileText = nullptr;     // whole-file mode: the file's text
  char* linePos = nullptr;      // whole-file mode: reading position; key-list mode: names available
  char* sectionEnd = nullptr;   // whole-file mode: where the section ends
};

extern "C" {

NVXMODED_API char* BRACKETSECT(const char* name);
NVXMODED_API char* STRSTRHC(const char* text, const char* pattern);
NVXMODED_API char* SKIPCRLF(const char* position, const char* end);
NVXMODED_API char* TRIM(char* text);
NVXMODED_API void TOKENIZE(char* text, char mark);

// ---- String and profile routines -------------------------------------------------------------------------

NVXMODED_API char* READPROFILESTRING(const char* file, const char* section, const char* key);
NVXMODED_API int16_t INILINEIS(const char* file, const char* section, const char* key, const char* expected);
NVXMODED_API int16_t VALIDATEINF(const char* file, const char* section, const char* marker, const char* maker);
NVXMODED_API int16_t NAMEOEMFIRST(char* buffer, int16_t size);
NVXMODED_API int16_t NAMEOEMNEXT(char* buffer);
NVXMODED_API char* QUOTETRIM(char* text);
NVXMODED_API char* COMMENTTRIM(char* text);
NVXMODED_API char* SKIPWHITE(char* text);
NVXMODED_API char* SKIPOVER(char* text, char c);
NVXMODED_API char* LSTRCHR(char* text, char c);
NVXMODED_API char* LSTRRCHR(char* text, char c);
NVXMODED_API char* COPYTOSEP(char* destination, const char* source, char separator, int16_t maximum);
NVXMODED_API int32_t XATOL(const char* text);
NVXMODED_API int16_t MYLOG2(uint32_t value);
NVXMODED_API void SETRECTBYSIZE(RECT* rect, int16_t left, int16_t top, int16_t width, int16_t height);

// ---- Messages --------------------------------------------------------------------------------------------

NVXMODED_API int16_t RESMESSAGEBOX(int16_t number, const char* argument, const char* caption, UINT style);
NVXMODED_API int16_t DOLOADSTRING(int16_t number, char* buffer, int16_t size);
NVXMODED_API int16_t STRRPL(char* text, const char* find, const char* replacement);

// ---- Memory blocks and paths -----------------------------------------------------------------------------

NVXMODED_API char* INEWSTR(int32_t bytes);
NVXMODED_API char* NEWSTR(const char* text);
NVXMODED_API char* DELSTR(void* block);
NVXMODED_API int16_t MYGETWINDOWSDIRECTORY(char* destination, int16_t size);
NVXMODED_API int16_t MYGETSYSTEMDIRECTORY(char* destination, int16_t size);
NVXMODED_API char* PATH2(char* destination, const char* directory, const char* fileName);
NVXMODED_API void BACKSLASHTERM(char* path);
NVXMODED_API char* SKIPDRIVE(const char* text);
NVXMODED_API int16_t EXISTSINDIR(const char* directory, const char* fileName);
NVXMODED_API int16_t FILLOUTFILEPATH(char* path);
NVXMODED_API int16_t FILLOUTDIRPATH(char* path, int16_t noExpansion);

// ---- File operations -------------------------------------------------------------------------------------

NVXMODED_API int16_t READDIRENTRY(const char* path);
NVXMODED_API int16_t MYREMOVE(const char* path);
NVXMODED_API int16_t MYRENAME(const char* oldName, const char* newName);
NVXMODED_API int16_t DIAGNOSEWRITEFAILURE(const char* path);
NVXMODED_API int16_t CANTWRITE(const char* path, int16_t number);
NVXMODED_API int32_t GETFREEDRIVESPACE(int16_t drive);
NVXMODED_API int32_t FILESIZE(const char* directory, const char* fileName);
NVXMODED_API int16_t COPYBUILD(const char* target, const char* targetName, const char* sourceDir,
                               const char* const* sources);

// ---- Selection control -----------------------------------------------------------------------------------

// Takes (take != 0) or releases one hold on the busy lock for a caller id; the hold count when the lock is
// now held by that id, else 0.
NVXMODED_API int16_t LOCKVIDSELBUSY(int16_t id, int16_t take);
// Opens the video-select window, or re-activates the open one; 0 when a window exists afterwards, else -1.
// A result message of 0 only re-activates.
NVXMODED_API int16_t DLLVIDSEL(CWnd* ownerWindow, uint16_t resultMessage, uint16_t resultId, uint16_t busyId,
                               int16_t rateSelection, int16_t callerId, const char* commandLine);
// Closes the open window when it belongs to the caller id.
NVXMODED_API void CLOSEVIDSEL(int16_t callerId);
// 1 when the open window took the message (the caller's loop then drops it), else 0.
NVXMODED_API int16_t PRETRANSLATE(MSG* msg);
// 0 when version is the library's own, else the library's version (1011).
NVXMODED_API int32_t GETDLLVERSION(int32_t version);
// The running Windows version (3.10 is 0x310) when it is at least required, else 0 after message 1029.
NVXMODED_API int32_t CHECKWINVERSION(int32_t required);
// Asks whether to restart Windows and does so; asks again while an application refuses to end.
NVXMODED_API int16_t OFFERRESTARTWINDOWS(CWnd* owner);

// ---- Control Panel applet --------------------------------------------------------------------------------

// The applet entry Control Panel calls (messages CPL_INIT to CPL_EXIT of win16/cpl.h): one applet, "Video
// Select", whose double click brings the utility's run forward or starts the utility.
NVXMODED_API LONG CPLAPPLET(HWND hwndCPl, UINT message, LPARAM value1, LPARAM value2);

// ---- Preview ---------------------------------------------------------------------------------------------

// Writes the text of the library's TEXT resource `resourceName` into a new file `fileName`: the text runs
// from the resource's second byte up to the next copy of its first byte (the delimiter), a NUL or the end.
// 0 when the whole text was written, 1036 when the resource or the file cannot be had.
NVXMODED_API int16_t RESOURCETOFILE(const char* resourceName, const char* fileName);

// ---- Help and small dialogs ------------------------------------------------------------------------------

// Opens the help topic of a command (168 to 175 in topic set 1), or the About box for 180.
NVXMODED_API void DOHELP(int16_t command, HWND window, int16_t topicSet);
// show != 0 asks for the please-wait indicator (hourglass and wait box), show = 0 releases one request.
NVXMODED_API void PLEASEWAIT(int16_t show);

}  // extern "C"
