// NVXSAFE on the emulated PC: the listing, the restore and every way it can refuse or stop, on a drive with
// a saved set written as the video mode utility writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/emu_machine.h"
#include "host/nvxsafe_run.h"
#include "nvxsafe.h"
#include "saved_set.h"
#include "support/temp_drive.h"

namespace nvx::dos {
namespace {

namespace fs = std::filesystem;
using Kind = MachineEvent::Kind;
using testing_support::HostFile;
using testing_support::ReadHostFile;
using testing_support::SavedEntry;
using testing_support::SavedSet;

constexpr const char* kSystem = "C:\\WINDOWS\\SYSTEM.INI";
constexpr const char* kWin = "C:\\WINDOWS\\WIN.INI";
constexpr const char* kWinCom = "C:\\WINDOWS\\WIN.COM";
constexpr const char* kWork = "C:\\WINDOWS\\NVXWORK.INI";
constexpr const char* kNew = "C:\\WINDOWS\\NVXNEW.INI";   // did not exist when the set was saved

// A win.com bigger than one copy chunk, with every byte value in it.
std::string BigWinCom() {
  std::string bytes;
  // The i/256 term shifts the pattern after each 256 bytes, so later chunks differ from earlier
  // ones. For example, i = 0 gives 0, i = 1 gives 7 and i = 256 gives 1.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// The files the set holds, as they were saved.
std::map<std::string, std::string> Saved() {
  // Four files, in the same order SetUp pushes them into the set.
  return {{kSystem, "[boot]\r\ndisplay.drv=NVX4.DRV\r\n"},
          {kWin, "[desktop]\r\nIconTitleSize=8\r\n"},
          {kWinCom, BigWinCom()},
          {kWork, "[nvx]\r\nsmallfonts=1\r\n"}};
}

// The same files after a change to another mode: all but win.ini differ; NVXNEW.INI is new.
std::map<std::string, std::string> Changed() {
  // WIN.INI matches Saved(), so the listing shows it "as saved". WIN.COM is cut to 4000 bytes plus
  // a 7-byte marker.
  return {{kSystem, "[boot]\r\ndisplay.drv=NVX8.DRV\r\n"},
          {kWin, "[desktop]\r\nIconTitleSize=8\r\n"},
          {kWinCom, BigWinCom().substr(0, 4000) + "NVXLGO8"},
          {kWork, "[nvx]\r\nlargefonts=1\r\n"},
          {kNew, "[nvx]\r\nadded=1\r\n"}};
}

class NvxsafeProgram : public ::testing::Test {
 protected:
  // The drive gets the changed files, but the set is not written yet. Each test adjusts m_set
  // first and then calls writeSet().
  void SetUp() override {
    for (const auto& [path, bytes] : Changed()) put(path, bytes);
    std::map<std::string, std::string> saved = Saved();
    // This order fixes each file's index and its copy number: index 0 is F1.SAV, and index 2 is
    // WIN.COM.
    for (const char* path : {kSystem, kWin, kWinCom, kWork}) m_set.files.push_back({path, saved[path]});
    m_set.files.push_back({kNew, std::nullopt});
  }

  // Created on first use. A test resets m_machine to get a fresh console and event list. Settings
  // such as setFreeBytes belong to the machine and are lost with it.
  EmuMachine& machine() {
    if (!m_machine) m_machine = std::make_unique<EmuMachine>(m_drive.root());
    return *m_machine;
  }

  // The returned code must match the exit code the machine recorded.
  uint8_t run(std::string_view tail) {
    uint8_t code = runNvxsafe(machine(), tail);
    EXPECT_EQ(machine().exitCode(), code);
    return code;
  }

  void writeSet() { testing_support::WriteSavedSet(m_drive.root(), m_set); }

  void put(std::string_view dosPath, std::string_view bytes) {
    testing_support::WriteHostFile(HostFile(m_drive.root(), dosPath), bytes);
  }
  std::optional<std::string> get(std::string_view dosPath) const {
    return ReadHostFile(HostFile(m_drive.root(), dosPath));
  }
  // An empty string stands for a missing SET.INI.
  std::string manifest() const { return get("C:\\NORVO\\LASTGOOD\\SET.INI").value_or(""); }

  // Every file on the drive with its bytes, to see that a refused run changed nothing.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_drive.root())) {
      if (entry.is_regular_file()) {
        // Keys are paths relative to the drive root, so two snapshots of the same drive compare
        // equal.
        files[fs::relative(entry.path(), m_drive.root()).string()] = *ReadHostFile(entry.path());
      }
    }
    return files;
  }

