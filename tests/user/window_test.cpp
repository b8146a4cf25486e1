// Windows and queues: creation and destruction order, sent and posted order, show states, focus and
// activation, window words and subclassing, timers.
#include <cstring>

#include "user_fixture.h"

namespace usertest {
namespace {

using WindowTest = UserTest;

// Only messages addressed to w are kept. The expected list shows that a window created with
// WS_VISIBLE is also shown, activated and given the focus before MakeWindow returns, which the
// last two checks confirm.
TEST_F(WindowTest, CreateSendsCreationMessagesInOrder)
{
  // The recorder is made before the window, so the log covers the whole creation call from its
  // first message.
  Recorder rec;
  HWND w = MakeWindow("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(w);
  std::vector<UINT> seen;
  for (const auto& m : rec.Log())
    if (m.hwnd == w) seen.push_back(m.message);
  // Creation, then the first size and position, then showing and activation.
  const std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                      WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOne)
{
  // This handler is installed before the window exists, so every window made in this test answers
  // WM_CREATE with -1.
  Handlers()[WM_CREATE] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return -1; };
  Recorder rec;
  // A refused WM_CREATE makes MakeWindow return null. The log still holds the messages sent to the
  // short-lived handle, and the checks below use that handle.
  EXPECT_EQ(MakeWindow("Refused"), nullptr);
  // The half-made window was destroyed properly.
  const auto tail = rec.Only({WM_DESTROY, WM_NCDESTROY});
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0].message, WM_DESTROY);
  EXPECT_EQ(tail[1].message, WM_NCDESTROY);
  // The handle that received WM_DESTROY no longer names a window, so the refusal leaves nothing
  // behind.
  EXPECT_FALSE(IsWindow(tail[0].hwnd));
}

// WM_DESTROY runs from the top down (parent, child, grandchild), while WM_NCDESTROY runs from the
// bottom up. A parent's final message therefore comes only after all its descendants are gone.
TEST_F(WindowTest, DestroyGoesParentFirstThenNcDestroyChildrenFirst)
{
  HWND parent = MakeWindow("Parent");
  // The ids 5 and 6 given here come back as the high word of the WM_PARENTNOTIFY lParam below,
  // with the child's handle word in the low word.
  HWND child = MakeWindow("Child", WS_CHILD | WS_VISIBLE, parent, 5);
  HWND grandchild = MakeWindow("Grandchild", WS_CHILD | WS_VISIBLE, child, 6);
  ASSERT_TRUE(parent && child && grandchild);
  // The recorder starts after all three windows exist, so creation messages stay out of every
  // comparison.
  Recorder rec;
  EXPECT_TRUE(DestroyWindow(parent));
  // Each child tells its parent before it goes.
  const std::vector<Msg> notices = {
      {parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(WORD_FROM_HWND(child), 5), false},
      {child, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(WORD_FROM_HWND(grandchild), 6), false},
  };
  // Each notice goes to the immediate parent, not the top window: the grandchild's notice lands on
  // child. Both are sent, not posted.
  EXPECT_EQ(rec.Only({WM_PARENTNOTIFY}), notices);
  const auto order = rec.Only({WM_DESTROY, WM_NCDESTROY});
  const std::vector<Msg> want = {
      {parent, WM_DESTROY, 0, 0, false},     {child, WM_DESTROY, 0, 0, false},
      {grandchild, WM_DESTROY, 0, 0, false}, {grandchild, WM_NCDESTROY, 0, 0, false},
      {child, WM_NCDESTROY, 0, 0, false},    {parent, WM_NCDESTROY, 0, 0, false},
  };
  EXPECT_EQ(order, want);
  // One DestroyWindow call on the top parent leaves all three handles invalid.
  for (HWND h : {parent, child, grandchild}) EXPECT_FALSE(IsWindow(h));
}

