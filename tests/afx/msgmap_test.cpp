// Message maps: which handler a message reaches, base-class chaining, commands against control
// notifications, Default() for what no map handles, and the life of window objects.
#include <gtest/gtest.h>

#include "afx_fixture.h"

using afxtest::Log;
using afxtest::Note;

namespace {

// Control ids for the two children made in the fixture; the OnCtlColor case expects the button's
// id, 300, in its note.
constexpr UINT kButtonId = 300;
constexpr UINT kListId = 301;
// Private message routed through ON_MESSAGE in the base map, so it needs no handler of CFrameWnd.
constexpr UINT WM_PING = WM_USER + 1;

// Frame whose map holds the handlers CDerivedFrame does not replace, so dispatch must chain to
// this map. m_deleted lets a test see the deletion after the object itself is gone.
class CBaseFrame : public CFrameWnd {
public:
  explicit CBaseFrame(bool* deleted = nullptr) : m_deleted(deleted) {}
  ~CBaseFrame() override
  {
    if (m_deleted != nullptr) {
      *m_deleted = true;
    }
  }

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy) { Note("Base::OnSize", nType, cx, cy); }
  afx_msg void OnTimer(UINT nIDEvent) { Note("Base::OnTimer", nIDEvent); }
  afx_msg void OnRange(UINT nID) { Note("Base::OnRange", nID); }
  afx_msg void OnHelp() { Note("Base::OnHelp"); }
  // The answer becomes SendMessage's result: wParam 5 and lParam 37 give 42.
  afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam)
  {
    Note("Base::OnPing", wParam, lParam);
    return static_cast<LRESULT>(wParam) + lParam;
  }

  bool* m_deleted;

  DECLARE_MESSAGE_MAP()
};

// Chains to CFrameWnd, so messages this map lacks still reach the framework's defaults.
BEGIN_MESSAGE_MAP(CBaseFrame, CFrameWnd)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_COMMAND_RANGE(170, 175, OnRange)
  ON_COMMAND(168, OnHelp)
  ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

class CDerivedFrame : public CBaseFrame {
public:
  using CBaseFrame::CBaseFrame;
  bool m_busy = false;
  bool m_allowClose = false;
  HBRUSH m_brush = nullptr;

protected:
  // Notes the window name before forwarding, so the first note proves WM_CREATE reached the C++
  // object during Create.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
  {
    Note("Derived::OnCreate", lpCreateStruct->lpszName);
    return CBaseFrame::OnCreate(lpCreateStruct);
  }
  afx_msg void OnHelp() { Note("Derived::OnHelp"); }
  // Reads lParam from the message being handled, since an ON_COMMAND handler takes no arguments;
  // 999 notes as 999 and -10 as -10.
  afx_msg void OnValue() { Note("Derived::OnValue", GetCurrentMessage()->lParam); }
  afx_msg void OnButton() { Note("Derived::OnButton"); }
  afx_msg void OnListSel() { Note("Derived::OnListSel"); }
  // The low four bits of nID are masked off before comparing with SC_CLOSE. While busy, SC_CLOSE
  // is swallowed with a note and never reaches the default processing that would call OnClose.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam)
  {
    if ((nID & 0xFFF0) == SC_CLOSE && m_busy) {
      Note("beep");
      return;
    }
    Note("Derived::OnSysCommand", nID);
    CBaseFrame::OnSysCommand(nID, lParam);
  }
  // Without m_allowClose the close stops here and the window stays; forwarding lets the base
  // destroy the window and delete the object.
  afx_msg void OnClose()
  {
    Note("Derived::OnClose");
    if (m_allowClose) {
      CBaseFrame::OnClose();
    }
  }
  // FALSE refuses the end of the session, TRUE agrees.
  afx_msg BOOL OnQueryEndSession()
  {
    Note("Derived::OnQueryEndSession", m_busy ? "busy" : "idle");
    return m_busy ? FALSE : TRUE;
  }
  afx_msg void OnEndSession(BOOL bEnding) { Note("Derived::OnEndSession", bEnding); }
  // Notes the colour type, whether a DC came with the message, and the control's id; the answer is
  // m_brush, which the test compares as the LRESULT.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
  {
    Note("Derived::OnCtlColor", nCtlColor, pDC != nullptr ? "dc" : "no-dc",
         pWnd != nullptr ? std::to_string(pWnd->GetDlgCtrlID()) : "no-wnd");
    return m_brush;
  }

  DECLARE_MESSAGE_MAP()
};