  // Checks each saved file against its bytes, that NVXNEW.INI is removed, and that no work file is
  // left.
  void expectRestored() {
    for (const auto& [path, bytes] : Saved()) {
      SCOPED_TRACE(path);
      EXPECT_EQ(get(path), bytes);
    }
    EXPECT_FALSE(get(kNew).has_value());
    EXPECT_FALSE(get("C:\\WINDOWS\\NVXSAFE.$$$").has_value());
  }

  testsupport::TempDrive m_drive{testsupport::DriveLayout::Empty};
  SavedSet m_set;
  std::unique_ptr<EmuMachine> m_machine;
};

// Every line ends with CR LF.
void ExpectDosLines(const std::string& text) {
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // This guard keeps text[at - 1] inside the string when an LF comes first.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(text[at - 1], '\r') << text;
  }
  // An empty text fails here, since it does not end with CR LF.
  EXPECT_TRUE(text.ends_with("\r\n")) << text;
}

TEST(Crc32, IsTheCommonReflectedCrc) {
  constexpr std::string_view kCheck = "123456789";
  // The caller supplies the 0xFFFFFFFF start and the final inversion. "123456789" must give
  // 0xCBF43926, the standard CRC-32 check value.
  EXPECT_EQ(~CRC32UPDATE(0xFFFFFFFFu, kCheck.data(), static_cast<uint16_t>(kCheck.size())), 0xCBF43926u);
  EXPECT_EQ(testing_support::Crc32(kCheck), 0xCBF43926u);
  std::string big = BigWinCom();
  // Continued over pieces as the program reads them.
  uint32_t crc = CRC32UPDATE(0xFFFFFFFFu, big.data(), 2048);
  // Feeding the first 2048 bytes and then the rest gives the same CRC as the whole buffer in one
  // pass.
  crc = CRC32UPDATE(crc, big.data() + 2048, static_cast<uint16_t>(big.size() - 2048));
  EXPECT_EQ(~crc, testing_support::Crc32(big));
}

TEST_F(NvxsafeProgram, ListingShowsTheSetAndWhichFilesStillMatch) {
  writeSet();
  // The default set's state is "applied", which produces the "Since then" line. Files are listed
  // in the set's order.
  EXPECT_EQ(run(""), SAFE_DONE);
  EXPECT_EQ(machine().console(),
            "The last good configuration, saved in C:\\NORVO\\LASTGOOD\r\n"
            "  Mode:  640x480 16 colors (Small fonts)\r\n"
            "  Saved: 1992-06-01 14:05\r\n"
            "Since then the display was changed to 1024x768 256 colors (Large fonts).\r\n"
            "\r\n"
            "  C:\\WINDOWS\\SYSTEM.INI  changed since it was saved\r\n"
            "  C:\\WINDOWS\\WIN.INI  as saved\r\n"
            "  C:\\WINDOWS\\WIN.COM  changed since it was saved\r\n"
            "  C:\\WINDOWS\\NVXWORK.INI  changed since it was saved\r\n"
            "  C:\\WINDOWS\\NVXNEW.INI  did not exist when saved: a restore removes it\r\n"
            "\r\n"
            "To put these files back, type C:\\NORVO\\NVXSAFE /R\r\n");
  // Listing writes nothing.
  for (const MachineEvent& e : machine().events()) {
    // Listing may only read files: no event may create, delete or rename one.
    EXPECT_NE(e.kind, Kind::Create);
    EXPECT_NE(e.kind, Kind::Delete);
    EXPECT_NE(e.kind, Kind::Rename);
  }
}