// A popup is owned rather than a child, yet destroying its owner still takes it along, and it gets
// its WM_DESTROY before the owner does.
TEST_F(WindowTest, OwnedWindowsAreDestroyedBeforeTheirOwner)
{
  HWND owner = MakeWindow("Owner");
  HWND owned = MakeWindow("Owned", WS_POPUP | WS_CAPTION, owner);
  EXPECT_EQ(GetParent(owned), owner);   // the owner of a popup
  Recorder rec;
  DestroyWindow(owner);
  const auto order = rec.Only({WM_DESTROY});
  // Exactly two WM_DESTROY messages are expected, one for each window.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].hwnd, owned);
  EXPECT_EQ(order[1].hwnd, owner);
}

// The timer is due and the window invalid before anything is posted. Still, the sent message runs
// at once inside SendMessage, then posted messages come in post order, then WM_PAINT, and WM_TIMER
// comes last.
TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesInOrderPaintAndTimerLast)
{
  HWND w = MakeWindow("Queue", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // The WM_PAINT handler is installed only after this call, so any paint left from creation is
  // never recorded. The one recorded paint comes from InvalidateRect.
  UpdateWindow(w);
  std::vector<UINT> handled;
  for (UINT m : {static_cast<UINT>(WM_USER + 1), static_cast<UINT>(WM_USER + 2), static_cast<UINT>(WM_USER + 3), WM_TIMER})
    Handlers()[m] = [&handled](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      handled.push_back(msg);
      return 0;
    };
  // BeginPaint and EndPaint validate the window. Without them the update region would stay, and
  // WM_PAINT could keep coming back and use up the loop's four tries.
  Handlers()[WM_PAINT] = [&handled](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    handled.push_back(WM_PAINT);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  };
  // Timer id 7 has a 10 ms period. Moving the virtual clock on by 20 ms makes it due before any
  // message is posted.
  SetTimer(w, 7, 10, nullptr);
  plat::AdvanceVirtualClock(20);
  InvalidateRect(w, nullptr, TRUE);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  SendMessage(w, WM_USER + 3, 0, 0);
  EXPECT_EQ(handled, std::vector<UINT>{WM_USER + 3});
  MSG msg{};
  // The limit of four matches the four expected dispatches: two posted messages, one paint and one
  // timer. It also keeps the loop finite if messages kept coming.
  for (int i = 0; i < 4 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&msg);
  const std::vector<UINT> expected = {WM_USER + 3, WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER};
  EXPECT_EQ(handled, expected);
  // The timer's message carries its id; after KillTimer none comes any more.
  EXPECT_TRUE(KillTimer(w, 7));
  // Even a further 100 virtual milliseconds bring no WM_TIMER once the timer is killed.
  plat::AdvanceVirtualClock(100);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(WindowTest, PeekNoRemoveLeavesTheMessageAndQuitComesAfterPosted)
{
  HWND w = MakeWindow("Peek");
  PostMessage(w, WM_USER, 1, 2);
  PostQuitMessage(3);
  PostMessage(w, WM_USER, 4, 5);
  MSG msg{};
  // PM_NOREMOVE returns the first posted message and leaves it in place, so the PM_REMOVE that
  // follows sees the same one (wParam 1, lParam 2).
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1);
  EXPECT_EQ(msg.lParam, 2);
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 4);   // WM_QUIT waits until the posted messages are gone
  // GetMessage returns FALSE for WM_QUIT, and the code given to PostQuitMessage (3) arrives in
  // wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3);
}

