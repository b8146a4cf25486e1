// The last good configuration in whole selection runs on a copy of the demo drive: the set is kept before
// the confirmation's first write, byte for byte; a second run switches to the other slot; a set that cannot
// be kept is told once and the apply goes on as before; the manifest goes saved, applying, applied; an
// interrupted apply keeps its set, is offered at the next start, put back on Yes, and the mode is written
// again even when it looks current.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <plat/input.h>
#include <plat/screen.h>

#include "select/lastgood.h"
#include "select/lastgood_fixture.h"

namespace {

using lastgoodtest::kMode640x16;
using lastgoodtest::kMode640x256;
using lastgoodtest::kWorkIni;
using selecttest::Notice;

constexpr char kSystem[] = "C:\\WINDOWS\\SYSTEM\\";
constexpr char kInterruptedText[] =
    "The last change of the video mode (to NVR-24 640x480 256 colors (Small fonts)) was interrupted, so Windows "
    "may not start properly. Put the last good configuration back?";

// ---- CRC-32 --------------------------------------------------------------------------------------------

TEST(LastGoodCrcTest, KnownValuesAndRunningValue)
{
  constexpr struct {
    const char* text;
    uint32_t crc;
  } kCases[] = {{"", 0x00000000u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
                {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const size_t length = std::strlen(c.text);
    EXPECT_EQ(Crc32(0, c.text, length), c.crc);
    EXPECT_EQ(lastgoodtest::BitwiseCrc(c.text), c.crc);
    // Continued over two pieces, as a file read in chunks.
    EXPECT_EQ(Crc32(Crc32(0, c.text, length / 2), c.text + length / 2, length - length / 2), c.crc);
  }
}

// ---- Keeping the set -----------------------------------------------------------------------------------

class LastGoodTest : public lastgoodtest::LastGoodRunTest {};

// The set is on disk when the preview question comes, after the confirmation's first write (DisplayIndex):
// its copies are the files as they were before it, byte for byte, and the manifest a reader checks says so.
TEST_F(LastGoodTest, SetIsKeptBeforeTheFirstWriteByteForByte)
{
  addWorkIni();
  writeFile(kWorkIni, "[Display]\r\nmode=vga\r\n");
  const auto before = configuration();

  plat::Playback play;
  play.Script(ChooseAndOk(1, kMode640x16));
  play.Then([&] {
    EXPECT_NE(bytes(applytest::kSystemIni), *before.at(applytest::kSystemIni)) << "DisplayIndex is written";
    const lastgoodtest::ReadSet set = savedSet();
    ASSERT_TRUE(set.whole) << set.problem;
    EXPECT_EQ(set.key("STATE"), "saved");
    EXPECT_EQ(set.key("APPLYING"), "");
    ASSERT_EQ(set.files.size(), 4u);
    for (const auto& file : set.files) EXPECT_EQ(file.saved, before.at(file.path).value_or("")) << file.path;
  });
  play.Script("alt C");
  EXPECT_EQ(run(play), Written()) << selecttest::Describe(m_owner->notices());

  const lastgoodtest::ReadSet set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("SLOT"), "A");
  EXPECT_EQ(set.key("MODE"), kMode640x16);
  EXPECT_EQ(set.key("STATE"), "applied");
  EXPECT_EQ(set.key("APPLYING"), kMode640x256);
  EXPECT_TRUE(std::regex_match(set.key("DATE"), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d)"))) << set.key("DATE");
  // In the order system.ini, win.ini, win.com, then the work section's files; full paths in upper case.
  const std::vector<std::string> paths{applytest::kSystemIni, applytest::kWinIni, applytest::kWinCom, kWorkIni};
  ASSERT_EQ(set.files.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(set.files[i].path, paths[i]);
    EXPECT_EQ(set.files[i].saved, *before.at(paths[i]));
    EXPECT_EQ(set.files[i].size, static_cast<long>(before.at(paths[i])->size()));
  }
  // The apply itself: the mode, its win.com and its work INI key.
  EXPECT_EQ(profile("boot", "display.drv"), "NVX8.DRV");
  EXPECT_EQ(bytes(applytest::kWinCom), bytes(std::string(kSystem) + "WIN.CNF") +
                                           bytes(std::string(kSystem) + "NVXLGO8.LGO") +
                                           bytes(std::string(kSystem) + "NVXLGO8.RLE"));
  EXPECT_NE(bytes(kWorkIni).find("mode=small"), std::string::npos);
}

// A work INI file that does not exist yet is in the set as missing (size -1, CRC 0), with no copy.
TEST_F(LastGoodTest, FileThatDoesNotExistIsKeptAsMissing)
{
  addWorkIni();
  plat::Playback play;
  play.Script(ChooseAndConfirm(1, kMode640x16));
  EXPECT_EQ(run(play), Written());
  const lastgoodtest::ReadSet set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("FILE4"), std::string(kWorkIni) + ",-1,00000000");
  EXPECT_FALSE(fileExists("C:\\NORVO\\LASTGOOD\\A\\F4.SAV"));
  EXPECT_TRUE(fileExists(kWorkIni));
}

// The owner's busy notifications come just around the apply's writes: at the first the set already says
// applying, at the last it says applied. Before the apply (at the preview question) it says saved.
TEST_F(LastGoodTest, StateGoesSavedApplyingApplied)
{
  std::vector<std::string> states;
  const int spy = plat::AddMessageSpy([&](HWND, UINT message, WPARAM wParam, LPARAM, bool posted) {
    if (message == WM_COMMAND && wParam == kBusyId && !posted) states.push_back(savedSet().key("STATE"));
  });
  plat::Playback play;
  play.Script(ChooseAndOk(1, kMode640x16));
  play.Then([&] { states.push_back(savedSet().key("STATE")); });
  play.Script("alt C");
  EXPECT_EQ(run(play), Written());
  plat::RemoveMessageSpy(spy);
  EXPECT_EQ(states, (std::vector<std::string>{"saved", "applying", "applied"}));
}

// Each run writes its set into the slot the manifest does not name and then switches: the set of the
// second run holds the files as the first run left them, and the manifest names one whole set.
TEST_F(LastGoodTest, EachRunSwitchesToTheOtherSlot)
{
  plat::Playback first;
  first.Script(ChooseAndConfirm(1, kMode640x16));
  EXPECT_EQ(run(first), Written());
  const auto afterFirst = configuration();

  plat::Playback second;
  second.Script(ChooseAndConfirm(0, kMode640x256));
  EXPECT_EQ(run(second), Written());
  lastgoodtest::ReadSet set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("SLOT"), "B");
  EXPECT_EQ(set.key("MODE"), kMode640x256);
  EXPECT_EQ(set.key("APPLYING"), kMode640x16);
  for (const auto& file : set.files) EXPECT_EQ(file.saved, afterFirst.at(file.path).value_or("")) << file.path;
  const auto afterSecond = configuration();

  plat::Playback third;
  third.Script(ChooseAndConfirm(1, kMode640x16));
  EXPECT_EQ(run(third), Written());
  set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("SLOT"), "A");
  for (const auto& file : set.files) EXPECT_EQ(file.saved, afterSecond.at(file.path).value_or("")) << file.path;
}

