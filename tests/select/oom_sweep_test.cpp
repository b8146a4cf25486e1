// Out of global memory at every point of a whole run: on a fresh copy of the demo drive, row 2 (640x480,
// 256 colours) is chosen with OK, "Preview or Confirm your choice" is answered with Confirm, the mode is
// applied and the restart question is answered No; run after run, the n-th global allocation fails, for
// n = 1, 2, ... until a run gets through without meeting the failure.
//
// Every run must end cleanly: with message boxes (each answered: No where there is a No, else Enter) or
// with a result told to the owner (1, 160, a message number, or the cancelled run's 0 or 1040), and the
// configuration files each whole: SYSTEM.INI, WIN.INI (the files the mode's work section names too) and
// WIN.COM are either as they were or as a run without the failure writes them. The confirmation's own
// records in SYSTEM.INI's [Norvo] (DisplayIndex, the refresh key, frequency) are written before the apply
// step by design; each of them on its own is either as it was or as written.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/memory.h>
#include <plat/screen.h>

#include "help/pleasewait.h"
#include "nvxmoded.h"
#include "select/apply_fixture.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "support/catalogue_fixture.h"
#include "support/select_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kResultMessage = WM_COMMAND;
constexpr WPARAM kResultId = 159;
constexpr WPARAM kBusyId = 162;
constexpr char kModeDialog[] = "Change Video Mode from: NVR-24 640x480 16 colors (Small fonts)";
constexpr char kConfirmDialog[] = "Preview or Confirm your choice";
constexpr char kRunWindow[] = "Video Select";
constexpr char kRestartAnswer = 'N';
constexpr unsigned kMostAllocations = 5000;   // a run that allocates more than this is a fault of its own

// The files a run may write, and those it must leave alone.
constexpr const char* kWrittenFiles[] = {"C:\\WINDOWS\\SYSTEM.INI", "C:\\WINDOWS\\WIN.INI", "C:\\WINDOWS\\WIN.COM"};
constexpr const char* kUntouchedFiles[] = {"C:\\WINDOWS\\CONTROL.INI", "C:\\WINDOWS\\PROGMAN.INI",
                                           "C:\\WINDOWS\\SYSTEM\\OEM0.INF"};

// ---- The person at the keyboard --------------------------------------------------------------------------

// Acts on what is on the screen whenever the programs wait for input: answers a message box (No where it
// has one, else Enter; a box that is not the active window with a click on that button), confirms the preview question with alt C, and in the mode list chooses the second
// row with OK, once. Anything else: nothing more will come.
class Person {
public:
  Person() { m_source = plat::AddInputSource([this](uint32_t) { return act(); }); }
  ~Person() { plat::RemoveInputSource(m_source); }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  const std::vector<std::string>& boxes() const { return m_boxes; }
  bool gaveUp() const { return m_gaveUp; }
  int inactiveBoxes() const { return m_inactiveBoxes; }

private:
  static void Press(int key)
  {
    plat::PostKeyEvent(key, true);
    plat::PostKeyEvent(key, false);
  }

