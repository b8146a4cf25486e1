// Dialogs: a modeless dialog from a template with keyboard navigation through PreTranslateMessage, an
// owner-drawn button taken over with SubclassDlgItem, and modal dialogs ended by OK, Esc, Enter and a
// button of their own.
#include <gtest/gtest.h>

#include "afx_fixture.h"
#include "afx_test_ids.h"

using afxtest::Log;
using afxtest::Note;

namespace {

// Its OnOK and OnCancel only log and do not call the base class, so OK and Cancel never end this
// dialog.
class CTestDialog : public CDialog {
public:
  BOOL OnInitDialog() override
  {
    // "list" shows that the template's controls exist before OnInitDialog runs.
    Note("OnInitDialog", GetDlgItem(IDC_LIST) != nullptr ? "list" : "no-list");
    // TRUE leaves the default focus on the first tab stop, which the keyboard test checks.
    return TRUE;
  }

protected:
  void OnOK() override { Note("OnOK"); }
  void OnCancel() override { Note("OnCancel"); }
  afx_msg void OnListSel() { Note("OnListSel"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_LBN_SELCHANGE(IDC_LIST, OnListSel)
END_MESSAGE_MAP()

// An owner-drawn button that paints itself.
class CPane : public CButton {
public:
  explicit CPane(bool* deleted = nullptr) : m_deleted(deleted) {}
  ~CPane() override
  {
    if (m_deleted != nullptr) {
      *m_deleted = true;
    }
  }
  // With IDC_PANE 108 the line reads "DrawItem 108", then the ODT_BUTTON value, then "self" when
  // the item is this button and "dc" when a device context was passed.
  void DrawItem(LPDRAWITEMSTRUCT dis) override
  {
    Note("DrawItem", dis->CtlID, dis->CtlType, dis->hwndItem == m_hWnd ? "self" : "other",
         dis->hDC != nullptr ? "dc" : "no-dc");
  }
  bool* m_deleted;
};

// Builds a key-down for direct calls to PreTranslateMessage; lParam 1 is the repeat count.
MSG KeyDown(HWND target, int key) { return MSG{target, WM_KEYDOWN, static_cast<WPARAM>(key), 1, 0, {0, 0}}; }

// The id of the focused control, for comparison with the template's ids.
int FocusId() { return ::GetDlgCtrlID(::GetFocus()); }

class ModelessDialogTest : public afxtest::AfxTest {
protected:
  void SetUp() override
  {
    AfxTest::SetUp();
    ASSERT_TRUE(m_dialog.Create("TESTDLG"));
    m_dialog.ShowWindow(SW_SHOWNORMAL);
  }
  void TearDown() override
  {
    m_dialog.DestroyWindow();
    AfxTest::TearDown();
  }
  CTestDialog m_dialog;
};

TEST_F(ModelessDialogTest, CreatedFromTheTemplateWithTheObjectAttached)
{
  EXPECT_EQ(Log(), std::vector<std::string>{"OnInitDialog list"});
  EXPECT_EQ(CWnd::FromHandlePermanent(m_dialog.m_hWnd), &m_dialog);
  char caption[32] = {};
  m_dialog.GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "Afx test");
  // The window procedure is AfxWndProc, so the dialog's messages pass through the object's map.
  EXPECT_EQ(::GetWindowLongPtr(m_dialog.m_hWnd, GWL_WNDPROC), reinterpret_cast<LPARAM>(&AfxWndProc));
}

TEST_F(ModelessDialogTest, KeyboardNavigationThroughPreTranslateMessage)
{
  // Focus starts at the first tab stop, the list; Tab walks the tab stops; Esc and Enter are commands.
  ASSERT_EQ(FocusId(), IDC_LIST);
  struct Case {
    int key;
    int focusAfter;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {VK_TAB, IDOK, {}},
      {VK_TAB, IDCANCEL, {}},
      {VK_ESCAPE, IDCANCEL, {"OnCancel"}},
      {VK_RETURN, IDCANCEL, {"OnCancel"}},   // Enter on a focused push button presses that button
  };
  // The cases depend on each other's focus: list to OK to Cancel, and Esc and Enter then leave
  // focus on Cancel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Log().clear();
    MSG msg = KeyDown(::GetFocus(), c.key);
    // Every key is taken by the dialog, so none would be dispatched.
    EXPECT_TRUE(m_dialog.PreTranslateMessage(&msg));
    EXPECT_EQ(FocusId(), c.focusAfter);
    EXPECT_EQ(Log(), c.log);
  }
  // Back on the list, Enter presses the default button.
  m_dialog.GotoDlgCtrl(m_dialog.GetDlgItem(IDC_LIST));
  ASSERT_EQ(FocusId(), IDC_LIST);
  Log().clear();
  MSG enter = KeyDown(::GetFocus(), VK_RETURN);
  EXPECT_TRUE(m_dialog.PreTranslateMessage(&enter));
  EXPECT_EQ(Log(), std::vector<std::string>{"OnOK"});
}

TEST_F(ModelessDialogTest, ApplicationLoopOffersInputToTheDialog)
{
  CWinApp app;
  ASSERT_EQ(FocusId(), IDC_LIST);
  MSG tab = KeyDown(::GetFocus(), VK_TAB);
  // Tab is taken and moves focus just as the dialog's own PreTranslateMessage does.
  EXPECT_TRUE(app.PreTranslateMessage(&tab));
  EXPECT_EQ(FocusId(), IDOK);
  // Messages that are not input are the dispatcher's.
  MSG other{m_dialog.m_hWnd, WM_USER + 3, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(app.PreTranslateMessage(&other));
}

TEST_F(ModelessDialogTest, ControlNotificationsReachTheDialogsMap)
{
  CWnd* list = m_dialog.GetDlgItem(IDC_LIST);
  ASSERT_NE(list, nullptr);
  // lParam carries the list's handle word in the low half and LBN_SELCHANGE in the high half.
  m_dialog.SendMessage(WM_COMMAND, IDC_LIST, MAKELPARAM(WORD_FROM_HWND(list->m_hWnd), LBN_SELCHANGE));
  // Uses back() because the setup already logged "OnInitDialog list".
  EXPECT_EQ(Log().back(), "OnListSel");
}

TEST_F(ModelessDialogTest, OwnerDrawnButtonPaintsThroughItsObject)
{
  bool deleted = false;
  auto* pane = new CPane(&deleted);
  // Attaches the heap object to the button the template already made; the object is later ended by
  // delete.
  ASSERT_TRUE(pane->SubclassDlgItem(IDC_PANE, &m_dialog));
  HWND button = pane->m_hWnd;
  EXPECT_EQ(button, ::GetDlgItem(m_dialog.m_hWnd, IDC_PANE));
  Log().clear();
  pane->Invalidate();
  // Invalidate then UpdateWindow paints at once, and the owner-draw request reaches the pane's
  // DrawItem. front() is checked because further paints may add lines.
  pane->UpdateWindow();
  const std::string drawn = "DrawItem " + std::to_string(IDC_PANE) + " " + std::to_string(ODT_BUTTON) + " self dc";
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), drawn);
  // Deleting the pane takes its button with it; the dialog stays.
  delete pane;
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(button));
  EXPECT_TRUE(::IsWindow(m_dialog.m_hWnd));
  // The dialog no longer finds the item, since its window is gone.
  EXPECT_EQ(m_dialog.GetDlgItem(IDC_PANE), nullptr);
}