// Id 168 is in both maps and this entry wins. Of the list's notifications only LBN_SELCHANGE has
// an entry, so LBN_DBLCLK reaches no handler.
BEGIN_MESSAGE_MAP(CDerivedFrame, CBaseFrame)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SYSCOMMAND()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_CTLCOLOR()
  ON_COMMAND(168, OnHelp)
  ON_COMMAND(158, OnValue)
  ON_BN_CLICKED(kButtonId, OnButton)
  ON_LBN_SELCHANGE(kListId, OnListSel)
END_MESSAGE_MAP()

// A frame that refuses its creation.
class CRefusingFrame : public CFrameWnd {
public:
  // deleted must not be null: the destructor writes through it unconditionally.
  explicit CRefusingFrame(bool* deleted) : m_deleted(deleted) {}
  ~CRefusingFrame() override { *m_deleted = true; }

protected:
  // Answering -1 makes Create fail; the test shows the object is then not deleted.
  afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
  bool* m_deleted;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

WPARAM WordOf(HDC hdc) { return static_cast<WPARAM>(reinterpret_cast<uintptr_t>(hdc)); }

// The frame lives on the heap because closing or destroying it deletes the object; m_hWnd keeps
// the handle for checks after that.
class MessageMapTest : public afxtest::AfxTest {
protected:
  void SetUp() override
  {
    AfxTest::SetUp();
    m_frame = new CDerivedFrame(&m_deleted);
    ASSERT_TRUE(m_frame->Create(nullptr, "Map test"));
    m_hWnd = m_frame->m_hWnd;
    ASSERT_TRUE(m_button.Create("Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 25), m_frame, kButtonId));
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(5, 30, 90, 90), m_frame, kListId));
  }
  // Children go first, and the frame only while it has not been deleted, since m_frame then points
  // at freed memory.
  void TearDown() override
  {
    m_button.DestroyWindow();
    m_list.DestroyWindow();
    if (!m_deleted) {
      m_frame->DestroyWindow();
    }
    AfxTest::TearDown();
  }

  bool m_deleted = false;
  CDerivedFrame* m_frame = nullptr;
  HWND m_hWnd = nullptr;
  CButton m_button;
  CListBox m_list;
};

// The OnCreate note is first in the log, and the handle maps to the same permanent object.
TEST_F(MessageMapTest, MessagesDuringCreationReachTheObject)
{
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), "Derived::OnCreate Map test");
  EXPECT_EQ(CWnd::FromHandlePermanent(m_hWnd), m_frame);
}

TEST_F(MessageMapTest, EachMessageReachesTheHandlerOfTheMostDerivedMap)
{
  CBrush brush(RGB(0, 128, 128));
  // Only the handle is stored; brush still owns it, which keeps it alive for the whole case table.
  m_frame->m_brush = brush;
  HDC hdc = ::GetDC(m_hWnd);
  // Notification lParam: low word the control's window, high word the code.
  const LPARAM button = MAKELPARAM(WORD_FROM_HWND(m_button.m_hWnd), BN_CLICKED);
  const LPARAM listSel = MAKELPARAM(WORD_FROM_HWND(m_list.m_hWnd), LBN_SELCHANGE);
  const LPARAM listDbl = MAKELPARAM(WORD_FROM_HWND(m_list.m_hWnd), LBN_DBLCLK);

  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> log;
    LRESULT result;
  };
  // Each case names the handler its message should reach. The "value that names a window of
  // another id" case shows dispatch going by the command id 158, not by the window in lParam. A
  // message without an entry must log nothing and answer 0.
  const Case cases[] = {
      {"size from the base map", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(200, 100), {"Base::OnSize 2 200 100"}, 0},
      {"timer from the base map", WM_TIMER, 9, 0, {"Base::OnTimer 9"}, 0},
      {"command of both maps: derived wins", WM_COMMAND, 168, 0, {"Derived::OnHelp"}, 0},
      {"accelerator command in a range", WM_COMMAND, 172, MAKELPARAM(0, 1), {"Base::OnRange 172"}, 0},
      {"range ends are inclusive", WM_COMMAND, 175, 0, {"Base::OnRange 175"}, 0},
      {"command with a value", WM_COMMAND, 158, 999, {"Derived::OnValue 999"}, 0},
      {"command with the value -10", WM_COMMAND, 158, -10, {"Derived::OnValue -10"}, 0},
      {"value that names a window of another id", WM_COMMAND, 158, listSel,
       {"Derived::OnValue " + std::to_string(listSel)}, 0},
      {"button click", WM_COMMAND, kButtonId, button, {"Derived::OnButton"}, 0},
      {"list selection change", WM_COMMAND, kListId, listSel, {"Derived::OnListSel"}, 0},
      {"list double click has no entry", WM_COMMAND, kListId, listDbl, {}, 0},
      {"command without entry", WM_COMMAND, 999, 0, {}, 0},
      {"ON_MESSAGE answers", WM_PING, 5, 37, {"Base::OnPing 5 37"}, 42},
      {"end of session refused", WM_QUERYENDSESSION, 0, 0, {"Derived::OnQueryEndSession idle"}, TRUE},
      {"end of session", WM_ENDSESSION, TRUE, 0, {"Derived::OnEndSession 1"}, 0},
      {"control colour", WM_CTLCOLOR, WordOf(hdc), MAKELPARAM(WORD_FROM_HWND(m_button.m_hWnd), CTLCOLOR_BTN),
       {"Derived::OnCtlColor 3 dc 300"}, reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush))},
      {"unhandled message goes to DefWindowProc", WM_USER + 9, 1, 2, {}, 0},
  };
  // The log is cleared per case so every expectation covers one message only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    LRESULT result = m_frame->SendMessage(c.message, c.wParam, c.lParam);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(result, c.result);
  }
  ::ReleaseDC(m_hWnd, hdc);
}

