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

// The wait's own timer: a task timer (no window) that wakes the waiting task to look at the marker and the
// clock. Its ticks are the wait's own and are not dispatched.
class PollTimer {
public:
  PollTimer() : m_id(SetTimer(nullptr, 0, kPollMs, nullptr)) {}
  ~PollTimer()
  {
    if (m_id != 0) KillTimer(nullptr, m_id);
  }
  PollTimer(const PollTimer&) = delete;
  PollTimer& operator=(const PollTimer&) = delete;

  bool owns(const MSG& msg) const { return m_id != 0 && msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == m_id; }

private:
  static constexpr UINT kPollMs = 100;
  UINT m_id;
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
// The wait keeps dispatching the task's messages, so the library's other windows stay alive. The marker
// and the clock are looked at after every message; when the queue is empty the task sleeps in WaitMessage,
// and a timer of its own wakes it a few times a second, so the wait ends at the time-out also when no
// other message comes, without keeping the processor busy.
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

  const PollTimer poll;
  for (;;) {
    MSG msg{};
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return kExecQuitting;
      }
      if (!poll.owns(msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    } else {
      WaitMessage();
    }
    if (FileThere(marker)) return kExecDone;
    if (static_cast<uint32_t>(GetCurrentTime() - start) >= timeout) return kExecTimedOut;
  }
}

// ---- APREVIEWDIALOG --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(APREVIEWDIALOG, CModalDialog)
  ON_COMMAND(kPreviewConfirmId, OnConfirm)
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

// APREVIEWDIALOG::OnConfirm (NVXMODED)
void APREVIEWDIALOG::OnConfirm() { EndDialog(kPreviewConfirmId); }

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
