// Test support of the mode list dialog's tests: a selection run on a copy of the demo drive (640 x 480, 96
// dpi, row 0 preselected), the values its dialog posts to the window recorded in order, and the program's
// loop with playback input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/playback.h>
#include <plat/screen.h>

#include "select/avidselwindow.h"
#include "select/drvlistdialog.h"
#include "support/catalogue_fixture.h"
#include "support/select_fixture.h"

namespace drvlisttest {

// One value the dialog posted to its owner: the command (158 or 167) and the value.
struct Value {
  WPARAM command = 0;
  int32_t value = 0;
  bool operator==(const Value&) const = default;
};

inline void PrintTo(const Value& v, std::ostream* out) { *out << "(" << v.command << ", " << v.value << ")"; }

inline Value Selection(int32_t value) { return Value{158, value}; }
inline Value Toggle(int32_t value) { return Value{167, value}; }

inline std::string Describe(const std::vector<Value>& values)
{
  std::string out;
  for (const Value& v : values) out += "(" + std::to_string(v.command) + ", " + std::to_string(v.value) + ") ";
  return out;
}

// The caption of the dialog on the demo drive, whose current mode is described in system.ini.
inline constexpr char kDemoCaption[] = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";

class DrvListTest : public selecttest::SelectTest {
protected:
  void SetUp() override
  {
    SelectTest::SetUp();
    cataloguetest::ResetCatalogue();
    std::filesystem::copy(cataloguetest::DemoDrive(), root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    m_owner = std::make_unique<selecttest::RecordingOwner>();
  }

  void TearDown() override
  {
    plat::RemoveMessageSpy(m_spy);
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    m_run = nullptr;
    g_currentWindow = nullptr;
    m_owner.reset();
    cataloguetest::ResetCatalogue();
    SelectTest::TearDown();
  }

  // Opens a run as the program does and lets it reach the open, filled dialog. Every value posted to the
  // run window with the commands 158 and 167 is recorded from then on.
  ADRVLISTDIALOG* openRun(int16_t rateSelection = 0, const char* commandLine = "")
  {
    m_run = new AVIDSELWINDOW(m_owner->window(), WM_COMMAND, 159, 162, rateSelection, 0, commandLine);
    m_runWindow = m_run->m_hWnd;
    const HWND run = m_runWindow;
    m_spy = plat::AddMessageSpy([this, run](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool posted) {
      if (hwnd != run || message != WM_COMMAND || !posted || (wParam != 158 && wParam != 167)) return;
      m_values.push_back(Value{wParam, static_cast<int32_t>(lParam)});
    });
    drain();
    return m_run->m_modeDialog;
  }

  // The program's loop until nothing is waiting (no input is played).
  void drain()
  {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // Plays a script into the program's loop until every step is handed out and handled.
  void play(const std::string& script)
  {
    plat::Playback playback;
    playback.Script(script);
    selecttest::RunLoop([&playback] { return playback.Finished() && plat::SystemQueueEmpty(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
    ASSERT_TRUE(playback.Finished()) << playback.LastStep();
    drain();
  }

  // The dialog's control as the screen shows it.
  static plat::screen::ControlInfo control(ADRVLISTDIALOG* dialog, int id)
  {
    const HWND item = GetDlgItem(dialog->m_hWnd, id);
    auto info = item != nullptr ? plat::screen::Control(item) : std::nullopt;
    return info ? *info : plat::screen::ControlInfo{};
  }

  std::vector<Value> takeValues()
  {
    std::vector<Value> values;
    values.swap(m_values);
    return values;
  }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;
  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
  int m_spy = 0;
  std::vector<Value> m_values;
};

}  // namespace drvlisttest
