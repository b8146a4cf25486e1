// Sessions: settings, version, Windows directories and the session clock.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "plat/session.h"
#include "session_fixture.h"
#include "win16/kernel.h"

namespace {

using SessionTest = testsupport::SessionTest;

TEST_F(SessionTest, DefaultsAreWindows310)
{
  // The low byte holds the major version 3 and the high byte the minor version 10.
  EXPECT_EQ(LOWORD(static_cast<intptr_t>(GetVersion())), 0x0A03);
  char buffer[256];
  // The return is the length without the NUL: "C:\WINDOWS" has 10 characters.
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
}

TEST_F(SessionTest, DirectoryCopiesAreBounded)
{
  char buffer[10];
  std::memset(buffer, '#', sizeof buffer);
  // When the buffer is too small, the return counts the NUL (10 + 1) and the buffer is left as an
  // empty string.
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 11u);   // too small: the size needed
  EXPECT_STREQ(buffer, "");
  char exact[11];
  EXPECT_EQ(GetWindowsDirectory(exact, sizeof exact), 10u);
  EXPECT_STREQ(exact, "C:\\WINDOWS");
  // A null buffer of size 0 asks only for the size needed: 17 characters plus the NUL.
  EXPECT_EQ(GetSystemDirectory(nullptr, 0), 18u);
}

class CustomSessionTest : public testsupport::SessionTest {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    // Major version in the low byte and minor version in the high byte, the same order that
    // GetVersion reports.
    settings.version = 0x0003;   // 3.0
    settings.windowsDir = "C:\\WIN30";
  }
};

TEST_F(CustomSessionTest, SettingsAreReported)
{
  EXPECT_EQ(GetVersion() & 0xFFFF, 0x0003u);
  char buffer[256];
  GetWindowsDirectory(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "C:\\WIN30");
}

TEST_F(SessionTest, TheVirtualClockMovesOnlyWhenTold)
{
  // GetCurrentTime and GetTickCount read the same clock, which moves only through
  // AdvanceVirtualClock or an idle step.
  DWORD start = GetCurrentTime();
  EXPECT_EQ(GetTickCount(), start);
  plat::AdvanceVirtualClock(25000);
  EXPECT_EQ(GetCurrentTime(), start + 25000);
  EXPECT_TRUE(plat::AdvanceVirtualClockWhenIdle());
  EXPECT_EQ(GetCurrentTime(), start + 25000 + plat::kIdleClockStepMs);
  DWORD now = GetCurrentTime();
  // A deadline in the future is reached in one step; a deadline already passed falls back to one
  // kIdleClockStepMs step.
  EXPECT_TRUE(plat::AdvanceVirtualClockWhenIdle(now + 5000));   // straight to the next deadline
  EXPECT_EQ(GetCurrentTime(), now + 5000);
  EXPECT_TRUE(plat::AdvanceVirtualClockWhenIdle(now));          // a deadline already passed: one tick
  EXPECT_EQ(GetCurrentTime(), now + 5000 + plat::kIdleClockStepMs);
}

TEST(RealClockSession, TheRealClockIsMonotonicAndIgnoresVirtualSteps)
{
  // With the real clock the idle step reports false and the virtual advance has no effect. A gap
  // below 1000000 ms shows that the jump was ignored.
  testsupport::DriveSession session([](plat::SessionSettings& settings) { settings.clock = plat::ClockKind::Real; });
  DWORD first = GetTickCount();
  EXPECT_FALSE(plat::AdvanceVirtualClockWhenIdle());
  plat::AdvanceVirtualClock(1000000);
  DWORD second = GetTickCount();
  EXPECT_GE(second, first);
  EXPECT_LT(second - first, 1000000u);
}

TEST(SessionStart, OneSessionAtATime)
{
  testsupport::DriveSession session;
  EXPECT_NE(plat::CurrentSession(), nullptr);
  testsupport::TempDrive other;
  plat::SessionSettings settings;
  settings.drives.push_back(plat::DriveSettings{'C', other.root(), std::nullopt});
  // A second start throws while one session runs, and the running session stays current.
  EXPECT_THROW(plat::StartSession(settings), std::logic_error);
  EXPECT_EQ(plat::CurrentSession(), &session.session());
}

TEST(SessionStart, BadDriveMapsAreRefused)
{
  testsupport::TempDrive drive;
  plat::SessionSettings missing;
  missing.drives.push_back(plat::DriveSettings{'C', drive.root() / "nothing", std::nullopt});
  // Refused drive maps are a missing folder, the same letter given twice in different cases, and
  // no drives at all. None of them leaves a session behind.
  EXPECT_THROW(plat::StartSession(missing), std::invalid_argument);
  plat::SessionSettings twice;
  twice.drives.push_back(plat::DriveSettings{'C', drive.root(), std::nullopt});
  twice.drives.push_back(plat::DriveSettings{'c', drive.root(), std::nullopt});
  EXPECT_THROW(plat::StartSession(twice), std::invalid_argument);
  EXPECT_THROW(plat::StartSession(plat::SessionSettings{}), std::invalid_argument);
  EXPECT_EQ(plat::CurrentSession(), nullptr);
}

}  // namespace