// Idle, the default processing turns SC_CLOSE into OnClose. Busy, only the beep is noted. The
// window survives both, since m_allowClose stays false.
TEST_F(MessageMapTest, DefaultProcessingOfSystemCommandsReachesOnClose)
{
  struct Case {
    bool busy;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {false, {"Derived::OnSysCommand " + std::to_string(SC_CLOSE), "Derived::OnClose"}},
      {true, {"beep"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy ? "busy" : "idle");
    m_frame->m_busy = c.busy;
    Log().clear();
    m_frame->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(::IsWindow(m_hWnd));
  }
}

// The same handler answers FALSE, then TRUE, as m_busy flips.
TEST_F(MessageMapTest, QueryEndSessionAnswersFalseWhileBusy)
{
  m_frame->m_busy = true;
  EXPECT_EQ(m_frame->SendMessage(WM_QUERYENDSESSION), FALSE);
  m_frame->m_busy = false;
  EXPECT_EQ(m_frame->SendMessage(WM_QUERYENDSESSION), TRUE);
}

// With closing allowed, the base OnClose destroys the window and deletes the frame; m_deleted
// being set makes TearDown skip the frame.
TEST_F(MessageMapTest, CloseDestroysAndDeletesTheFrame)
{
  m_frame->m_allowClose = true;
  m_frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(m_deleted);
  EXPECT_FALSE(::IsWindow(m_hWnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(m_hWnd), nullptr);
}

// Destroying the frame deletes it, destroys the children too, and clears the fixture's button
// object.
TEST_F(MessageMapTest, DestroyWindowDetachesAndDeletesTheFrame)
{
  HWND button = m_button.m_hWnd;
  EXPECT_TRUE(m_frame->DestroyWindow());
  EXPECT_TRUE(m_deleted);
  EXPECT_FALSE(::IsWindow(m_hWnd));
  // The children went with their parent; their objects (owned by the fixture) are detached.
  EXPECT_FALSE(::IsWindow(button));
  EXPECT_EQ(m_button.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr);
}

// The object's destruction takes its window along and removes the handle's permanent entry.
TEST_F(MessageMapTest, DeletingAnObjectDestroysItsWindow)
{
  auto* button = new CButton;
  ASSERT_TRUE(button->Create("Gone", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), m_frame, 400));
  HWND hWnd = button->m_hWnd;
  ASSERT_TRUE(::IsWindow(hWnd));
  delete button;
  EXPECT_FALSE(::IsWindow(hWnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// A handle that has a permanent object maps to that object. Another handle gets a temporary
// wrapper, the same one on each call until DeleteTempMap. FromHandlePermanent ignores wrappers.
TEST_F(MessageMapTest, TemporaryWrappersAreNotTheWindowsObjects)
{
  CWnd* temporary = CWnd::FromHandle(::GetDlgItem(m_hWnd, static_cast<int>(kButtonId)));
  EXPECT_EQ(temporary, &m_button);   // a permanent object is found as itself
  HWND desktop = ::GetDesktopWindow();
  CWnd* wrapper = CWnd::FromHandle(desktop);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->m_hWnd, desktop);
  EXPECT_EQ(CWnd::FromHandle(desktop), wrapper);
  EXPECT_EQ(CWnd::FromHandlePermanent(desktop), nullptr);
  CWnd::DeleteTempMap();
  // Releasing the wrapper left the window alone.
  EXPECT_TRUE(::IsWindow(desktop));
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

class CreationTest : public afxtest::AfxTest {};

// A failed Create leaves the object undeleted with no handle; the creator must delete it.
TEST_F(CreationTest, RefusedCreationKeepsTheObjectForItsCreator)
{
  bool deleted = false;
  auto* frame = new CRefusingFrame(&deleted);
  EXPECT_FALSE(frame->Create(nullptr, "Refused"));
  EXPECT_FALSE(deleted);
  EXPECT_EQ(frame->m_hWnd, nullptr);
  delete frame;
  EXPECT_TRUE(deleted);
}

// Create fails when the named menu cannot be loaded, and leaves no handle.
TEST_F(CreationTest, FrameWithAMissingMenuIsNotCreated)
{
  bool deleted = false;
  auto* frame = new CBaseFrame(&deleted);
  EXPECT_FALSE(frame->Create(nullptr, "No menu", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr, "NOSUCHMENU"));
  EXPECT_EQ(frame->m_hWnd, nullptr);
  delete frame;
  EXPECT_TRUE(deleted);
}

TEST_F(CreationTest, FrameGetsItsMenuAndRectangle)
{
  auto* frame = new CBaseFrame;
  ASSERT_TRUE(frame->Create(nullptr, "With menu", WS_OVERLAPPEDWINDOW, CRect(40, 30, 466, 350), nullptr, "TESTMENU"));
  EXPECT_NE(frame->GetMenu(), nullptr);
  CRect rect;
  frame->GetWindowRect(rect);
  EXPECT_EQ(rect, CRect(40, 30, 466, 350));
  char title[32] = {};
  frame->GetWindowText(title, sizeof title);
  EXPECT_STREQ(title, "With menu");
  frame->DestroyWindow();
}

TEST_F(CreationTest, RegisteredClassesDispatchThroughTheFramework)
{
  // A system colour index plus one, cast to a brush, in the form window classes accept as a
  // background.
  HBRUSH background = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  // Equal parameters give back the same class name pointer; a different style gives a different
  // name.
  LPCSTR first = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, background, nullptr);
  LPCSTR second = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, background, nullptr);
  LPCSTR other = AfxRegisterWndClass(CS_HREDRAW, nullptr, background, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_STRNE(first, other);
  // A frame of that class is the object's window from its first message on.
  auto* frame = new CDerivedFrame;
  // The window procedure of the class is AfxWndProc, so even WM_CREATE is dispatched to the
  // object.
  ASSERT_TRUE(frame->Create(first, "Own class"));
  char className[64] = {};
  ::GetClassName(frame->m_hWnd, className, sizeof className);
  EXPECT_STREQ(className, first);
  EXPECT_EQ(::GetWindowLongPtr(frame->m_hWnd, GWL_WNDPROC), reinterpret_cast<LPARAM>(&AfxWndProc));
  EXPECT_EQ(Log().front(), "Derived::OnCreate Own class");
  frame->DestroyWindow();
}

}  // namespace

namespace {

// A frame whose command handler runs out of memory, as a handler that allocates may.
class CThrowingFrame : public CFrameWnd {
protected:
  // Throws out of the handler, through the window procedure, to whoever sent the command.
  afx_msg void OnAllocate() { AfxThrowMemoryException(); }
  // Notes whether a current message is set while the handler runs.
  afx_msg void OnPing() { Note("OnPing", GetCurrentMessage() != nullptr ? "in-message" : "outside"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingFrame, CFrameWnd)
  ON_COMMAND(1, OnAllocate)
  ON_COMMAND(2, OnPing)
END_MESSAGE_MAP()

TEST_F(CreationTest, MemoryExceptionFromAHandlerReachesTheSender)
{
  // After catching the exception there is no current message left behind, and a second command is
  // still dispatched with its message current.
  auto* frame = new CThrowingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Throwing"));
  bool caught = false;
  TRY
  {
    frame->SendMessage(WM_COMMAND, 1);
  }
  CATCH(CMemoryException, e)
  {
    caught = true;
  }
  END_CATCH
  EXPECT_TRUE(caught);
  // The window procedure call that was left by the exception is no longer the current one, and the
  // window goes on handling messages.
  EXPECT_EQ(CWnd::GetCurrentMessage(), nullptr);
  frame->SendMessage(WM_COMMAND, 2);
  EXPECT_EQ(Log().back(), "OnPing in-message");
  frame->DestroyWindow();
}

}  // namespace
