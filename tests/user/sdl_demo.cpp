// A hand check of the SDL back end: shows the sample dialog of the tests in an SDL window for a few
// seconds (under Xvfb for a screenshot), then closes it by playback. Not a test; run it by hand:
//   xvfb-run -s "-screen 0 800x600x24" sh -c 'user_sdl_demo & sleep 2; convert x:root shot.png; wait'
#include <cstdio>

#include "plat/display.h"
#include "plat/input.h"
#include "plat/module.h"
#include "plat/playback.h"
#include "support/session_fixture.h"
#include "windows.h"

namespace {

BOOL DemoProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
  if (msg == WM_INITDIALOG) {
    const int16_t tabs[] = {40};
    SendDlgItemMessage(dlg, 106, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabs));
    for (const char* row : {"VGA\t640x480\t16", "SVGA\t800x600\t256", "XGA\t1024x768\t256"})
      SendDlgItemMessage(dlg, 106, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendDlgItemMessage(dlg, 106, LB_SETCURSEL, 1, 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) DestroyWindow(dlg);
  return FALSE;
}

}  // namespace

int main()
{
  testsupport::DriveSession session([](plat::SessionSettings& s) { s.clock = plat::ClockKind::Real; });
  if (!plat::display::Open(plat::display::Backend::Sdl, "USER demo")) {
    std::fprintf(stderr, "SDL could not start\n");
    return 1;
  }
  plat::Playback play;
  play.Script("wait 4000\nkey ESC");
  HWND dlg = CreateDialog(plat::ThisModule(), "SAMPLE", nullptr, DemoProc);
  ShowWindow(dlg, SW_SHOWNORMAL);
  MSG msg{};
  while (IsWindow(dlg) && GetMessage(&msg, nullptr, 0, 0))
    if (!IsDialogMessage(dlg, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  plat::display::Close();
  plat::EndUserSession();
  return 0;
}