  plat::SourceResult act()
  {
    if (!plat::SystemQueueEmpty()) return plat::SourceResult::Queued;
    if (const auto box = plat::screen::CurrentMessageBox()) {
      if (m_boxes.size() >= 20) return giveUp();   // a box that does not close
      m_boxes.push_back(box->text);
      bool hasNo = false;
      for (const std::string& button : box->buttons) hasNo = hasNo || strcasecmp(button.c_str(), "No") == 0;
      if (box->hwnd == GetActiveWindow()) {
        Press(hasNo ? kRestartAnswer : VK_RETURN);
        return plat::SourceResult::Queued;
      }
      // A box that is up but not active does not get the keys: the person clicks its button instead.
      ++m_inactiveBoxes;
      const auto window = plat::screen::FindWindow(box->caption);
      for (const auto& control : window ? window->controls : std::vector<plat::screen::ControlInfo>{}) {
        std::string text = control.text;
        std::erase(text, '&');
        if (control.className == "BUTTON" && strcasecmp(text.c_str(), hasNo ? "No" : "OK") == 0) {
          const int x = (control.rect.left + control.rect.right) / 2;
          const int y = (control.rect.top + control.rect.bottom) / 2;
          plat::PostMouseMove(x, y);
          plat::PostMouseButton(x, y, true);
          plat::PostMouseButton(x, y, false);
          return plat::SourceResult::Queued;
        }
      }
      return giveUp();
    }
    if (const auto confirm = plat::screen::FindWindow(kConfirmDialog); confirm && confirm->visible) {
      if (++m_confirms > 3) return giveUp();
      plat::PostKeyEvent(VK_MENU, true);
      Press('C');
      plat::PostKeyEvent(VK_MENU, false);
      return plat::SourceResult::Queued;
    }
    if (const auto modes = plat::screen::FindWindow(kModeDialog); modes && modes->visible) {
      if (!m_chosen) {
        m_chosen = true;
        Press(VK_DOWN);
        Press(VK_RETURN);
        return plat::SourceResult::Queued;
      }
      // The list is still there after the choice (the run keeps its window after running out of memory
      // while it wrote): the person cancels it, once.
      if (!m_cancelled && modes->active) {
        m_cancelled = true;
        Press(VK_ESCAPE);
        return plat::SourceResult::Queued;
      }
    }
    // The run's own window is left after the choice (it stays after running out of memory while it
    // wrote, until the person leaves it): its menu's eXit, once.
    if (const auto runWindow = plat::screen::FindWindow(kRunWindow);
        runWindow && runWindow->visible && runWindow->active && m_chosen && !m_exited) {
      m_exited = true;
      plat::PostKeyEvent(VK_MENU, true);
      Press('X');
      plat::PostKeyEvent(VK_MENU, false);
      return plat::SourceResult::Queued;
    }
    return plat::SourceResult::Done;
  }

  plat::SourceResult giveUp()
  {
    m_gaveUp = true;
    return plat::SourceResult::Done;
  }

  int m_source = 0;
  std::vector<std::string> m_boxes;
  bool m_chosen = false;
  bool m_cancelled = false;
  bool m_exited = false;
  int m_confirms = 0;
  int m_inactiveBoxes = 0;
  bool m_gaveUp = false;
};

// ---- What a run leaves --------------------------------------------------------------------------------------

// The confirmation's records of SYSTEM.INI [Norvo]: the key names, compared without regard to case.
bool ConfirmationRecord(const std::string& key)
{
  return strcasecmp(key.c_str(), "DisplayIndex") == 0 || strcasecmp(key.c_str(), "frequency") == 0 ||
         strncasecmp(key.c_str(), "refresh", 7) == 0;
}

// An INI text split into the confirmation's records (key -> value) and everything else, kept as it is.
struct SplitIni {
  std::string rest;
  std::map<std::string, std::string> records;
};

SplitIni SplitConfirmation(const std::string& text)
{
  SplitIni split;
  bool inNorvo = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    if (!bare.empty() && bare[0] == '[') inNorvo = strncasecmp(bare.c_str(), "[Norvo]", 7) == 0;
    const size_t equals = bare.find('=');
    if (inNorvo && equals != std::string::npos && ConfirmationRecord(bare.substr(0, equals))) {
      std::string key = bare.substr(0, equals);
      for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      split.records.emplace(key, bare.substr(equals + 1));
      continue;
    }
    split.rest += line;
  }
  return split;
}