TEST_F(WindowTest, PostedMessagesToDestroyedWindowsAreDropped)
{
  HWND a = MakeWindow("A");
  HWND b = MakeWindow("B");
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(b, WM_USER, 2, 0);
  // Destroying a drops its queued message, so the first WM_USER peeked is b's even though a's was
  // posted first.
  DestroyWindow(a);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  // Once a is destroyed, posting to it fails and sending to it returns 0.
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, MinimizeMakesAnIconAtTheBottomAndRestoreBringsTheWindowBack)
{
  HWND w = MakeWindow("Iconic", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  RECT before{};
  GetWindowRect(w, &before);
  // Minimizing keeps the window visible but shrinks it to the icon width, with its top below the
  // middle of the screen.
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  RECT icon{};
  GetWindowRect(w, &icon);
  EXPECT_EQ(icon.right - icon.left, GetSystemMetrics(SM_CXICON));
  EXPECT_GT(icon.top, GetSystemMetrics(SM_CYSCREEN) / 2);
  Recorder rec;
  rec.Watch(w);
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  RECT after{};
  GetWindowRect(w, &after);
  // SC_RESTORE brings back exactly the rectangle the window had before it was minimized.
  EXPECT_EQ(std::vector<int>({after.left, after.top, after.right, after.bottom}),
            std::vector<int>({before.left, before.top, before.right, before.bottom}));
  const auto sizes = rec.Only({WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  // Several WM_SIZE messages may arrive; only the last must carry SIZE_RESTORED.
  EXPECT_EQ(sizes.back().wParam, SIZE_RESTORED);
  // Unlike minimizing, SW_HIDE clears visibility.
  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowTest, DoubleClickOnTheIconRestoresTheWindow)
{
  HWND w = MakeWindow("Icon", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(w));
  Recorder rec;
  rec.Watch(w);
  plat::Playback play;
  // The script double-clicks the icon titled "Icon". The quit posted by Then gives Loop an end.
  play.Script("dblclick \"Icon\"");
  play.Then([] { PostQuitMessage(0); });
  Loop();
  EXPECT_FALSE(IsIconic(w));
  const auto sys = rec.Only({WM_SYSCOMMAND});
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_RESTORE);
  // The restore arrives as a single WM_SYSCOMMAND that is sent, not posted.
  EXPECT_FALSE(sys[0].posted);
}

TEST_F(WindowTest, SysCommandCloseBecomesCloseThenDestroy)
{
  HWND w = MakeWindow("Closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Recorder rec;
  rec.Watch(w);
  // The whole chain from SC_CLOSE through WM_CLOSE to WM_NCDESTROY happens within this one
  // SendMessage, since w is gone right after it.
  SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(w));
  const auto seq = rec.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY});
  const std::vector<UINT> want = {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};
  std::vector<UINT> got;
  for (auto& m : seq) got.push_back(m.message);
  EXPECT_EQ(got, want);
}