TEST_F(ModelessDialogTest, SubclassedControlKeepsItsOwnProcessing)
{
  CListBox list;
  ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &m_dialog));
  EXPECT_EQ(::GetWindowLongPtr(list.m_hWnd, GWL_WNDPROC), reinterpret_cast<LPARAM>(&AfxWndProc));
  // Every list message passes the object and reaches the list box's own procedure by default.
  EXPECT_EQ(list.AddString("first"), 0);
  EXPECT_EQ(list.AddString("second"), 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.SetCurSel(1), 1);
  EXPECT_EQ(list.GetCurSel(), 1);
  char text[16] = {};
  // GetText returns 6, the length of "second", which fits the 16-character buffer.
  EXPECT_EQ(list.GetText(1, text), 6);
  EXPECT_STREQ(text, "second");
  // Detaching returns the handle, puts back the earlier procedure and nulls m_hWnd. The control
  // keeps its two strings.
  HWND hWnd = list.UnsubclassWindow();
  EXPECT_NE(::GetWindowLongPtr(hWnd, GWL_WNDPROC), reinterpret_cast<LPARAM>(&AfxWndProc));
  EXPECT_EQ(list.m_hWnd, nullptr);
  EXPECT_EQ(::SendMessage(hWnd, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ModelessDialogTest, SubclassingAMissingItemFails)
{
  CPane pane;
  // No item has id 999, so nothing is attached.
  EXPECT_FALSE(pane.SubclassDlgItem(999, &m_dialog));
  EXPECT_EQ(pane.m_hWnd, nullptr);
}

class DialogLifeTest : public afxtest::AfxTest {};

TEST_F(DialogLifeTest, DefaultCancelOfAModelessDialogDestroysItsWindowOnly)
{
  // A plain CDialog: its default answer to IDCANCEL destroys the window, while the object stays,
  // detached and unmapped.
  CDialog dialog;
  ASSERT_TRUE(dialog.Create("TESTDLG"));
  HWND hWnd = dialog.m_hWnd;
  dialog.SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST_F(DialogLifeTest, DeletingTheDialogObjectDestroysTheDialog)
{
  // Made on the heap so that delete runs the destructor while the window still exists.
  auto* dialog = new CTestDialog;
  ASSERT_TRUE(dialog->Create("TESTDLG"));
  HWND hWnd = dialog->m_hWnd;
  HWND list = ::GetDlgItem(hWnd, IDC_LIST);
  delete dialog;
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_FALSE(::IsWindow(list));
}

TEST_F(DialogLifeTest, MissingTemplatesFail)
{
  CTestDialog dialog;
  EXPECT_FALSE(dialog.Create("NOSUCHDLG"));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  CModalDialog modal("NOSUCHDLG");
  // DoModal answers -1 when the template is missing.
  EXPECT_EQ(modal.DoModal(), -1);
}

// A modal dialog that acts on itself as soon as it is initialised.
enum class Act { PostOk, PressEscape, PressEnter, ClickConfirm };

// Its actions are posted from OnInitDialog, so the modal loop handles them once the dialog is
// running.
class CTestModal : public CModalDialog {
public:
  explicit CTestModal(Act act) : CModalDialog("MODALDLG"), m_act(act) {}
  BOOL OnInitDialog() override
  {
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    HWND confirm = ::GetDlgItem(m_hWnd, IDC_CONFIRM);
    switch (m_act) {
    case Act::PostOk:
      PostMessage(WM_COMMAND, IDOK);
      break;
    case Act::PressEscape:
      ::PostMessage(ok, WM_KEYDOWN, VK_ESCAPE, 1);
      break;
    case Act::PressEnter:
      ::PostMessage(ok, WM_KEYDOWN, VK_RETURN, 1);
      break;
    case Act::ClickConfirm:
      // Sent as a BN_CLICKED notification from the confirm button, which the map routes to
      // OnConfirm.
      PostMessage(WM_COMMAND, IDC_CONFIRM, MAKELPARAM(WORD_FROM_HWND(confirm), BN_CLICKED));
      break;
    }
    return TRUE;
  }

protected:
  void OnOK() override
  {
    Note("OnOK");
    // The base class ends the dialog, so DoModal answers IDOK.
    CModalDialog::OnOK();
  }
  afx_msg void OnConfirm()
  {
    Note("OnConfirm");
    // DoModal returns this value: IDC_CONFIRM, 5.
    EndDialog(IDC_CONFIRM);
  }
  Act m_act;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestModal, CModalDialog)
  ON_BN_CLICKED(IDC_CONFIRM, OnConfirm)
END_MESSAGE_MAP()

TEST_F(DialogLifeTest, ModalDialogAnswersHowItWasEnded)
{
  struct Case {
    const char* what;
    Act act;
    int result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"OK command", Act::PostOk, IDOK, {"OnOK"}},
      {"Esc", Act::PressEscape, IDCANCEL, {}},
      {"Enter presses the default button", Act::PressEnter, IDOK, {"OnOK"}},
      {"a button of its own", Act::ClickConfirm, IDC_CONFIRM, {"OnConfirm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    CTestModal dialog(c.act);
    // Esc logs nothing, because OnCancel is not overridden, and the result is IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(Log(), c.log);
    // Once DoModal returns, the object is detached from its ended window.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

}  // namespace
