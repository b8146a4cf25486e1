// Power cuts during an apply: the whole program runs under `win` on a copy of the demo drive, once for every
// file change an apply makes, ended by the platform's kill point just before that change (as if the power
// went). After each cut the configuration files are whole, and the next run starts, finds no temporary file
// of the dead run left, and applies a mode. A cut after the apply's writes began leaves the saved set saying
// so: the next run asks whether to put it back (answered No here), and choosing the same mode again then
// writes every file, although system.ini may already name that mode.
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "select/apply_fixture.h"
#include "select/win_run.h"
#include "support/session_fixture.h"

namespace fs = std::filesystem;

namespace {

using wintest::kKilledStatus;
using wintest::ProfileValue;
using wintest::WinRun;

// As the platform's file layer names them (platform/kernel/file.h).
constexpr char kTemporaryPrefix[] = ".nvxtmp-";
// The entry name under which an apply writes an extra "device=" line before renaming it in the file text.
constexpr char kPlaceholder[] = "D`a)Bw=";

// The manifest of the saved set, relative to the drive.
constexpr char kManifest[] = "NORVO/LASTGOOD/SET.INI";

// The files whose state after a cut is checked, relative to the drive.
constexpr const char* kWatched[] = {"WINDOWS/SYSTEM.INI", "WINDOWS/WIN.INI", "WINDOWS/WIN.COM"};

std::vector<std::string> LinesOf(const std::string& text)
{
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Whether an INI text is one that complete writes leave between `before` and `after`: it ends with a line
// break, every line of it is a line of one of the two (or an extra "device=" line of `after` still under its
// placeholder entry name), and every line the two have in common is there.
bool WholeProfileText(const std::string& text, const std::string& before, const std::string& after)
{
  if (text.empty() || text.back() != '\n') return false;
  const std::vector<std::string> old = LinesOf(before), fresh = LinesOf(after), lines = LinesOf(text);
  const std::multiset<std::string> mine(lines.begin(), lines.end());
  for (const std::string& line : lines) {
    const bool known = std::count(old.begin(), old.end(), line) || std::count(fresh.begin(), fresh.end(), line);
    const bool placeholder = line.starts_with(kPlaceholder) &&
                             std::count(fresh.begin(), fresh.end(), "device=" + line.substr(sizeof kPlaceholder - 1));
    if (!known && !placeholder) return false;
  }
  for (const std::string& line : old)
    if (std::count(fresh.begin(), fresh.end(), line) && !mine.count(line)) return false;
  return true;
}

std::vector<std::string> TemporaryFiles(const fs::path& root)
{
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().starts_with(kTemporaryPrefix))
      found.push_back(entry.path().filename().string());
  return found;
}

struct Mode {
  const char* what;
  int row;        // of the mode list
  int nextRow;    // applied by the run after a cut
};

constexpr Mode kModes[] = {
    {"640x480 16 million colours", 9, 1},
    {"640x480 256 colours", 1, 9},
};

class CrashSweepTest : public ::testing::Test {
protected:
  // A fresh copy of the demo drive with the utility in C:\NORVO.
  static void Install(const fs::path& drive) { wintest::InstallUtility(drive); }

  // True when the saved set on `drive` says that an apply was under way.
  static bool ApplyInterrupted(const fs::path& drive)
  {
    return strcasecmp(ProfileValue(applytest::ReadBytes(drive / kManifest), "LastGood", "State").c_str(),
                      "applying") == 0;
  }

  // Runs the utility on `drive`, choosing `row` in the mode list, confirming it without a preview and
  // declining the restart; `killAt` ends it at that file change. When the saved set says that an apply was
  // interrupted, the question at the start is answered No.
  WinRun Apply(const fs::path& drive, int row, unsigned killAt)
  {
    const std::string description =
        ProfileValue(applytest::ReadBytes(drive / "WINDOWS" / "SYSTEM.INI"), "boot.description", "display.drv");
    const std::string dialog = "Change Video Mode from: " + description;
    const fs::path script = m_work.root() / "play.txt";
    std::ofstream(script) << "expect window \"Video Select\"\n"
                          << (ApplyInterrupted(drive) ? "key N\n" : "")
                          << "click \"" << dialog << "\" #106 row " << row << "\n"
                          << "click \"" << dialog << "\" OK\n"
                          << "expect window \"Preview or Confirm your choice\"\n"
                          << "alt C\n"
                          << "expect window \"Set Video Mode\"\n"
                          << "key N\n";
    return wintest::RunUtility(drive, script, killAt, errors());
  }