// ---- A set that cannot be kept -------------------------------------------------------------------------

struct NoWayBackCase {
  const char* what;
  uintmax_t room;             // bytes the drive may hold beyond the demo drive; 0: no limit
  const char* readOnlyDir;    // a directory made read-only before the run, or null
  bool olderSet;              // a set of an earlier run is in LASTGOOD
};

constexpr NoWayBackCase kNoWayBackCases[] = {
    {"full drive, no room for the first copy", 800, nullptr, false},
    {"full drive, room for two copies of three", 1500, nullptr, false},
    {"utility directory read-only", 0, "NORVO", false},
    {"LASTGOOD read-only with an older set in it", 0, "NORVO/LASTGOOD", true},
};

class LastGoodNoWayBackTest : public lastgoodtest::LastGoodRunTest,
                              public ::testing::WithParamInterface<NoWayBackCase> {
protected:
  void adjustSettings(plat::SessionSettings& settings) override
  {
    if (!GetParam().room) return;
    uintmax_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(NVX_DEMO_DRIVE))
      if (entry.is_regular_file()) used += entry.file_size();
    settings.drives[0].sizeLimit = used + GetParam().room;
  }
};

// The person is told once that no way back was kept, even when the first choice is rejected in the preview
// and a second one confirmed; the apply then writes the mode as it does with a set.
TEST_P(LastGoodNoWayBackTest, OneNoticeAndTheApplyGoesOn)
{
  const NoWayBackCase& c = GetParam();
  std::string olderManifest;
  if (c.olderSet) {
    makeDirectory("C:\\NORVO\\LASTGOOD\\A");
    writeFile("C:\\NORVO\\LASTGOOD\\A\\F1.SAV", "[boot]\r\n");
    writeFile("C:\\NORVO\\LASTGOOD\\SET.INI",
              "[LastGood]\r\nSlot=A\r\nMode=older\r\nDate=1992-06-01 14:05\r\nState=applied\r\nApplying=x\r\n"
              "Files=1\r\nFile1=C:\\WINDOWS\\SYSTEM.INI,8,46C52D5D\r\n");
    olderManifest = readFile("C:\\NORVO\\LASTGOOD\\SET.INI");
    ASSERT_TRUE(savedSet().whole) << savedSet().problem;
  }
  if (c.readOnlyDir) {
    ASSERT_EQ(chmod((root() / c.readOnlyDir).c_str(), 0555), 0);
  }

  const std::string dialog = std::string("\"Change Video Mode from: ") + kMode640x16 + "\"";
  plat::Playback play;
  play.Script("click " + dialog + " #106 row 1\nclick " + dialog + " OK");
  play.Then([] {
    const auto box = plat::screen::CurrentMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "No copy of the present configuration could be kept in {C:\\NORVO\\LASTGOOD}, so NVXSAFE "
                         "cannot undo this change. The video mode will still be changed.");
    EXPECT_EQ(box->buttons, (std::vector<std::string>{"OK"}));
  });
  // Rejected in the preview, chosen again: no second notice comes before the preview question.
  play.Script("key ENTER\nexpect window \"Preview or Confirm your choice\"\nalt R\nclick " + dialog +
              " OK\nexpect window \"Preview or Confirm your choice\"\nalt C");
  EXPECT_EQ(run(play), Written()) << selecttest::Describe(m_owner->notices());

  EXPECT_EQ(profile("boot", "display.drv"), "NVX8.DRV");
  EXPECT_EQ(profile("boot.description", "display.drv"), kMode640x256);
  EXPECT_EQ(bytes(applytest::kWinCom), bytes(std::string(kSystem) + "WIN.CNF") +
                                           bytes(std::string(kSystem) + "NVXLGO8.LGO") +
                                           bytes(std::string(kSystem) + "NVXLGO8.RLE"));
  // No copy is left taking room, and an older set stays as it was.
  for (const char* slot : {"NORVO/LASTGOOD/A", "NORVO/LASTGOOD/B"}) {
    if (!std::filesystem::exists(root() / slot)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(root() / slot))
      EXPECT_TRUE(c.olderSet && entry.path().filename() == "F1.SAV") << entry.path();
  }
  if (c.olderSet) {
    EXPECT_EQ(readFile("C:\\NORVO\\LASTGOOD\\SET.INI"), olderManifest);
  }
  if (c.readOnlyDir) chmod((root() / c.readOnlyDir).c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Cases, LastGoodNoWayBackTest, ::testing::ValuesIn(kNoWayBackCases),
                         [](const ::testing::TestParamInfo<NoWayBackCase>& param) {
                           std::string name = param.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---- An apply that did not finish ----------------------------------------------------------------------

// An apply whose win.com another program holds: its system.ini, win.ini and work INI writes are made,
// win.com stays, and it reports the in-use code. The set keeps saying applying.
class LastGoodInterruptedTest : public lastgoodtest::LastGoodRunTest {
protected:
  void SetUp() override
  {
    LastGoodRunTest::SetUp();
    addWorkIni();
    // The mode put to confirmation last (800x600) is not the mode in place.
    WritePrivateProfileString("Norvo", "DisplayIndex", "3", applytest::kSystemIni);
    m_good = configuration();
    {
      const applytest::FileHolder holder(root(), applytest::kWinCom, OF_READ | OF_SHARE_DENY_WRITE);
      ASSERT_TRUE(holder.holding());
      plat::Playback play;
      play.Script(ChooseAndConfirm(1, kMode640x16));
      ASSERT_EQ(run(play), (std::vector<Notice>{Sent(kBusyId, 1), Sent(kBusyId, 0), Sent(kResultId, -10),
                                                Posted(kResultId, 13)}));
    }
    ASSERT_EQ(savedSet().key("STATE"), "applying");
    ASSERT_EQ(profile("boot.description", "display.drv"), kMode640x256);
    m_broken = configuration();
    ASSERT_NE(m_broken, m_good);
  }

  // Plays the question at the start: its text is read back, and `key` answers it.
  static void AnswerQuestion(plat::Playback& play, const char* key)
  {
    play.Then([] {
      const auto box = plat::screen::CurrentMessageBox();
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->caption, "Video Select");
      EXPECT_EQ(box->text, kInterruptedText);
      EXPECT_EQ(box->buttons, (std::vector<std::string>{"Yes", "No"}));
    });
    play.Script(std::string("key ") + key);
  }

  std::map<std::string, std::optional<std::string>> m_good;
  std::map<std::string, std::optional<std::string>> m_broken;
};

// No: the set stays as it was, and choosing the mode that system.ini already names writes every file.
TEST_F(LastGoodInterruptedTest, NoKeepsTheSetAndTheSameModeIsWrittenAgain)
{
  const lastgoodtest::ReadSet kept = savedSet();
  ASSERT_TRUE(kept.whole) << kept.problem;
  plat::Playback play;
  AnswerQuestion(play, "N");
  play.Script(ChooseAndConfirm(1, kMode640x256));
  EXPECT_EQ(run(play), Written()) << selecttest::Describe(m_owner->notices());

  const lastgoodtest::ReadSet set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("SLOT"), kept.key("SLOT"));
  EXPECT_EQ(set.key("MODE"), kMode640x16);
  EXPECT_EQ(set.key("STATE"), "applied");
  ASSERT_EQ(set.files.size(), kept.files.size());
  for (size_t i = 0; i < set.files.size(); ++i) EXPECT_EQ(set.files[i].saved, kept.files[i].saved);
  EXPECT_EQ(bytes(applytest::kWinCom), bytes(std::string(kSystem) + "WIN.CNF") +
                                           bytes(std::string(kSystem) + "NVXLGO8.LGO") +
                                           bytes(std::string(kSystem) + "NVXLGO8.RLE"));
}

