// A stand-in for the preview program, started by EXECWAIT and TRYMODE in the preview tests. Its command
// tail is "<marker> <text file> <what> ..." followed by blanks; it first writes the whole tail it received
// into C:\STANDIN.LOG, then, by its third word:
//   marker      - creates the done marker
//   report <n>  - writes "<n>, error " and a line end into the text file, then creates the done marker
//   hang        - opens a window "Stand-in" with a 100 ms timer and waits in its message loop until the
//                 window is closed; it never creates the marker
// A third word that is a number is the rate index nvxtest gets: the stand-in then plays nvxtest, copying
// the text file it found into C:\STANDIN.TXT first, and the fourth word (the first of the mode's
// [TRYDISPLAYS] value) says how:
//   ok          - reads and deletes the text file, then creates the done marker (a clean preview)
//   report <n>  - deletes the text file, writes "<n>, error " and a line end into it anew, creates the marker
//   silent      - creates the marker and leaves the text file as it was (no report)
//   hang        - as above, after deleting the text file
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "windows.h"

namespace {

bool WriteWhole(const std::string& path, const std::string& content)
{
  OFSTRUCT of{};
  const HFILE file = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  if (file == HFILE_ERROR) return false;
  const UINT written = _lwrite(file, content.data(), static_cast<UINT>(content.size()));
  _lclose(file);
  return written == content.size();
}

// The whole file, or nothing when it cannot be opened.
std::string ReadWhole(const std::string& path)
{
  OFSTRUCT of{};
  const HFILE file = OpenFile(path.c_str(), &of, OF_READ);
  if (file == HFILE_ERROR) return {};
  std::string content;
  char block[512];
  for (UINT got = 0; (got = _lread(file, block, sizeof block)) != 0 && got != static_cast<UINT>(HFILE_ERROR);)
    content.append(block, got);
  _lclose(file);
  return content;
}

void Delete(const std::string& path)
{
  OFSTRUCT of{};
  OpenFile(path.c_str(), &of, OF_DELETE);
}

bool IsNumber(const std::string& word)
{
  const std::size_t digits = !word.empty() && word[0] == '-' ? 1 : 0;
  if (word.size() <= digits) return false;
  for (std::size_t i = digits; i < word.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(word[i])) == 0) return false;
  return true;
}

LRESULT CALLBACK HangProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int Hang(HINSTANCE instance)
{
  WNDCLASS wc{};
  wc.lpfnWndProc = HangProc;
  wc.hInstance = instance;
  wc.lpszClassName = "PreviewStandIn";
  RegisterClass(&wc);
  const HWND window = CreateWindow("PreviewStandIn", "Stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, instance, nullptr);
  if (!window) return 3;
  // A short timer keeps the task waiting for something that will come, as a program busy in the DOS box
  // is: without it the session would see no input ever coming and end the wait. Its ticks are ignored.
  SetTimer(window, 1, 100, nullptr);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  return 0;
}

// nvxtest's side of the preview: it reads the text file and deletes it before it does anything else, and
// creates the done marker as its very last act.
int PlayPreviewProgram(HINSTANCE instance, const std::string& marker, const std::string& textFile,
                       std::istringstream& words)
{
  std::string how, number;
  words >> how >> number;
  if (!WriteWhole("C:\\STANDIN.TXT", ReadWhole(textFile))) return 1;
  if (how == "silent") return WriteWhole(marker, "") ? 0 : 2;
  Delete(textFile);
  if (how == "report" && !WriteWhole(textFile, number + ", error \r\n")) return 2;
  if (how == "hang") return Hang(instance);
  if (how != "ok" && how != "report") return 4;
  return WriteWhole(marker, "") ? 0 : 2;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int)
{
  const std::string received(tail != nullptr ? tail : "");
  if (!WriteWhole("C:\\STANDIN.LOG", received)) return 1;
  std::istringstream words(received);
  std::string marker, textFile, what, number;
  words >> marker >> textFile >> what;
  if (IsNumber(what)) return PlayPreviewProgram(instance, marker, textFile, words);
  words >> number;
  if (what == "marker") return WriteWhole(marker, "") ? 0 : 2;
  if (what == "report") {
    if (!WriteWhole(textFile, number + ", error \r\n")) return 2;
    return WriteWhole(marker, "") ? 0 : 2;
  }
  if (what == "hang") return Hang(instance);
  return 4;
}
