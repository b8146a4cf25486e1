// The application object: start-up, the message loop and its end, pre-translation with accelerators,
// and a library's application object beside a program's.
#include <array>

#include <gtest/gtest.h>

#include "afx_fixture.h"
#include "afx_test_ids.h"
#include "library.h"

using afxtest::Log;
using afxtest::Note;

namespace {

// The command id that OnQuitWithCode handles. InitInstance posts it as WM_COMMAND for the
// QuitWithCode plan, and the message map routes it to that handler.
constexpr UINT kQuitWithCode = 200;

// A frame whose destructor reports through m_deleted. The tests create it with new and never
// delete it, so a true flag shows that its end released the object.
class CAppFrame : public CFrameWnd {
public:
  // The default null pointer lets PreTranslateTest's frames report nothing.
  explicit CAppFrame(bool* deleted = nullptr) : m_deleted(deleted) {}
  ~CAppFrame() override
  {
    if (m_deleted != nullptr) {
      *m_deleted = true;
    }
  }

protected:
  // Logs the wParam of the command message, which is 168 when F1 goes through the accelerator
  // table. It then posts WM_CLOSE, so the PressF1 run ends by closing the main window.
  afx_msg void OnHelp()
  {
    Note("OnHelp", GetCurrentMessage()->wParam);
    PostMessage(WM_CLOSE);
  }
  afx_msg void OnQuitWithCode()
  {
    // No longer the main window: its end does not end the loop, the explicit code does.
    AfxGetApp()->m_pMainWnd = nullptr;
    ::PostQuitMessage(3);
    // Destroyed only after the quit is posted, so the loop ends with code 3 rather than the code
    // that closing a main window would give.
    DestroyWindow();
  }
  // The frame does not own this pointer: it points at CTestApp::m_frameDeleted, which outlives the
  // frame.
  bool* m_deleted;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAppFrame, CFrameWnd)
  ON_COMMAND(IDM_HELP, OnHelp)
  ON_COMMAND(kQuitWithCode, OnQuitWithCode)
END_MESSAGE_MAP()

enum class Plan { CloseMainWindow, QuitWithCode, RefuseStart, PressF1 };

// An application whose InitInstance creates a frame and then arranges one of four ways for the run
// to end. Every Note it makes is compared with the log that the test expects.
class CTestApp : public CWinApp {
public:
  explicit CTestApp(Plan plan, LPCSTR name = nullptr) : CWinApp(name), m_plan(plan) {}

  BOOL InitInstance() override
  {
    // Logs a line such as "InitInstance /m current". m_lpCmdLine is the command line given to
    // AfxWinMain, and AfxGetApp must already return this object during InitInstance.
    Note("InitInstance", m_lpCmdLine, AfxGetApp() == this ? "current" : "not-current");
    auto* frame = new CAppFrame(&m_frameDeleted);
    if (!frame->Create(nullptr, "App frame")) {
      // Nothing else owns the frame yet, so it is deleted here when creation fails.
      delete frame;
      return FALSE;
    }
    // Set before the plan runs, so closing this frame is what ends the loop in the CloseMainWindow
    // and PressF1 plans.
    m_pMainWnd = frame;
    switch (m_plan) {
    case Plan::CloseMainWindow:
      frame->PostMessage(WM_CLOSE);
      break;
    case Plan::QuitWithCode:
      frame->PostMessage(WM_COMMAND, kQuitWithCode);
      break;
    case Plan::RefuseStart:
      // The start is refused after m_pMainWnd is set. The test still expects ExitInstance in the
      // log, the frame deleted and an exit code of 0.
      return FALSE;
    case Plan::PressF1:
      // TESTACCEL is found through the resource handle set in the fixture's SetUp.
      EXPECT_TRUE(frame->LoadAccelTable("TESTACCEL"));
      // F2 is no accelerator: it is dispatched as a key; F1 becomes command 168.
      frame->PostMessage(WM_KEYDOWN, VK_F2, 1);
      frame->PostMessage(WM_KEYDOWN, VK_F1, 1);
      break;
    }
    return TRUE;
  }
  int ExitInstance() override
  {
    // Logged before the base class runs. Every case expects this to be the last line.
    Note("ExitInstance");
    return CWinApp::ExitInstance();
  }