TEST_F(NvxsafeProgram, ListingSaysWhatTheStateMeans) {
  // "APPLYING" is recognised in capitals, and with no mode given the mode name is left out of the
  // line. "saved" adds no line at all.
  constexpr struct {
    const char* state;
    const char* applying;
    const char* line;   // the line after the date; empty: none
  } kCases[] = {
      {"applying", "1024x768 256 colors (Large fonts)",
       "The last change, to 1024x768 256 colors (Large fonts), was interrupted: the files in place may be mixed."},
      {"APPLYING", "", "The last change was interrupted: the files in place may be mixed."},
      {"applied", "800x600 16 colors (Small fonts)",
       "Since then the display was changed to 800x600 16 colors (Small fonts)."},
      {"restored", "", "These files were put back by the last restore."},
      {"saved", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.state);
    m_set.state = c.state;
    m_set.applying = c.applying;
    writeSet();
    // A fresh machine each time, so the console holds only this run.
    m_machine.reset();
    EXPECT_EQ(run(""), SAFE_DONE);
    const std::string& out = machine().console();
    ExpectDosLines(out);
    // 7 is the length of "14:05\r\n"; the line read is the one after the date.
    std::string afterDate = out.substr(out.find("14:05\r\n") + 7);
    EXPECT_EQ(afterDate.substr(0, afterDate.find("\r\n")), c.line);
  }
}

TEST_F(NvxsafeProgram, ListingOfFilesAsSavedAndMissing) {
  // Saved bytes go back on the drive, NVXNEW.INI and NVXWORK.INI are removed, so three other
  // listing outcomes appear.
  for (const auto& [path, bytes] : Saved()) put(path, bytes);
  fs::remove(HostFile(m_drive.root(), kNew));
  fs::remove(HostFile(m_drive.root(), kWork));
  writeSet();
  EXPECT_EQ(run(""), SAFE_DONE);
  const std::string& out = machine().console();
  EXPECT_NE(out.find("  C:\\WINDOWS\\SYSTEM.INI  as saved\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  C:\\WINDOWS\\NVXWORK.INI  missing\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  C:\\WINDOWS\\NVXNEW.INI  absent, as when saved\r\n"), std::string::npos) << out;
}

TEST_F(NvxsafeProgram, RestorePutsEveryFileBackByteForByte) {
  writeSet();
  EXPECT_EQ(run("/R"), SAFE_DONE);
  expectRestored();
  EXPECT_EQ(machine().console(),
            "Restored C:\\WINDOWS\\SYSTEM.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.INI\r\n"
            "Restored C:\\WINDOWS\\WIN.COM\r\n"
            "Restored C:\\WINDOWS\\NVXWORK.INI\r\n"
            "Removed  C:\\WINDOWS\\NVXNEW.INI\r\n"
            "The last good configuration (640x480 16 colors (Small fonts)) is back in place. Type WIN to start "
            "Windows.\r\n");
  // The manifest now says the set was put back; its other lines are as they were.
  SavedSet after = m_set;
  after.state = "restored";
  EXPECT_EQ(manifest(), testing_support::Manifest(after));
  // SET.NEW, the manifest's work name, must not be left behind.
  EXPECT_FALSE(get("C:\\NORVO\\LASTGOOD\\SET.NEW").has_value());
  // The saved copies stay: the set can be put back again.
  EXPECT_EQ(ReadHostFile(testing_support::SavedCopy(m_drive.root(), m_set, 2)), BigWinCom());
}

// Each file goes through its work name: written whole, then the old file removed, then the rename; a power
// cut at any point leaves the old or the restored file.
TEST_F(NvxsafeProgram, EachFileIsWrittenUnderTheWorkNameThenRenamed) {
  writeSet();
  // The option is accepted in lower case.
  EXPECT_EQ(run("/r"), SAFE_DONE);
  std::vector<std::string> steps;
  for (const MachineEvent& e : machine().events()) {
    if (e.kind == Kind::Create) steps.push_back("create " + e.path);
    if (e.kind == Kind::Delete) steps.push_back("delete " + e.path);
    if (e.kind == Kind::Rename) steps.push_back("rename " + e.path + " " + e.data);
  }
  std::vector<std::string> expected;
  // Each file in set order gets the same three steps.
  for (const char* path : {kSystem, kWin, kWinCom, kWork}) {
    expected.push_back("create C:\\WINDOWS\\NVXSAFE.$$$");
    expected.push_back(std::string("delete ") + path);
    expected.push_back(std::string("rename C:\\WINDOWS\\NVXSAFE.$$$ ") + path);
  }
  // Then NVXNEW.INI is removed, the work name is removed once more, and the manifest is replaced
  // by the same create, delete and rename steps.
  expected.push_back(std::string("delete ") + kNew);
  expected.push_back("delete C:\\WINDOWS\\NVXSAFE.$$$");
  expected.push_back("create C:\\NORVO\\LASTGOOD\\SET.NEW");
  expected.push_back("delete C:\\NORVO\\LASTGOOD\\SET.INI");
  expected.push_back("rename C:\\NORVO\\LASTGOOD\\SET.NEW C:\\NORVO\\LASTGOOD\\SET.INI");
  EXPECT_EQ(steps, expected);
}

