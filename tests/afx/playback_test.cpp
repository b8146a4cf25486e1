// The framework driven as a person would drive it: keys and clicks played into the queue while a modal
// dialog or the application's loop waits for input, and ending Windows with a frame that refuses.
#include <gtest/gtest.h>

#include "afx_fixture.h"
#include "afx_test_ids.h"
#include "plat/input.h"
#include "plat/playback.h"

using afxtest::Log;
using afxtest::Note;

namespace {

class CPlainModal : public CModalDialog {
public:
  CPlainModal() : CModalDialog("MODALDLG") {}

protected:
  void OnOK() override
  {
    Note("OnOK");
    CModalDialog::OnOK();
  }
  void OnCancel() override
  {
    Note("OnCancel");
    CModalDialog::OnCancel();
  }
  afx_msg void OnConfirm()
  {
    Note("OnConfirm");
    EndDialog(IDC_CONFIRM);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPlainModal, CModalDialog)
  ON_BN_CLICKED(IDC_CONFIRM, OnConfirm)
END_MESSAGE_MAP()

class PlaybackTest : public afxtest::AfxTest {};

TEST_F(PlaybackTest, ModalDialogEndedByKeysAndClicks)
{
  struct Case {
    const char* script;
    int result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"key ENTER", IDOK, {"OnOK"}},
      {"key ESCAPE", IDCANCEL, {"OnCancel"}},
      {"click \"Modal test\" #5", IDC_CONFIRM, {"OnConfirm"}},
      {"key TAB\nkey TAB\nkey ENTER", IDC_CONFIRM, {"OnConfirm"}},
      {"alt F", IDC_CONFIRM, {"OnConfirm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Log().clear();
    plat::Playback play;
    play.Script(c.script);
    CPlainModal dialog;
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(play.Finished());
  }
}

// The frame of a program: F1 is its accelerator for the help command, which ends the run.
class CProgramFrame : public CFrameWnd {
protected:
  afx_msg void OnHelp()
  {
    Note("OnHelp", ::GetDlgCtrlID(::GetFocus()));
    PostMessage(WM_CLOSE);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProgramFrame, CFrameWnd)
  ON_COMMAND(IDM_HELP, OnHelp)
END_MESSAGE_MAP()

class CProgramDialog : public CDialog {
protected:
  void OnOK() override { Note("Dialog::OnOK"); }
  void OnCancel() override { Note("Dialog::OnCancel"); }
};

class CProgramApp : public CWinApp {
public:
  // acceleratorsFirst: the program offers every message to its frame's accelerator table before the
  // standard pre-translation, as a program that runs a library's modeless dialog does.
  explicit CProgramApp(bool acceleratorsFirst) : m_acceleratorsFirst(acceleratorsFirst) {}

  BOOL InitInstance() override
  {
    m_frame = new CProgramFrame;
    if (!m_frame->Create(nullptr, "Program") || !m_frame->LoadAccelTable("TESTACCEL")) {
      return FALSE;
    }
    m_pMainWnd = m_frame;
    m_frame->ShowWindow(SW_SHOWNORMAL);
    // A modeless dialog owned by the frame, as a library's run would open one.
    if (!m_dialog.Create("TESTDLG", m_frame)) {
      return FALSE;
    }
    m_dialog.ShowWindow(SW_SHOWNORMAL);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* pMsg) override
  {
    if (m_acceleratorsFirst && ::TranslateAccelerator(m_frame->m_hWnd, m_frame->m_hAccelTable, pMsg)) {
      return TRUE;
    }
    return CWinApp::PreTranslateMessage(pMsg);
  }
  int ExitInstance() override
  {
    m_dialog.DestroyWindow();
    return CWinApp::ExitInstance();
  }

  bool m_acceleratorsFirst;
  CProgramFrame* m_frame = nullptr;
  CProgramDialog m_dialog;
};

TEST_F(PlaybackTest, ApplicationLoopGivesTheModelessDialogItsKeys)
{
  struct Case {
    bool acceleratorsFirst;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // F1 in the dialog becomes the frame's help command, which ends the run.
      {true, {"Dialog::OnCancel", "OnHelp " + std::to_string(IDOK)}},
      // The standard pre-translation stops at the dialog, which takes every key of its own.
      {false, {"Dialog::OnCancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceleratorsFirst ? "accelerators first" : "standard");
    Log().clear();
    CProgramApp app(c.acceleratorsFirst);
    plat::Playback play;
    // Tab moves within the dialog; Esc is the dialog's.
    play.Script("key TAB\nkey ESCAPE\nkey F1");
    play.Then([] {
      if (CWnd* main = AfxGetMainWnd(); main != nullptr) {
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDOK);
        main->PostMessage(WM_CLOSE);
      }
    });
    char cmdLine[] = "";
    EXPECT_EQ(AfxWinMain(instance(), nullptr, cmdLine, SW_SHOWNORMAL), 0);
    EXPECT_EQ(Log(), c.log);
  }
}

// A frame that refuses the end of Windows while it is busy, and closes itself when Windows may end.
class CGuardFrame : public CFrameWnd {
public:
  bool m_busy = false;

protected:
  // Handlers with names of their own.
  afx_msg BOOL ONQUERYENDSESSION()
  {
    Note("OnQueryEndSession", m_busy ? "busy" : "idle");
    if (m_busy) {
      return FALSE;
    }
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  afx_msg void ONENDSESSION(BOOL bEnding) { Note("OnEndSession", bEnding); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGuardFrame, CFrameWnd)
  ON_WM_QUERYENDSESSION_AS(ONQUERYENDSESSION)
  ON_WM_ENDSESSION_AS(ONENDSESSION)
END_MESSAGE_MAP()

TEST_F(PlaybackTest, BusyFrameRefusesTheEndOfWindows)
{
  int ended = 0;
  plat::SetExitWindowsHandler([&ended](uint16_t) { ++ended; });
  auto* frame = new CGuardFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Guard"));
  HWND hWnd = frame->m_hWnd;

  frame->m_busy = true;
  EXPECT_FALSE(::ExitWindows(0, 0));
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"OnQueryEndSession busy"});

  Log().clear();
  frame->m_busy = false;
  EXPECT_TRUE(::ExitWindows(0, 0));
  EXPECT_EQ(ended, 1);
  const std::vector<std::string> agreed = {"OnQueryEndSession idle", "OnEndSession 1"};
  EXPECT_EQ(Log(), agreed);
  // The WM_CLOSE it posted to itself ends it.
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::DispatchMessage(&msg);
  }
  EXPECT_FALSE(::IsWindow(hWnd));
  plat::SetExitWindowsHandler(nullptr);
}

}  // namespace