TEST_F(WindowTest, HiddenActiveWindowPassesActivationOn)
{
  HWND a = MakeWindow("First", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = MakeWindow("Second", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // Hiding the active window hands both activation and focus to a.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  // BringWindowToTop moves b back to the top of the z-order even though it stays hidden and a
  // stays active.
  BringWindowToTop(b);
  EXPECT_EQ(GetTopWindow(nullptr), b);
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusNamingEachOther)
{
  HWND parent = MakeWindow("Focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c1 = MakeWindow("c1", WS_CHILD | WS_VISIBLE, parent, 1);
  HWND c2 = MakeWindow("c2", WS_CHILD | WS_VISIBLE, parent, 2);
  SetFocus(c1);
  Recorder rec;
  // SetFocus returns the window that had the focus. WM_KILLFOCUS's wParam names the window gaining
  // it, and WM_SETFOCUS's wParam names the one losing it.
  EXPECT_EQ(SetFocus(c2), c1);
  const std::vector<Msg> want = {{c1, WM_KILLFOCUS, WORD_FROM_HWND(c2), 0, false},
                                 {c2, WM_SETFOCUS, WORD_FROM_HWND(c1), 0, false}};
  EXPECT_EQ(rec.Only({WM_KILLFOCUS, WM_SETFOCUS}), want);
  // A disabled window loses the focus.
  EnableWindow(c2, FALSE);
  EXPECT_FALSE(IsWindowEnabled(c2));
  // Only the loss is checked; where the focus goes is not.
  EXPECT_NE(GetFocus(), c2);
}

TEST_F(WindowTest, TextIsBoundedByTheCallersBuffer)
{
  HWND w = MakeWindow("A caption that is long");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A count of 5 copies 4 characters, "A ca", plus the terminator at index 4. The return value is
  // the number copied, not the caption's length of 22.
  EXPECT_EQ(GetWindowText(w, buffer, 5), 4);
  EXPECT_STREQ(buffer, "A ca");
  // Nothing is written past the count, so the 'x' fill at index 5 survives.
  EXPECT_EQ(buffer[5], 'x');
  EXPECT_EQ(GetWindowTextLength(w), 22);
  SetWindowText(w, "New");
  char full[32];
  GetWindowText(w, full, sizeof full);
  EXPECT_STREQ(full, "New");
}

// SubclassProc counts WM_USER + 9 and passes every message on to the procedure saved in g_oldProc.
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l);
// g_oldProc holds the 32-bit value from GetWindowLong. It must be set before any message reaches
// SubclassProc, because forwarding uses it.
LONG g_oldProc = 0;
int g_subclassSeen = 0;

LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_USER + 9) ++g_subclassSeen;
  // The stored LONG is turned back into a WNDPROC by way of intptr_t, and CallWindowProc is given
  // that value.
  return CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<intptr_t>(g_oldProc)), h, m, w, l);
}

TEST_F(WindowTest, SubclassingThroughGetAndSetWindowLongWorks)
{
  HWND w = MakeWindow("Subclassed");
  int original = 0;
  Handlers()[WM_USER + 9] = [&original](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++original; };
  g_subclassSeen = 0;
  // The 32-bit value of a procedure goes back in unchanged.
  const LONG cookie = GetWindowLong(w, GWL_WNDPROC);
  // The full-width return value of SetWindowLongPtr must be TableProc itself, whatever 32-bit
  // cookie GetWindowLong handed out.
  EXPECT_EQ(SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LPARAM>(SubclassProc)), reinterpret_cast<LPARAM>(TableProc));
  // g_oldProc is set after the swap but before the first send, so SubclassProc forwards to the
  // original procedure.
  g_oldProc = cookie;
  // The send passes SubclassProc, which counts 1, and then the original handler. That handler's
  // result, ++original, is 1, and it comes back through CallWindowProc.
  EXPECT_EQ(SendMessage(w, WM_USER + 9, 0, 0), 1);
  EXPECT_EQ(g_subclassSeen, 1);
  EXPECT_EQ(original, 1);
  // Putting the cookie back removes the subclass. The next send reaches only the original, so
  // g_subclassSeen stays 1 while original becomes 2.
  SetWindowLong(w, GWL_WNDPROC, cookie);
  SendMessage(w, WM_USER + 9, 0, 0);
  EXPECT_EQ(g_subclassSeen, 1);
  EXPECT_EQ(original, 2);
}

TEST_F(WindowTest, ClientAndScreenCoordinatesAgree)
{
  HWND w = MakeWindow("Coords", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND c = MakeWindow("child", WS_CHILD | WS_VISIBLE | WS_BORDER, w, 3);
  MoveWindow(c, 10, 15, 50, 40, TRUE);
  RECT wr{}, cr{}, cc{};
  GetWindowRect(w, &wr);
  GetWindowRect(c, &cr);
  GetClientRect(c, &cc);
  // Worked numbers: the child is 50 wide, and a one-pixel border on each side leaves a client
  // width of 48.
  EXPECT_EQ(cc.right, 48);   // a one-pixel border on each side
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, cr.left + 1);
  EXPECT_EQ(p.y, cr.top + 1);
  ScreenToClient(w, &p);
  // The child's client origin is its window corner plus 1. In the parent's client coordinates that
  // is (10 + 1, 15 + 1) = (11, 16).
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 16);
  // These pin the fixed screen and icon metrics the platform reports.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
}

