// The mode preview's building blocks: RESOURCETOFILE, EXECWAIT and the dialog APREVIEWDIALOG.
#include "select/preview.h"

#include <cstdio>
#include <cstring>

#include <plat/module.h>

#include "nvxmoded.h"

int16_t g_execWaitCount = 0;

namespace {

inline constexpr int16_t kCannotAccessResource = 1036;
inline constexpr int kCommandLineMax = 255;

bool FileThere(const char* path)
{
  OFSTRUCT of{};
  return OpenFile(path, &of, OF_EXIST | OF_SHARE_DENY_NONE) != HFILE_ERROR;
}

// Lowers the count of running waits on every return once it was raised.
class WaitCount {
public:
  WaitCount() { ++g_execWaitCount; }
  ~WaitCount() { --g_execWaitCount; }
  WaitCount(const WaitCount&) = delete;
  WaitCount& operator=(const WaitCount&) = delete;
};

}  // namespace

// RESOURCETOFILE (NVXMODED)
// The text is delimited by the resource's first byte: it runs from the next byte up to the next copy of
// that byte, the first NUL or the end of the resource, whichever comes first.
int16_t RESOURCETOFILE(const char* resourceName, const char* fileName)
{
  if (resourceName == nullptr || fileName == nullptr) return kCannotAccessResource;
  const HINSTANCE library = plat::ThisModule();
  const HRSRC found = FindResource(library, resourceName, "TEXT");
  if (found == nullptr) return kCannotAccessResource;
  const HGLOBAL loaded = LoadResource(library, found);
  if (loaded == nullptr) return kCannotAccessResource;
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  if (bytes == nullptr) {
    FreeResource(loaded);
    return kCannotAccessResource;
  }
  const DWORD size = SizeofResource(library, found);

  const char* text = bytes + (size > 0 ? 1 : 0);
  const char* end = text;
  const char* limit = bytes + size;
  if (size > 0) {
    const char delimiter = bytes[0];
    while (end < limit && *end != delimiter && *end != '\0') ++end;
  }
  const auto length = static_cast<UINT>(end - text);

  int16_t result = kCannotAccessResource;
  OFSTRUCT of{};
  const HFILE file = OpenFile(fileName, &of, OF_CREATE | OF_WRITE);
  if (file != HFILE_ERROR) {
    const UINT written = _lwrite(file, text, length);
    if (_lclose(file) != HFILE_ERROR && written == length) result = 0;
  }

  GlobalUnlock(loaded);
  FreeResource(loaded);
  return result;
}

// EXECWAIT (NVXMODED)
// The wait keeps dispatching the task's messages, so the library's other windows stay alive; the marker
// and the clock are looked at after every message and every empty look at the queue, so the wait also
// ends when no message comes at all.
int16_t EXECWAIT(const char* program, UINT showState, const char* marker, const char* textFile, const char* tail,
                 int16_t seconds)
{
  const uint32_t timeout = 1000u * static_cast<uint32_t>(static_cast<int32_t>(seconds));
  if (program == nullptr || marker == nullptr || textFile == nullptr || tail == nullptr) return kExecNoProgram;

  // The program path may end in the blank that separates it from the arguments; DOS ignores trailing
  // blanks in a file name.
  char programFile[kCommandLineMax + 1] = {};
  std::snprintf(programFile, sizeof programFile, "%s", program);
  for (std::size_t n = std::strlen(programFile); n > 0 && programFile[n - 1] == ' '; --n) programFile[n - 1] = '\0';
  if (programFile[0] == '\0' || !FileThere(programFile)) return kExecNoProgram;

  if (g_execWaitCount != 0) return kExecBusy;
  const WaitCount counted;

  // A command line cut at 255 characters would hand the program other arguments than meant: it is not
  // started at all.
  char commandLine[kCommandLineMax + 1] = {};
  const int joined = std::snprintf(commandLine, sizeof commandLine, "%s %s %s %s ", program, marker, textFile, tail);
  if (joined < 0 || joined > kCommandLineMax) return kExecNotStarted;

  const DWORD start = GetCurrentTime();
  if (WinExec(commandLine, showState) < 32) return kExecNotStarted;

  for (;;) {
    MSG msg{};
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return kExecQuitting;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (FileThere(marker)) return kExecDone;
    if (static_cast<uint32_t>(GetCurrentTime() - start) >= timeout) return kExecTimedOut;
  }
}

// ---- APREVIEWDIALOG --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(APREVIEWDIALOG, CModalDialog)
  ON_COMMAND(kPreviewConfirmId, ONCONFIRM)
  ON_COMMAND_RANGE(168, 175, ONHELPN)
  ON_COMMAND_RANGE(180, 180, ONHELPN)
END_MESSAGE_MAP()

// The box shows the text on its lines; a tab would not line up there, so it becomes one blank.
APREVIEWDIALOG::APREVIEWDIALOG(const char* text) : CModalDialog("PREVIEW", nullptr)
{
  if (text == nullptr) return;
  for (int i = 0; i < kPreviewTextMax && text[i] != '\0'; ++i) m_text[i] = text[i] == '\t' ? ' ' : text[i];
}

// APREVIEWDIALOG::OnInitDialog (NVXMODED)
// The dialog manager selects the whole text when the box gets the focus; the posted EM_SETSEL (start -1,
// no scrolling) comes after that and leaves the text unselected.
BOOL APREVIEWDIALOG::OnInitDialog()
{
  SetDlgItemText(kPreviewTextId, m_text);
  if (CWnd* box = GetDlgItem(kPreviewTextId)) box->PostMessage(EM_SETSEL, TRUE, MAKELPARAM(0xFFFF, 0));
  return TRUE;
}

// APREVIEWDIALOG::ONCONFIRM (NVXMODED)
void APREVIEWDIALOG::ONCONFIRM() { EndDialog(kPreviewConfirmId); }

// APREVIEWDIALOG::ONHELPN (NVXMODED)
// The dialog is system-modal, and the help dialog it opens is only owned by it: while the help is up the
// dialog lends its system-modality out, so that the help can be read and closed, and takes it back after.
void APREVIEWDIALOG::ONHELPN(UINT command)
{
  const bool sysModal = GetSysModalWindow() == m_hWnd;
  if (sysModal) SetSysModalWindow(nullptr);
  DOHELP(static_cast<int16_t>(command), m_hWnd, 1);
  if (sysModal && IsWindow(m_hWnd)) SetSysModalWindow(m_hWnd);
}