  Plan m_plan;
  // Set by the frame's destructor through the pointer passed when InitInstance creates the frame.
  bool m_frameDeleted = false;
};

class AppTest : public afxtest::AfxTest {};

TEST_F(AppTest, RunLoopEndsWithTheMainWindowOrAnExplicitCode)
{
  struct Case {
    Plan plan;
    int exitCode;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {Plan::CloseMainWindow, 0, {"InitInstance /m current", "ExitInstance"}},
      {Plan::QuitWithCode, 3, {"InitInstance /m current", "ExitInstance"}},
      {Plan::RefuseStart, 0, {"InitInstance /m current", "ExitInstance"}},
      {Plan::PressF1, 0, {"InitInstance /m current", "OnHelp 168", "ExitInstance"}},
  };
  // Each case makes its own application object. Because AfxGetApp must be null again after each
  // run, the next object becomes the current one.
  for (const Case& c : cases) {
    // Traces the plan as an int: 0 to 3 in the enum's order.
    SCOPED_TRACE(static_cast<int>(c.plan));
    Log().clear();
    CTestApp app(c.plan);
    char cmdLine[] = "/m";
    // The exit code is 3 from PostQuitMessage in QuitWithCode, and 0 otherwise.
    EXPECT_EQ(AfxWinMain(instance(), nullptr, cmdLine, SW_SHOWNORMAL), c.exitCode);
    EXPECT_EQ(Log(), c.log);
    EXPECT_TRUE(app.m_frameDeleted);
    EXPECT_EQ(AfxGetApp(), nullptr);
    // Nothing of the ended run is left in the queue.
    MSG left{};
    EXPECT_FALSE(::PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
  }
}

TEST_F(AppTest, ApplicationNameIsTheModuleFileNameUnlessGiven)
{
  std::array<char, 256> path{};
  // The module path must fit the 256-character buffer and come back non-empty.
  ASSERT_GT(::GetModuleFileName(instance(), path.data(), static_cast<int>(path.size())), 0);
  {
    CTestApp app(Plan::CloseMainWindow);
    // AfxWinInit alone runs neither InitInstance nor the loop. AfxWinTerm undoes it before the
    // object leaves its scope, and a null command line is seen as "".
    ASSERT_TRUE(AfxWinInit(instance(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_STREQ(app.m_pszAppName, path.data());
    EXPECT_STREQ(AfxGetAppName(), path.data());
    EXPECT_EQ(app.m_hInstance, instance());
    EXPECT_EQ(AfxGetInstanceHandle(), instance());
    ASSERT_NE(app.m_lpCmdLine, nullptr);
    EXPECT_STREQ(app.m_lpCmdLine, "");
    AfxWinTerm();
  }
  {
    // The second object is made only after the first has been ended and destroyed.
    CTestApp app(Plan::CloseMainWindow, "Named");
    ASSERT_TRUE(AfxWinInit(instance(), nullptr, nullptr, SW_SHOWMINIMIZED));
    EXPECT_STREQ(app.m_pszAppName, "Named");
    EXPECT_EQ(app.m_nCmdShow, SW_SHOWMINIMIZED);
    AfxWinTerm();
  }
}

TEST_F(AppTest, WithoutAnApplicationObjectTheProgramCannotStart)
{
  // The test library's object is free, but it is the library's: a program never takes it.
  EXPECT_EQ(AfxWinMain(instance(), nullptr, nullptr, SW_SHOWNORMAL), -1);
}

// The library's own application object.
class CLibraryApp : public CWinApp {
public:
  BOOL InitInstance() override
  {
    Note("Library::InitInstance");
    return TRUE;
  }
  int ExitInstance() override
  {
    Note("Library::ExitInstance");
    return 0;
  }
};

TEST_F(AppTest, LibraryApplicationStaysBesideTheProgramsApplication)
{
  // Both objects live together: AfxInitLibrary runs the library's InitInstance at once, before the
  // program's run, and AfxTermLibrary runs its ExitInstance last.
  CTestApp program(Plan::CloseMainWindow);
  CLibraryApp library;
  ASSERT_TRUE(AfxInitLibrary(instance()));
  EXPECT_EQ(library.m_hInstance, instance());
  std::array<char, 256> path{};
  ::GetModuleFileName(instance(), path.data(), static_cast<int>(path.size()));
  EXPECT_STREQ(library.m_pszAppName, path.data());
  // A library is the application of no task.
  EXPECT_EQ(AfxGetApp(), nullptr);

  // With an empty command line, Note puts the empty word between two separators. That gives the
  // expected "InitInstance  current" with two blanks.
  char cmdLine[] = "";
  EXPECT_EQ(AfxWinMain(instance(), nullptr, cmdLine, SW_SHOWNORMAL), 0);
  AfxTermLibrary(instance());
  const std::vector<std::string> expected = {"Library::InitInstance", "InitInstance  current", "ExitInstance",
                                             "Library::ExitInstance"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(AppTest, ResourcesAreFoundAlongTheChainOfModules)
{
  // The platform module is found from the address of AfxWndProc. It must differ from the test
  // executable, so the chain holds two distinct modules.
  HINSTANCE platform = plat::ModuleFromAddress(reinterpret_cast<const void*>(&AfxWndProc));
  ASSERT_NE(platform, nullptr);
  ASSERT_NE(platform, instance());
  CLibraryApp library;
  ASSERT_TRUE(AfxInitLibrary(instance()));
  // The resource handle now names the platform module, so it is searched before the library.
  AfxSetResourceHandle(platform);
  EXPECT_EQ(AfxGetResourceHandle(), platform);
  // The first module lacks the template; the library in the chain has it.
  EXPECT_EQ(AfxFindResourceHandle("TESTDLG", RT_DIALOG), instance());
  // Neither module has this template, so the lookup answers with the resource handle itself.
  EXPECT_EQ(AfxFindResourceHandle("NOSUCHDLG", RT_DIALOG), platform);
  AfxTermLibrary(instance());
  // After AfxTermLibrary the library is out of the chain, and TESTDLG falls back to the resource
  // handle.
  EXPECT_EQ(AfxFindResourceHandle("TESTDLG", RT_DIALOG), platform);
}

// A frame with an accelerator table and a child push button with id 10, plus an unrelated
// top-level frame that loads no table.
class PreTranslateTest : public afxtest::AfxTest {
protected:
  void SetUp() override
  {
    AfxTest::SetUp();
    m_frame = new CAppFrame;
    ASSERT_TRUE(m_frame->Create(nullptr, "Accelerators"));
    ASSERT_TRUE(m_frame->LoadAccelTable("TESTACCEL"));
    ASSERT_TRUE(m_child.Create("Child", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 20, 20), m_frame, 10));
    m_other = new CAppFrame;
    ASSERT_TRUE(m_other->Create(nullptr, "Unrelated"));
  }
  void TearDown() override
  {
    m_other->DestroyWindow();
    m_frame->DestroyWindow();
    AfxTest::TearDown();
  }
  CAppFrame* m_frame = nullptr;
  CAppFrame* m_other = nullptr;
  CButton m_child;
};

TEST_F(PreTranslateTest, AcceleratorsOfTheFrameApplyToItAndItsChildren)
{
  struct Case {
    const char* what;
    HWND target;
    int key;
    BOOL consumed;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"F1 at the frame", m_frame->m_hWnd, VK_F1, TRUE, {"OnHelp 168"}},
      {"F1 at a child of the frame", m_child.m_hWnd, VK_F1, TRUE, {"OnHelp 168"}},
      {"F2 is no accelerator", m_frame->m_hWnd, VK_F2, FALSE, {}},
      {"F1 at another top-level window", m_other->m_hWnd, VK_F1, FALSE, {}},
  };
  // This application has no main window. The table used is the frame's when the target is the
  // frame or its child; m_other, which loaded none, gets nothing.
  CWinApp app;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    // The MSG is built directly and never posted, so PreTranslateMessage sees it as the loop would
    // before dispatching. lParam 1 is the repeat count.
    MSG msg{c.target, WM_KEYDOWN, static_cast<WPARAM>(c.key), 1, 0, {0, 0}};
    EXPECT_EQ(app.PreTranslateMessage(&msg), c.consumed);
    EXPECT_EQ(Log(), c.log);
  }
  // The help command posted WM_CLOSE to the frame; let it go unprocessed.
  MSG left{};
  // Empties the queue so that nothing from this test reaches the next one.
  while (::PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

namespace {

TEST_F(AppTest, LibraryModuleKeepsItsOwnApplicationObject)
{
  // AFXLIB must already be loaded in this process and must be a module other than the test
  // executable.
  HINSTANCE library = ::GetModuleHandle("AFXLIB");
  ASSERT_NE(library, nullptr);
  ASSERT_NE(library, instance());
  // Its templates are found from this module's code before the library has started...
  EXPECT_EQ(AfxFindResourceHandle("LIBDLG", RT_DIALOG), library);
  CDialog dialog;
  // The template is found through the chain, although the library's application object has not
  // started.
  ASSERT_TRUE(dialog.Create("LIBDLG"));
  dialog.DestroyWindow();

  // ... and its start binds the object that lies in it, though a newer one made at run time is free.
  CLibraryApp newer;
  // The count is read first, so a rise of exactly 1 shows that the start ran once, on the
  // library's static object.
  const int starts = AfxTestLibraryStarts();
  ASSERT_TRUE(AfxInitLibrary(library));
  EXPECT_EQ(AfxTestLibraryStarts(), starts + 1);
  EXPECT_EQ(AfxTestLibraryApp()->m_hInstance, library);
  // The newer object is left untouched, and its m_hInstance stays null.
  EXPECT_EQ(newer.m_hInstance, nullptr);
  std::array<char, 256> path{};
  ::GetModuleFileName(library, path.data(), static_cast<int>(path.size()));
  EXPECT_STREQ(AfxTestLibraryApp()->m_pszAppName, path.data());
  AfxTermLibrary(library);
}

}  // namespace