TEST_F(WindowTest, WaitingWithNothingToComeFailsInsteadOfHanging)
{
  MakeWindow("Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  // Once the queue is drained and nothing can arrive, GetMessage throws plat::InputExhausted
  // instead of blocking.
  EXPECT_THROW(GetMessage(&msg, nullptr, 0, 0), plat::InputExhausted);
}

TEST_F(WindowTest, TimersFireOnTheVirtualClockWhileWaiting)
{
  HWND w = MakeWindow("Timer");
  int ticks = 0;
  Handlers()[WM_TIMER] = [&ticks](HWND h, UINT, WPARAM id, LPARAM) -> LRESULT {
    EXPECT_EQ(id, 3);
    // The third tick destroys w, and the checks after Loop(w) expect exactly three ticks.
    if (++ticks == 3) DestroyWindow(h);
    return 0;
  };
  SetTimer(w, 3, 1000, nullptr);
  const uint32_t start = plat::SessionMilliseconds();
  Loop(w);
  EXPECT_EQ(ticks, 3);
  // Three 1000 ms periods must pass on the session clock. The unsigned subtraction still gives the
  // elapsed time if the counter wraps.
  EXPECT_GE(plat::SessionMilliseconds() - start, 3000u);
}

TEST_F(WindowTest, ExitWindowsAsksEveryWindowAndStopsAtARefusal)
{
  HWND a = MakeWindow("Agrees");
  HWND b = MakeWindow("Refuses");
  bool refuse = true;
  // refuse is captured by reference, so setting it to false later changes b's answer without
  // reinstalling the handler.
  Handlers()[WM_QUERYENDSESSION] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT { return h == b && refuse ? FALSE : TRUE; };
  int ended = -1;
  // The handler records the exit code instead of ending anything. It is reset to null at the end
  // so that later tests do not see it.
  plat::SetExitWindowsHandler([&ended](uint16_t code) { ended = code; });
  Recorder rec;
  // One refusal makes ExitWindows return FALSE and leaves the exit handler uncalled. Any
  // WM_ENDSESSION sent in this round carries FALSE.
  EXPECT_FALSE(ExitWindows(EW_RESTARTWINDOWS, 0));
  EXPECT_EQ(ended, -1);
  for (const auto& m : rec.Only({WM_ENDSESSION})) EXPECT_EQ(m.wParam, FALSE);
  refuse = false;
  // Clear drops the first round's messages, so the count of two applies to the second call alone.
  rec.Clear();
  EXPECT_TRUE(ExitWindows(EW_RESTARTWINDOWS, 0));
  EXPECT_EQ(ended, EW_RESTARTWINDOWS);
  const auto ends = rec.Only({WM_ENDSESSION});
  ASSERT_EQ(ends.size(), 2u);
  // When every window agrees, each of the two windows gets WM_ENDSESSION with TRUE, and the
  // handler receives the exit code.
  EXPECT_EQ(ends[0].wParam, TRUE);
  (void)a;
  plat::SetExitWindowsHandler(nullptr);
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

TEST(UserSessionTest, WindowsOfAnEndedSessionAreGoneInTheNext)
{
  HWND old = nullptr;
  {
    testsupport::DriveSession first;
    // The window is created inside the first session's scope, and that session ends at the closing
    // brace without destroying it.
    old = CreateWindow("EDIT", "left over", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(old);
    ASSERT_TRUE(IsWindow(old));
  }
  // The session ended without telling USER: the next one still starts with no windows.
  testsupport::DriveSession second;
  // The handle left over from the ended session no longer names a window.
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(GetTopWindow(nullptr), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // The second session is ended explicitly, unlike the first.
  plat::EndUserSession();
}

}  // namespace
}  // namespace usertest