// Yes: the files are put back byte for byte, the mode list preselects the restored mode (not the mode put
// to confirmation last), and choosing it, although it looks current, writes every file again.
TEST_F(LastGoodInterruptedTest, YesPutsTheSetBackAndTheRestoredModeIsWrittenAgain)
{
  plat::Playback play;
  AnswerQuestion(play, "Y");
  play.Script(std::string("expect selection \"Change Video Mode from: ") + kMode640x16 + "\" #106 0");
  play.Then([&] {
    EXPECT_EQ(configuration(), m_good);
    EXPECT_EQ(savedSet().key("STATE"), "restored");
    EXPECT_FALSE(fileExists("C:\\WINDOWS\\NVXSAFE.$$$"));
  });
  play.Script(ChooseAndConfirm(0, kMode640x16));
  EXPECT_EQ(run(play), Written()) << selecttest::Describe(m_owner->notices());
  // The restored set is no longer protected: the run kept a new one, of the restored files.
  const lastgoodtest::ReadSet set = savedSet();
  ASSERT_TRUE(set.whole) << set.problem;
  EXPECT_EQ(set.key("STATE"), "applied");
  for (const auto& file : set.files) EXPECT_EQ(file.saved, m_good.at(file.path).value_or("")) << file.path;
}

// A saved copy that no longer matches its manifest line: nothing is put back, and the person is told
// which file is damaged. The set still says applying.
TEST_F(LastGoodInterruptedTest, DamagedSetPutsNothingBack)
{
  const lastgoodtest::ReadSet set = savedSet();
  writeFile("C:\\NORVO\\LASTGOOD\\" + set.key("SLOT") + "\\F2.SAV", "[windows]\r\n");
  plat::Playback play;
  AnswerQuestion(play, "Y");
  play.Then([] {
    const auto box = plat::screen::CurrentMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "The last good configuration was not put back: its saved copy of {C:\\WINDOWS\\WIN.INI} "
                         "is damaged or missing.");
  });
  play.Script(std::string("key ENTER\nclick \"Change Video Mode from: ") + kMode640x256 + "\" Cancel");
  EXPECT_EQ(run(play), (std::vector<Notice>{Sent(kResultId, -10), Posted(kResultId, 1040)}));
  EXPECT_EQ(configuration(), m_broken);
  EXPECT_EQ(savedSet().key("STATE"), "applying");
}

}  // namespace