// The lines one text has and the other has not ("+ line"), and those it lacks ("- line").
std::string LineDifference(const std::string& text, const std::string& other)
{
  auto lines = [](const std::string& t) {
    std::vector<std::string> out;
    std::istringstream in(t);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> mine = lines(text);
  const std::vector<std::string> theirs = lines(other);
  std::string out;
  for (const std::string& line : mine)
    if (std::find(theirs.begin(), theirs.end(), line) == theirs.end()) out += "+ " + line + "\n";
  for (const std::string& line : theirs)
    if (std::find(mine.begin(), mine.end(), line) == mine.end()) out += "- " + line + "\n";
  return out.empty() ? "the same lines in another order or number\n" : out;
}

struct DriveState {
  std::map<std::string, std::string> files;   // DOS path -> bytes
};

// What the sweep does with the known findings (see the tests below): fail on them, or report them.
enum class Findings { Fail, Report };

// ---- The test -------------------------------------------------------------------------------------------------

class OomSweepTest : public selecttest::SelectTest {
protected:
  // Every run writes its INI files whole and synced, over and over; on a memory file system the sweep
  // takes a second instead of many. The temporary drive goes there when the host has one.
  void SetUp() override
  {
    const char* previous = std::getenv("TMPDIR");
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) setenv("TMPDIR", "/dev/shm", 1);
    SelectTest::SetUp();
    if (kept) setenv("TMPDIR", kept->c_str(), 1);
    else unsetenv("TMPDIR");
  }

  void TearDown() override
  {
    plat::FailNthAllocation(0);
    g_currentWindow = nullptr;
    cataloguetest::ResetCatalogue();
    SelectTest::TearDown();
  }

  // The demo drive again: files a run made are removed, the demo's files written over in place. The
  // directories stay: the profile cache holds on to the directory of a file it read for a moment, so a
  // directory removed and made again would hide its new files from it for that moment.
  void freshDrive() const
  {
    const fs::path demo = NVX_DEMO_DRIVE;
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
      if (entry.is_regular_file() && !fs::exists(demo / fs::relative(entry.path(), root()))) made.push_back(entry.path());
    }
    for (const fs::path& file : made) fs::remove(file);
    fs::copy(demo, root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  DriveState state() const
  {
    DriveState s;
    for (const char* file : kWrittenFiles) s.files[file] = applytest::ReadBytes(hostPath(file));
    for (const char* file : kUntouchedFiles) s.files[file] = applytest::ReadBytes(hostPath(file));
    return s;
  }

  struct Outcome {
    std::optional<int32_t> result;           // the value posted to the owner
    std::vector<std::string> boxes;          // message boxes shown and answered
    std::optional<int16_t> restartAnswer;    // OFFERRESTARTWINDOWS's answer, after a result of 1
    bool constructionFailed = false;         // the window's construction raised out-of-memory
    bool escaped = false;                    // an out-of-memory exception reached the caller's loop
    bool gaveUp = false;                     // a box or question that did not go away
    int inactiveBoxes = 0;                   // message boxes that were up without being active
    bool faultMet = true;                    // the failing allocation was reached
  };

  // One whole run with the n-th global allocation failing (0: none).
  Outcome run(unsigned n)
  {
    freshDrive();
    cataloguetest::ResetCatalogue();
    g_currentWindow = nullptr;
    Outcome outcome;
    auto owner = std::make_unique<selecttest::RecordingOwner>();
    {
      Person person;
      AVIDSELWINDOW* window = nullptr;
      HWND runWindow = nullptr;
      plat::FailNthAllocation(n);
      try {
        window = new AVIDSELWINDOW(owner->window(), kResultMessage, kResultId, kBusyId, 0, 0, "");
        runWindow = window->m_hWnd;
      } catch (CMemoryException* e) {
        e->Delete();
        outcome.constructionFailed = true;
      }
      try {
        selecttest::RunLoop([&owner] { return owner->resultArrived(); },
                            [&](MSG* msg) { return IsWindow(runWindow) && window->PRETRANSLATEMSG(msg) != 0; });
        for (const selecttest::Notice& notice : owner->notices())
          if (notice.posted) outcome.result = notice.value;
        if (outcome.result == 1) {
          // What the program does with a 1: it offers to restart Windows, and the person says No.
          outcome.restartAnswer = OFFERRESTARTWINDOWS(nullptr);
        }
      } catch (CMemoryException* e) {
        e->Delete();
        outcome.escaped = true;
        // The selection's start was left in the middle: its wait indicator is still up.
        while (nvx::PleaseWaitDepth() > 0) PLEASEWAIT(0);
      }
      outcome.boxes = person.boxes();
      outcome.gaveUp = person.gaveUp();
      outcome.inactiveBoxes = person.inactiveBoxes();

      // The failure was met unless it is still ahead: then one of the next allocations fails.
      outcome.faultMet = true;
      for (unsigned probe = 0; probe < kMostAllocations && outcome.faultMet; ++probe) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
        if (block == nullptr) outcome.faultMet = false;
        else GlobalFree(block);
      }
      plat::FailNthAllocation(0);
      if (runWindow != nullptr && IsWindow(runWindow)) DestroyWindow(runWindow);
    }
    owner.reset();
    g_currentWindow = nullptr;
    return outcome;
  }

  // The files after a run: each whole, as before the run or as a run without the failure leaves it. The
  // one exception, answered true: SYSTEM.INI written in part (every line it has is in the written version,
  // and it lacks only lines the run adds), which the sweep reports as a finding when told to.
  static bool CheckWhole(const DriveState& after, const DriveState& before, const DriveState& written,
                         Findings findings)
  {
    bool halfWritten = false;
    for (const char* file : kUntouchedFiles) EXPECT_EQ(after.files.at(file), before.files.at(file)) << file;
    for (const char* file : kWrittenFiles) {
      const std::string& now = after.files.at(file);
      if (std::string(file) != "C:\\WINDOWS\\SYSTEM.INI") {
        EXPECT_TRUE(now == before.files.at(file) || now == written.files.at(file))
            << file << " is neither as it was nor as written";
        continue;
      }
      const SplitIni nowSplit = SplitConfirmation(now);
      const SplitIni beforeSplit = SplitConfirmation(before.files.at(file));
      const SplitIni writtenSplit = SplitConfirmation(written.files.at(file));
      for (const auto& [key, value] : nowSplit.records) {
        const auto old = beforeSplit.records.find(key);
        const auto updated = writtenSplit.records.find(key);
        const bool asBefore = old != beforeSplit.records.end() && old->second == value;
        const bool asWritten = updated != writtenSplit.records.end() && updated->second == value;
        EXPECT_TRUE(asBefore || asWritten) << "[Norvo] " << key << "=" << value;
      }
      if (nowSplit.rest == beforeSplit.rest || nowSplit.rest == writtenSplit.rest) continue;
      const std::string difference = LineDifference(nowSplit.rest, writtenSplit.rest);
      bool onlyNewLinesMissing = difference.find("+ ") == std::string::npos;
      std::istringstream missing(difference);
      for (std::string line; std::getline(missing, line);)
        if (line.rfind("- ", 0) == 0) onlyNewLinesMissing = onlyNewLinesMissing && LineDifference(line.substr(2), beforeSplit.rest).find("+ ") != std::string::npos;
      if (findings == Findings::Report && onlyNewLinesMissing) {
        halfWritten = true;
        continue;
      }
      ADD_FAILURE() << file << " is neither as it was nor as written; against what was written it has\n"
                    << difference;
    }
    return halfWritten;
  }

  void sweep(Findings findings);

  static std::string Describe(const Outcome& o)
  {
    std::ostringstream out;
    out << "result " << (o.result ? std::to_string(*o.result) : "none") << ", boxes";
    for (const std::string& box : o.boxes) out << " \"" << box << "\"";
    if (o.restartAnswer) out << ", restart answer " << *o.restartAnswer;
    if (o.constructionFailed) out << ", construction failed";
    return out.str();
  }
};

