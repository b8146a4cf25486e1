// A whole selection run on a copy of the demo drive that ends with a confirmed row: the mode is written
// into the configuration between the two busy notifications and the owner is told 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <plat/playback.h>

#include "nvxmoded.h"
#include "select/apply_fixture.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/select_fixture.h"

namespace {

using selecttest::Notice;

constexpr UINT kResultMessage = WM_COMMAND;
constexpr WPARAM kResultId = 159;
constexpr WPARAM kBusyId = 162;
constexpr const char* kDialogCaption = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";

Notice Sent(WPARAM id, int32_t value) { return Notice{kResultMessage, id, value, false}; }
Notice Posted(WPARAM id, int32_t value) { return Notice{kResultMessage, id, value, true}; }

class ApplyRunTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    std::filesystem::copy(NVX_DEMO_DRIVE, root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    g_catalogueLoaded = 0;
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }
  void TearDown() override
  {
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    g_currentWindow = nullptr;
    g_catalogueLoaded = 0;
    m_owner.reset();
    SelectTest::TearDown();
  }

  void open()
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), kResultMessage, kResultId, kBusyId, 0, 0, "");
    m_runWindow = m_run->m_hWnd;
  }

  void runToResult()
  {
    selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  }

  std::string bytes(std::string_view dosPath) const { return applytest::ReadBytes(hostPath(dosPath)); }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

TEST_F(ApplyRunTest, ConfirmedRowIsWrittenAndTheOwnerIsToldOne)
{
  open();
  plat::Playback play;
  // Row 2 (640x480, 256 colours), OK, and Yes to the question.
  play.Script(std::string("key DOWN\nclick \"") + kDialogCaption + "\" OK\nexpect window \"Preview or Confirm your choice\"\nalt C");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{Sent(kBusyId, 1), Sent(kBusyId, 0), Sent(kResultId, -10),
                                                     Posted(kResultId, 1)}))
      << selecttest::Describe(m_owner->notices());

  char value[256] = {};
  GetPrivateProfileString("boot", "display.drv", "", value, sizeof value, applytest::kSystemIni);
  EXPECT_STREQ(value, "NVX8.DRV");
  GetPrivateProfileString("boot", "386grabber", "", value, sizeof value, applytest::kSystemIni);
  EXPECT_STREQ(value, "NVXHI.3GR");
  const std::string system = "C:\\WINDOWS\\SYSTEM\\";
  EXPECT_EQ(bytes(applytest::kWinCom),
            bytes(system + "WIN.CNF") + bytes(system + "NVXLGO8.LGO") + bytes(system + "NVXLGO8.RLE"));
}

// A broken entry: the run ends with the check pass's MessageNumber, and nothing is written.
TEST_F(ApplyRunTest, CheckPassFailureEndsTheRunWithItsCode)
{
  const std::string systemIni = bytes(applytest::kSystemIni);
  const std::string winCom = bytes(applytest::kWinCom);
  std::filesystem::remove(hostPath("C:\\WINDOWS\\SYSTEM\\NVXHI.3GR"));
  open();
  plat::Playback play;
  play.Script(std::string("key DOWN\nclick \"") + kDialogCaption + "\" OK\nexpect window \"Preview or Confirm your choice\"\nalt C");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{Sent(kResultId, -10), Posted(kResultId, 1038)}))
      << selecttest::Describe(m_owner->notices());
  // Only the confirmation's own [Norvo] records differ; the mode itself is not written.
  char value[256] = {};
  GetPrivateProfileString("boot", "display.drv", "", value, sizeof value, applytest::kSystemIni);
  EXPECT_STREQ(value, "NVX4.DRV");
  EXPECT_EQ(bytes(applytest::kWinCom), winCom);
}

// win.com held by another program during the rebuild: the writes are announced and end, and the owner is
// told the in-use code 13 instead of 1; the old win.com stays.
TEST_F(ApplyRunTest, WinComHeldByAnotherProgramIsReportedInUse)
{
  const std::string winCom = bytes(applytest::kWinCom);
  const applytest::FileHolder holder(root(), applytest::kWinCom, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_TRUE(holder.holding());
  open();
  plat::Playback play;
  play.Script(std::string("key DOWN\nclick \"") + kDialogCaption + "\" OK\nexpect window \"Preview or Confirm your choice\"\nalt C");
  runToResult();
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(m_owner->notices(), (std::vector<Notice>{Sent(kBusyId, 1), Sent(kBusyId, 0), Sent(kResultId, -10),
                                                     Posted(kResultId, 13)}))
      << selecttest::Describe(m_owner->notices());
  EXPECT_EQ(bytes(applytest::kWinCom), winCom);
}

// An owner that behaves as the program's hidden window does: while the library is writing it refuses to
// let Windows end. While it is told "busy" it asks Windows to end, and records the answer.
class BusyOwner : public CFrameWnd {
public:
  BusyOwner() { Create(nullptr, "Set Video Mode"); }

  afx_msg void ONBUSY()
  {
    m_busy = GetCurrentMessage()->lParam != 0 ? 1 : 0;
    m_busyValues.push_back(m_busy);
    if (m_busy) m_exitAnswers.push_back(ExitWindows(0, 0));
  }
  afx_msg void ONRESULT() { m_results.push_back(static_cast<int32_t>(GetCurrentMessage()->lParam)); }
  afx_msg BOOL ONQUERYENDSESSION() { return m_busy == 0; }

  uint16_t m_busy = 0;
  std::vector<int> m_busyValues;
  std::vector<BOOL> m_exitAnswers;
  std::vector<int32_t> m_results;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BusyOwner, CFrameWnd)
  ON_COMMAND(kBusyId, ONBUSY)
  ON_COMMAND(kResultId, ONRESULT)
  ON_WM_QUERYENDSESSION_AS(ONQUERYENDSESSION)
END_MESSAGE_MAP()

TEST_F(ApplyRunTest, WindowsCannotEndWhileTheConfigurationIsWritten)
{
  auto* owner = new BusyOwner;
  const HWND ownerWindow = owner->m_hWnd;
  m_run = new AVIDSELWINDOW(owner, kResultMessage, kResultId, kBusyId, 0, 0, "");
  m_runWindow = m_run->m_hWnd;
  plat::Playback play;
  play.Script(std::string("key DOWN\nclick \"") + kDialogCaption + "\" OK\nexpect window \"Preview or Confirm your choice\"\nalt C");
  selecttest::RunLoop([owner] { return owner->m_results.size() >= 2; },
                      [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
  EXPECT_TRUE(play.Finished()) << play.LastStep();
  EXPECT_EQ(owner->m_busyValues, (std::vector<int>{1, 0}));
  EXPECT_EQ(owner->m_exitAnswers, (std::vector<BOOL>{FALSE}));
  EXPECT_EQ(owner->m_results, (std::vector<int32_t>{-10, 1}));
  // Windows is still running: the session and the owner are there, and the mode was written in full.
  EXPECT_TRUE(IsWindow(ownerWindow));
  char value[256] = {};
  GetPrivateProfileString("boot", "display.drv", "", value, sizeof value, applytest::kSystemIni);
  EXPECT_STREQ(value, "NVX8.DRV");
  ::DestroyWindow(ownerWindow);
}

}  // namespace