TEST_F(NvxsafeProgram, DamagedSetRestoresNothingAndNamesTheFile) {
  constexpr struct {
    const char* what;
    size_t file;          // index of the damaged copy
    const char* bytes;    // its new contents; nullptr: the copy is missing
  } kCases[] = {
      {"one byte changed", 0, "[boot]\r\ndisplay.drv=NVX5.DRV\r\n"},
      {"cut short", 2, "MZ"},
      {"longer", 1, "[desktop]\r\nIconTitleSize=8\r\n\r\n"},
      {"missing", 3, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    writeSet();
    // Written after writeSet() so the damage survives; the next case's writeSet() repairs it.
    fs::path copy = testing_support::SavedCopy(m_drive.root(), m_set, c.file);
    if (c.bytes == nullptr) {
      fs::remove(copy);
    } else {
      testing_support::WriteHostFile(copy, c.bytes);
    }
    std::map<std::string, std::string> before = snapshot();
    m_machine.reset();
    EXPECT_EQ(run("/R"), SAFE_DAMAGED);
    // Nothing on the drive may change, down to the manifest.
    EXPECT_EQ(snapshot(), before);
    // Copies are numbered from 1 in slot A: index 0 is A\F1.SAV.
    std::string name = "A\\F" + std::to_string(c.file + 1) + ".SAV";
    EXPECT_EQ(machine().console(), "The saved copy of " + m_set.files[c.file].dosPath +
                                       " (C:\\NORVO\\LASTGOOD\\" + name + ") is damaged.\r\nNothing was restored.\r\n");
    // The listing says so too.
    m_machine.reset();
    // The listing also returns SAFE_DAMAGED, not SAFE_DONE.
    EXPECT_EQ(run(""), SAFE_DAMAGED);
    EXPECT_NE(machine().console().find(m_set.files[c.file].dosPath + "  the saved copy is DAMAGED\r\n"),
              std::string::npos);
  }
}

TEST_F(NvxsafeProgram, DamagedManifestRestoresNothing) {
  const std::string good = testing_support::Manifest(m_set);
  // Each case edits a fresh copy of the good manifest at the first occurrence of from.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } kCases[] = {
      {"no slot", replaced("Slot=A\r\n", "")},
      {"slot C", replaced("Slot=A", "Slot=C")},
      {"a file line missing", replaced("File2=", "Filex=")},
      {"more files than lines", replaced("Files=5", "Files=6")},
      {"no Files line", replaced("Files=5", "Count=5")},
      {"CRC of 7 digits", replaced(",-1,00000000", ",-1,0000000")},
      {"CRC not hexadecimal", replaced(",-1,00000000", ",-1,0000000G")},
      {"size not a number", replaced(",-1,", ",x,")},
      {"size below -1", replaced(",-1,", ",-2,")},
      {"relative path", replaced("File1=C:\\WINDOWS\\", "File1=WINDOWS\\")},
      {"path climbing out", replaced("File1=C:\\WINDOWS\\", "File1=C:\\WINDOWS\\..\\")},
      {"file number 17", replaced("File5=", "File17=")},
      {"keys outside [LastGood]", replaced("[LastGood]", "[Other]")},
      {"too long", good + std::string(7000, ';')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    writeSet();
    testing_support::WriteHostFile(m_drive.root() / "NORVO/LASTGOOD/SET.INI", c.text);
    std::map<std::string, std::string> before = snapshot();
    m_machine.reset();
    EXPECT_EQ(run("/R"), SAFE_DAMAGED);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(machine().console(),
              "The list of the saved set, C:\\NORVO\\LASTGOOD\\SET.INI, is damaged.\r\nNothing was restored.\r\n");
  }
}

// Keys in any case, blanks around "=", LF-only line ends and unknown keys are all read.
TEST_F(NvxsafeProgram, ManifestIsReadLiberally) {
  writeSet();
  std::string text = testing_support::Manifest(m_set);
  // Leading blanks, lower-case keys and values, blanks around '=', a comment line before the
  // section, a lower-case section name and an unknown Version key.
  for (auto [from, to] : {std::pair<std::string, std::string>{"Slot=A", "  slot = a"}, {"Files=", "FILES="},
                          {"File3=", "file3 =  "}, {"[LastGood]", "; saved by NVXMODED\r\n[lastgood]"},
                          {"Date=", "Version=2\r\nDate="}}) {
    text.replace(text.find(from), from.size(), to);
  }
  std::string lf;
  // Dropping every CR leaves LF-only line ends.
  for (char c : text) {
    if (c != '\r') lf += c;
  }
  testing_support::WriteHostFile(m_drive.root() / "NORVO/LASTGOOD/SET.INI", lf);
  EXPECT_EQ(run("/R"), SAFE_DONE) << machine().console();
  expectRestored();
  // The rewritten manifest has CR LF line ends and the new state, and keeps the unknown key.
  std::string after = manifest();
  EXPECT_NE(after.find("State=restored\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("Version=2\r\n"), std::string::npos) << after;
  // The old state line is replaced, not kept beside the new one.
  EXPECT_EQ(after.find("State=applied"), std::string::npos) << after;
}

TEST_F(NvxsafeProgram, ManifestWithoutAStateGetsOneAfterItsSectionLine) {
  writeSet();
  std::string text = testing_support::Manifest(m_set);
  // Removes the whole "State=applied" line, CR LF included.
  text.erase(text.find("State="), std::string("State=applied\r\n").size());
  testing_support::WriteHostFile(m_drive.root() / "NORVO/LASTGOOD/SET.INI", text);
  EXPECT_EQ(run("/R"), SAFE_DONE);
  // Once State= is gone, Slot= directly follows the section line. Inserting before it gives the
  // manifest the restore must write.
  text.insert(text.find("Slot="), "State=restored\r\n");
  EXPECT_EQ(manifest(), text);
}

// A power cut in an earlier restore left the work file; in the second case the old file was already removed.
TEST_F(NvxsafeProgram, WorkFileOfAnInterruptedRestoreIsFinished) {
  // Both runs share one drive; the end of each iteration puts the changed files back.
  for (bool oldRemoved : {false, true}) {
    SCOPED_TRACE(oldRemoved ? "old file removed" : "old file in place");
    writeSet();
    // A 3000-byte start of WIN.COM stands as the half-written work file.
    put("C:\\WINDOWS\\NVXSAFE.$$$", BigWinCom().substr(0, 3000));
    if (oldRemoved) fs::remove(HostFile(m_drive.root(), kWinCom));
    m_machine.reset();
    EXPECT_EQ(run(""), SAFE_DONE);
    EXPECT_NE(machine().console().find("A restore was interrupted and left a work file NVXSAFE.$$$"),
              std::string::npos);
    m_machine.reset();
    EXPECT_EQ(run("/R"), SAFE_DONE) << machine().console();
    expectRestored();
    // Restores the changed files, NVXNEW.INI included, for the second iteration.
    for (const auto& [path, bytes] : Changed()) put(path, bytes);
  }
}

TEST_F(NvxsafeProgram, FullDiskRestoresNothing) {
  writeSet();
  std::map<std::string, std::string> before = snapshot();
  // The check comes before any write: the snapshot must be unchanged.
  machine().setFreeBytes(4000);   // win.com's 5000 bytes do not fit beside the old one
  EXPECT_EQ(run("/R"), SAFE_DISK_FULL);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(machine().console(),
            "The disk is full: there is no room to restore C:\\WINDOWS\\WIN.COM.\r\n"
            "Nothing was restored. Delete some files, then type NVXSAFE /R again.\r\n");
}

// Room for each file alone, but win.com restored first grows by 4500 bytes and leaves too little for the
// next file: that one is not restored, its old file stays, no work file is left, and the next run finishes.
TEST_F(NvxsafeProgram, DiskFillingDuringTheRestoreStopsAndTheNextRunFinishes) {
  // Only two files. WIN.COM on the drive is 5 bytes, so restoring its 5000 leaves far less than
  // SYSTEM.INI's 4800 need.
  m_set.files = {{kWinCom, BigWinCom()}, {kSystem, std::string(4800, 'S')}};
  put(kWinCom, "small");
  writeSet();
  std::string systemBefore = *get(kSystem);
  machine().setFreeBytes(5120);
  EXPECT_EQ(run("/R"), SAFE_DISK_FULL);
  EXPECT_EQ(get(kWinCom), BigWinCom());
  EXPECT_EQ(get(kSystem), systemBefore);
  EXPECT_FALSE(get("C:\\WINDOWS\\NVXSAFE.$$$").has_value());
  EXPECT_EQ(machine().console(),
            "Restored C:\\WINDOWS\\WIN.COM\r\n"
            "The disk is full: C:\\WINDOWS\\SYSTEM.INI was not restored.\r\n"
            "The files listed above were restored; the others were not.\r\n"
            "Delete some files, then type NVXSAFE /R again.\r\n");
  // A partial restore leaves the state as it was; only a full one writes "restored".
  EXPECT_NE(manifest().find("State=applied\r\n"), std::string::npos);

  machine().setFreeBytes(std::nullopt);
  m_machine.reset();
  // The second run starts on a fresh machine with no space limit. WIN.COM already matches, and
  // SYSTEM.INI is finished.
  EXPECT_EQ(run("/R"), SAFE_DONE);
  EXPECT_EQ(get(kSystem), std::string(4800, 'S'));
  EXPECT_NE(manifest().find("State=restored\r\n"), std::string::npos);
}

TEST_F(NvxsafeProgram, ReadOnlyFileRestoresNothing) {
  // WIN.INI is a file to overwrite and NVXNEW.INI a file to remove; either one being read-only
  // refuses the whole restore.
  for (const char* path : {kWin, kNew}) {
    SCOPED_TRACE(path);
    writeSet();
    std::map<std::string, std::string> before = snapshot();
    m_machine.reset();
    // The mark is set after the reset, on the machine that runs.
    machine().setReadOnly(path, true);
    EXPECT_EQ(run("/R"), SAFE_READ_ONLY);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(machine().console(), std::string(path) + " is read-only. Nothing was restored.\r\nType ATTRIB -R " +
                                       path + " and then NVXSAFE /R again.\r\n");
  }
}

// A work file that cannot be written over (read-only, left by someone) stops the restore at its first file.
TEST_F(NvxsafeProgram, WorkFileThatCannotBeWrittenStopsTheRestore) {
  writeSet();
  // The read-only work file blocks the first file, SYSTEM.INI, before anything is replaced.
  put("C:\\WINDOWS\\NVXSAFE.$$$", "left");
  machine().setReadOnly("C:\\WINDOWS\\NVXSAFE.$$$", true);
  std::map<std::string, std::string> before = snapshot();
  EXPECT_EQ(run("/R"), SAFE_WRITE);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(machine().console(),
            "C:\\WINDOWS\\SYSTEM.INI could not be written.\r\nType NVXSAFE /R again to finish.\r\n");
}

TEST_F(NvxsafeProgram, MissingSetIsSaid) {
  // With no set, both a listing and a restore give SAFE_NO_SET. The " /R" tail also shows that a
  // leading blank before the option is accepted.
  for (const char* tail : {"", " /R"}) {
    SCOPED_TRACE(tail);
    m_machine.reset();
    EXPECT_EQ(run(tail), SAFE_NO_SET);
    EXPECT_EQ(machine().console(),
              "There is no saved configuration in C:\\NORVO\\LASTGOOD: nothing to show or restore.\r\n"
              "The video mode utility saves one each time it changes the display mode.\r\n");
  }
  // Slot copies without a manifest are no set either.
  writeSet();
  // Only SET.INI is removed; the slot copies stay, but SYSTEM.INI is still left as changed.
  fs::remove(m_drive.root() / "NORVO/LASTGOOD/SET.INI");
  m_machine.reset();
  EXPECT_EQ(run("/R"), SAFE_NO_SET);
  EXPECT_EQ(get(kSystem), Changed()[kSystem]);
}

TEST_F(NvxsafeProgram, HelpAndUnknownOptions) {
  // "-?" is read like "/?", blanks included. The whole tail "/R /R" is named as the unknown
  // option, and "R" without a slash is not an option.
  constexpr struct {
    const char* tail;
    uint8_t code;
    const char* first;   // the first line
  } kCases[] = {
      {"/?", SAFE_DONE, "Puts back the display files saved before the video mode utility last changed them."},
      {"  -?  ", SAFE_DONE, "Puts back the display files saved before the video mode utility last changed them."},
      {"/X", SAFE_USAGE, "NVXSAFE does not know the option /X."},
      {"/RR", SAFE_USAGE, "NVXSAFE does not know the option /RR."},
      {"/R /R", SAFE_USAGE, "NVXSAFE does not know the option /R /R."},
      {"R", SAFE_USAGE, "NVXSAFE does not know the option R."},
  };
  writeSet();
  std::map<std::string, std::string> before = snapshot();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tail);
    m_machine.reset();
    EXPECT_EQ(run(c.tail), c.code);
    const std::string& out = machine().console();
    ExpectDosLines(out);
    EXPECT_EQ(out.substr(0, out.find("\r\n")), c.first);
    // The help follows in every case, the usage errors included.
    EXPECT_NE(out.find("NVXSAFE /R  restores them; then type WIN\r\n"), std::string::npos) << out;
    // The exit codes are all in the help.
    EXPECT_NE(out.find("0 done, 1 nothing saved, 2 saved set damaged, 3 disk full,\r\n"
                       "4 a file is read-only, 5 a file could not be written, 6 unknown option."),
              std::string::npos)
        << out;
    // Neither help nor a usage error touches the drive.
    EXPECT_EQ(snapshot(), before);
  }
}

// The set lies beside the program, found from the path DOS gives it; else in C:\NORVO.
TEST_F(NvxsafeProgram, SetIsFoundBesideTheProgram) {
  constexpr struct {
    const char* program;
    const char* setDir;    // where the set is written
    const char* shown;     // the set named in the listing
    const char* command;   // how the listing says to restore
  } kCases[] = {
      {"C:\\TOOLS\\NVXSAFE.EXE", "TOOLS", "C:\\TOOLS\\LASTGOOD", "C:\\TOOLS\\NVXSAFE /R"},
      {"C:\\TOOLS\\NVXSAFE.EXE", "NORVO", "C:\\NORVO\\LASTGOOD", "C:\\NORVO\\NVXSAFE /R"},
      {"C:\\NVXSAFE.EXE", "", "C:\\LASTGOOD", "C:\\NVXSAFE /R"},
      {"", "NORVO", "C:\\NORVO\\LASTGOOD", "C:\\NORVO\\NVXSAFE /R"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    // All three candidate directories are cleared, so only this case's set exists.
    fs::remove_all(m_drive.root() / "NORVO");
    fs::remove_all(m_drive.root() / "TOOLS");
    fs::remove_all(m_drive.root() / "LASTGOOD");
    m_set.dir = c.setDir;
    writeSet();
    m_machine.reset();
    machine().setProgramPath(c.program);
    EXPECT_EQ(run(""), SAFE_DONE);
    const std::string& out = machine().console();
    EXPECT_TRUE(out.starts_with(std::string("The last good configuration, saved in ") + c.shown + "\r\n")) << out;
    EXPECT_TRUE(out.ends_with(std::string("type ") + c.command + "\r\n")) << out;
  }
}

// Copies F1.SAV to F12.SAV of slot B.
TEST_F(NvxsafeProgram, TwelveFilesInSlotB) {
  m_set.slot = 'B';
  m_set.files.clear();
  for (int i = 1; i <= 12; ++i) {
    std::string path = "C:\\WINDOWS\\FILE" + std::to_string(i) + ".INI";
    m_set.files.push_back({path, "saved " + std::to_string(i)});
    put(path, "changed");
  }
  writeSet();
  EXPECT_EQ(run("/R"), SAFE_DONE) << machine().console();
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(get("C:\\WINDOWS\\FILE" + std::to_string(i) + ".INI"), "saved " + std::to_string(i));
  }
  // Slot B's copies lie in a B subdirectory, numbered up to F12.SAV.
  EXPECT_TRUE(fs::exists(m_drive.root() / "NORVO/LASTGOOD/B/F12.SAV"));
}

}  // namespace
}  // namespace nvx::dos