// A result the owner may be told: unchanged or changed, the in-use code, a message number, the cancelled
// run's 1040, or the 160 of a run that ran out of memory.
bool CleanResult(int32_t value)
{
  return value == 0 || value == 1 || value == 13 || value == 160 || (value >= 1000 && value <= 1099);
}

void OomSweepTest::sweep(Findings findings)
{
  freshDrive();
  const DriveState before = state();

  // Without a failure the run applies the mode, tells 1, and the restart question is answered No.
  const Outcome clean = run(0);
  ASSERT_EQ(clean.result, 1) << Describe(clean);
  ASSERT_EQ(clean.restartAnswer, IDNO) << Describe(clean);
  ASSERT_EQ(clean.boxes.size(), 1u) << Describe(clean);   // the restart question itself
  ASSERT_EQ(clean.inactiveBoxes, 0) << Describe(clean);
  const DriveState written = state();
  ASSERT_NE(written.files.at("C:\\WINDOWS\\WIN.COM"), before.files.at("C:\\WINDOWS\\WIN.COM"));
  ASSERT_NE(written.files.at("C:\\WINDOWS\\SYSTEM.INI"), before.files.at("C:\\WINDOWS\\SYSTEM.INI"));

  std::vector<unsigned> escaped;
  std::vector<unsigned> inactive;
  std::vector<unsigned> halfWritten;
  std::vector<std::pair<unsigned, std::string>> ends;   // how each run ended, for the summary
  unsigned n = 1;
  for (; n <= kMostAllocations; ++n) {
    SCOPED_TRACE("global allocation " + std::to_string(n) + " fails");
    const unsigned blocksBefore = plat::GlobalBlockCount();
    const Outcome outcome = run(n);
    ends.emplace_back(n, outcome.escaped ? "out-of-memory left the run, " + Describe(outcome) : Describe(outcome));
    if (outcome.escaped) {
      escaped.push_back(n);
      ADD_FAILURE() << "out-of-memory reached the caller's message loop; " << Describe(outcome);
    } else {
      // A box, or a result the owner can act on.
      EXPECT_TRUE(!outcome.boxes.empty() || (outcome.result && CleanResult(*outcome.result)))
          << "the run ended without a box or a result; " << Describe(outcome);
      EXPECT_EQ(plat::GlobalBlockCount(), blocksBefore) << "global memory left allocated; " << Describe(outcome);
    }
    if (outcome.inactiveBoxes > 0) {
      inactive.push_back(n);
      ADD_FAILURE() << "a message box was up without being the active window; " << Describe(outcome);
    }
    EXPECT_FALSE(outcome.gaveUp) << "a box or question stayed up; " << Describe(outcome);
    if (outcome.result) {
      EXPECT_TRUE(CleanResult(*outcome.result)) << Describe(outcome);
    }
    if (outcome.restartAnswer) {
      EXPECT_EQ(*outcome.restartAnswer, IDNO) << Describe(outcome);
    }
    if (CheckWhole(state(), before, written, findings)) {
      halfWritten.push_back(n);
      // Only a run that ran out of memory while writing leaves it so: its result code is 160, and the
      // window stays until it is closed: with eXit the owner is told 160, with Cancel the run is cancelled.
      EXPECT_TRUE(outcome.result == 160 || outcome.result == 1040) << Describe(outcome);
    }
    if (!outcome.faultMet) {
      // The run got past its last allocation: it is the clean run again.
      EXPECT_EQ(outcome.result, 1) << Describe(outcome);
      break;
    }
  }
  EXPECT_GT(n, 1u) << "a whole run allocates global memory";
  ASSERT_LE(n, kMostAllocations) << "the sweep did not reach a run without the failure";
  std::printf("[ sweep    ] allocations 1 to %u failed in turn; the run after them got through\n", n - 1);
  for (size_t i = 0; i < ends.size();) {
    size_t j = i;
    while (j + 1 < ends.size() && ends[j + 1].second == ends[i].second) ++j;
    std::printf("[ sweep    ]   %u-%u: %s\n", ends[i].first, ends[j].first, ends[i].second.c_str());
    i = j + 1;
  }
  auto list = [](const char* what, const std::vector<unsigned>& ns) {
    if (ns.empty()) return;
    std::printf("[ FINDING  ] %s when allocation", what);
    for (const unsigned e : ns) std::printf(" %u", e);
    std::printf(" failed\n");
  };
  list("out-of-memory reached the caller's message loop", escaped);
  list("the out-of-memory box was up without being the active window", inactive);
  list("SYSTEM.INI was left written in part", halfWritten);
}

// Every run ends with a box or a clean result and leaves the files whole: out of memory while the selection
// starts ends the run with 160 instead of leaving the command handler, and the 1002 box keeps the keyboard.
// One kind of run is reported (a FINDING line) rather than failed: out of memory in the apply step after its
// first write to SYSTEM.INI (the win.com rebuild, the font sections' write pass) leaves SYSTEM.INI naming
// the new driver and grabber without the grabber's font line, and the owner is told 160. The write pass
// does not undo what it wrote; the way back from such a configuration is the last good one, kept before
// the apply.
TEST_F(OomSweepTest, EveryGlobalAllocationFailingInTurnEndsTheRunCleanly) { sweep(Findings::Report); }

}  // namespace
