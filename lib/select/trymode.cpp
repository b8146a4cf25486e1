// AVIDSELWINDOW::TRYMODE: the confirmation question for a chosen mode, with the DOS preview where the
// system can show the mode for real.
//
// The preview runs nvxtest from the utility's directory in a DOS box. The two share only the command line
// and two files in the root of C:: the sample text that nvxtest reads and deletes before it touches the
// video hardware, and the done marker it creates as its very last act. A text file still there once the
// marker exists is therefore nvxtest's error report.
#include <cstdio>
#include <cstring>

#include "select/avidselwindow.h"
#include "select/globals.h"
#include "select/preview.h"

namespace {

inline constexpr int16_t kConfirmCaption = 1063;
inline constexpr int16_t kBiosRefusedMode = 1065;
inline constexpr int16_t kPreviewFailed = 1066;
inline constexpr int16_t kPreviewedConfirm = 1067;
inline constexpr int16_t kOwnVddMissing = 1069;
inline constexpr int16_t kWrongFormat = 1032;
inline constexpr int16_t kCannotAccessResource = 1036;

// nvxtest's errors that mean the BIOS could not set the mode or its refresh rate.
inline constexpr int16_t kNvxtestNoMode = 1006;
inline constexpr int16_t kNvxtestNoRate = 1007;

inline constexpr int kValueSize = 256;           // profile values: 255 characters and the terminator
inline constexpr int16_t kPreviewSeconds = 25;

constexpr char kDoneMarker[] = "C:\\@_@SETUP.TMY";
constexpr char kTextFile[] = "C:\\@_@SETUP.TMN";
constexpr char kPreviewProgram[] = "nvxtest.exe ";   // with the blank that ends the program's name

bool FileThere(const char* path)
{
  OFSTRUCT of{};
  return OpenFile(path, &of, OF_EXIST | OF_SHARE_DENY_NONE) != HFILE_ERROR;
}

void DeleteIfThere(const char* path)
{
  OFSTRUCT of{};
  OpenFile(path, &of, OF_DELETE);
}

// What nvxtest left: 0 when it finished cleanly, its error number from the report, or 16 when the report
// cannot be read or the program never finished.
int16_t ReadReport()
{
  OFSTRUCT of{};
  const HFILE report = OpenFile(kTextFile, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (report == HFILE_ERROR) return FileThere(kDoneMarker) ? 0 : kExecTimedOut;
  char head[5] = {};
  const UINT got = _lread(report, head, 4);
  _lclose(report);
  head[got <= 4 ? got : 0] = '\0';
  // A report that is no positive number is as unreadable as none.
  const auto number = static_cast<int16_t>(XATOL(head));
  return number > 0 ? number : kExecTimedOut;
}

}  // namespace

int16_t AVIDSELWINDOW::TRYMODE(int16_t modeRow, int16_t rateIndex, char* text)
{
  char empty[1] = {};
  if (text == nullptr) text = empty;
  char caption[kValueSize] = {};
  DOLOADSTRING(kConfirmCaption, caption, static_cast<int16_t>(sizeof caption));

  // The key of the mode in [TRYDISPLAYS]: its width and bits per pixel; 32768 colours count as 16 bits.
  char key[32] = {};
  if (modeRow >= 0 && modeRow < g_modeCount) {
    TRYDISPLAYSKEY(&g_modeTable[modeRow], key, sizeof key);
  }

  char programPath[kValueSize] = {};
  GetPrivateProfileString(kNorvoSection, "vidselect", "~", programPath, sizeof programPath, WindowsPaths.systemIni);
  char* lastBackslash = LSTRRCHR(programPath, '\\');
  char previewValue[kValueSize] = {};
  if (key[0] != '\0')
    GetPrivateProfileString("TRYDISPLAYS", key, "~", previewValue, sizeof previewValue, m_infPath);

  // No preview without the mode's register values or without the utility's directory; none either while an
  // earlier preview has not finished or left its files behind.
  const bool previewPossible = std::strlen(previewValue) >= 2 && lastBackslash != nullptr &&
                               !FileThere(kDoneMarker) && !FileThere(kTextFile);
  if (!previewPossible) return ::MessageBox(m_hWnd, text, caption, MB_YESNO) == IDYES ? 1 : 0;

  // Without the maker's virtual display device a DOS box cannot show the mode: the person is told so and
  // may accept the mode unseen.
  if (!OWNVDDACTIVE()) {
    char notice[kValueSize] = {};
    DOLOADSTRING(kOwnVddMissing, notice, static_cast<int16_t>(sizeof notice));
    const size_t length = strnlen(text, kValueSize - 1);
    std::snprintf(text + length, kValueSize - length, "%s", notice);
    return ::MessageBox(m_hWnd, text, caption, MB_YESNO | MB_ICONINFORMATION) == IDYES ? 1 : 0;
  }

  {
    APREVIEWDIALOG question(text);
    const int answer = question.DoModal();
    if (answer == kPreviewConfirmId) return 1;
    if (answer != IDOK) return 0;
  }

  // nvxtest lies beside the utility. A directory too long to hold its name has no nvxtest that DOS could
  // start: the preview then fails as for a missing program.
  int16_t result = kExecNoProgram;
  lastBackslash[1] = '\0';
  const size_t directoryLength = std::strlen(programPath);
  const bool fits = directoryLength + std::strlen(kPreviewProgram) < sizeof programPath;
  if (fits) std::memcpy(programPath + directoryLength, kPreviewProgram, sizeof kPreviewProgram);
  char tail[kValueSize + 16] = {};
  std::snprintf(tail, sizeof tail, " %d %s ", rateIndex, previewValue);

  SetErrorMode(SEM_FAILCRITICALERRORS);
  if (fits) {
    result = RESOURCETOFILE("sample", kTextFile);
    if (result == 0)
      result = EXECWAIT(programPath, SW_SHOWNORMAL, kDoneMarker, kTextFile, tail, kPreviewSeconds);
    if (result == 0) result = ReadReport();
  }
  DeleteIfThere(kDoneMarker);
  DeleteIfThere(kTextFile);
  SetErrorMode(0);

  if (result == 0) return RESMESSAGEBOX(kPreviewedConfirm, text, caption, MB_YESNO) == IDYES ? 1 : 0;
  if (result > 0 && result < 1000) return RESMESSAGEBOX(kPreviewFailed, text, nullptr, MB_YESNO) == IDYES ? 1 : 0;
  int16_t message = kWrongFormat;
  if (result == kNvxtestNoMode || result == kNvxtestNoRate) message = kBiosRefusedMode;
  if (result == kCannotAccessResource) message = kCannotAccessResource;
  RESMESSAGEBOX(message, "", nullptr, MB_ICONSTOP | MB_OK);
  return 0;
}

// TRYDISPLAYSKEY
void TRYDISPLAYSKEY(const ModeEntry* mode, char* key, size_t size)
{
  int16_t bits = MYLOG2(static_cast<uint32_t>(mode->colors));
  if (bits == 15) bits = 16;
  std::snprintf(key, size, "%d_%d", static_cast<int16_t>(mode->width), bits);
}