  std::map<std::string, std::string> Watched(const fs::path& drive) const
  {
    std::map<std::string, std::string> files;
    for (const char* name : kWatched)
      if (fs::exists(drive / name)) files[name] = applytest::ReadBytes(drive / name);
    return files;
  }

  fs::path errors() const { return m_work.root() / "errors.txt"; }
  std::string errorText() const { return applytest::ReadBytes(errors()); }

  testsupport::TempDrive m_work;   // scripts and win's error output, outside the drive
};

TEST_F(CrashSweepTest, EveryCutLeavesWholeFilesAndTheNextRunApplies)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a hundred whole runs under `win`: run in the default build";
#endif
  const fs::path drive = m_work.root() / "C";
  Install(drive);
  const auto original = Watched(drive);
  // The fully applied files of each mode, from uninterrupted runs.
  std::map<int, std::map<std::string, std::string>> applied;
  for (const Mode& mode : kModes) {
    Install(drive);
    ASSERT_EQ(Apply(drive, mode.row, 0).status, 0) << errorText();
    applied[mode.row] = Watched(drive);
    ASSERT_NE(applied[mode.row], original) << mode.what;
  }

  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    const auto& done = applied[mode.row];
    unsigned cuts = 0;
    unsigned interrupted = 0;
    for (unsigned n = 1;; ++n) {
      SCOPED_TRACE("cut at file change " + std::to_string(n));
      ASSERT_LT(n, 500u) << "the apply never ends";
      Install(drive);
      const WinRun cut = Apply(drive, mode.row, n);
      if (cut.status == 0) break;   // no change left to cut: the apply ran to its end
      ASSERT_EQ(cut.status, kKilledStatus) << errorText();
      ++cuts;

      // Each file is as it was, as it is after the whole apply, or (an INI file) as complete writes leave it.
      const auto now = Watched(drive);
      for (const char* name : kWatched) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(now.count(name)) << "missing";
        const std::string& text = now.at(name);
        const bool endState = text == original.at(name) || text == done.at(name);
        if (std::string_view(name).ends_with(".INI"))
          EXPECT_TRUE(endState || WholeProfileText(text, original.at(name), done.at(name))) << text;
        else
          EXPECT_TRUE(endState) << text.size() << " bytes";
      }
      // What the dead run left under temporary names is its own.
      for (const std::string& temp : TemporaryFiles(drive))
        EXPECT_TRUE(temp.starts_with(kTemporaryPrefix + std::to_string(cut.pid) + "-")) << temp;

      // Choosing the same mode again writes every file, even where system.ini already names the mode.
      const fs::path again = m_work.root() / "again";
      if (ApplyInterrupted(drive)) {
        ++interrupted;
        fs::remove_all(again);
        fs::copy(drive, again, fs::copy_options::recursive);
        ASSERT_EQ(Apply(again, mode.row, 0).status, 0) << errorText();
        EXPECT_EQ(Watched(again), done);
        EXPECT_FALSE(ApplyInterrupted(again));
      }

      // The next run starts on what the cut left, removes those files first, and applies a mode.
      const WinRun next = Apply(drive, mode.nextRow, 0);
      ASSERT_EQ(next.status, 0) << errorText();
      EXPECT_TRUE(TemporaryFiles(drive).empty());
      const auto& expected = applied[mode.nextRow];
      const std::string systemIni = applytest::ReadBytes(drive / "WINDOWS" / "SYSTEM.INI");
      EXPECT_EQ(applytest::ReadBytes(drive / "WINDOWS" / "WIN.COM"), expected.at("WINDOWS/WIN.COM"));
      for (const auto& [section, key] : {std::pair{"boot", "display.drv"}, {"boot.description", "display.drv"},
                                         {"boot", "386grabber"}, {"386enh", "display"}})
        EXPECT_EQ(ProfileValue(systemIni, section, key), ProfileValue(expected.at("WINDOWS/SYSTEM.INI"), section, key))
            << section << " " << key;
    }
    // An apply changes files: at least its win.com, system.ini and win.ini writes were cut, each after the
    // set said that the apply was under way.
    EXPECT_GE(cuts, 3u);
    EXPECT_GE(interrupted, 3u);
  }
}

}  // namespace
