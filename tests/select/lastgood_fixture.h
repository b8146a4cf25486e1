// Test support of the last good configuration: the saved set read back from the drive the way NVXSAFE reads
// it (the manifest's lines, its FileN entries and the saved copies, checked by size and by a CRC-32 computed
// here), and whole selection runs on a copy of the demo drive driven by keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <plat/playback.h>

#include "nvxmoded.h"
#include "select/apply_fixture.h"
#include "select/avidselwindow.h"
#include "select/globals.h"
#include "select_fixture.h"

namespace lastgoodtest {

inline constexpr char kSetDir[] = "C:\\NORVO\\LASTGOOD";
inline constexpr char kWorkIni[] = "C:\\WINDOWS\\VDDNVX.INI";
inline constexpr char kMode640x16[] = "NVR-24 640x480 16 colors (Small fonts)";
inline constexpr char kMode640x256[] = "NVR-24 640x480 256 colors (Small fonts)";

// The reflected CRC-32 bit by bit, apart from the library's table.
inline uint32_t BitwiseCrc(std::string_view bytes)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

struct SetFile {
  std::string path;
  long size = 0;
  uint32_t crc = 0;
  std::string saved;   // the bytes of its saved copy ("" when the file did not exist)
};

// A saved set as a reader finds it. `whole` is false, with `problem` saying why, when the manifest is not
// CR LF text of lines up to 255 characters, lacks a key, or a saved copy does not match its line.
struct ReadSet {
  bool whole = false;
  std::string problem;
  std::map<std::string, std::string> keys;   // upper-case key names
  std::vector<SetFile> files;
  std::string key(const std::string& name) const
  {
    const auto found = keys.find(name);
    return found == keys.end() ? "" : found->second;
  }
};

inline ReadSet ReadSavedSet(const std::filesystem::path& setDir)
{
  ReadSet set;
  const std::string text = applytest::ReadBytes(setDir / "SET.INI");
  if (text.empty()) {
    set.problem = "no SET.INI";
    return set;
  }
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      set.problem = "a line without CR LF";
      return set;
    }
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.size() > 255 || line.find('\n') != std::string::npos) {
      set.problem = "a line too long or with a bare LF: " + line;
      return set;
    }
    if (first) {
      if (line != "[LastGood]") {
        set.problem = "first line " + line;
        return set;
      }
      first = false;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    set.keys[name] = line.substr(equals + 1);
  }
  const std::string slot = set.key("SLOT");
  if (slot != "A" && slot != "B") {
    set.problem = "slot " + slot;
    return set;
  }
  const int count = std::atoi(set.key("FILES").c_str());
  for (int i = 1; i <= count; ++i) {
    const std::string value = set.key("FILE" + std::to_string(i));
    const size_t crcComma = value.rfind(',');
    const size_t sizeComma = crcComma == std::string::npos ? std::string::npos : value.rfind(',', crcComma - 1);
    if (sizeComma == std::string::npos || value.size() - crcComma - 1 != 8) {
      set.problem = "File" + std::to_string(i) + "=" + value;
      return set;
    }
    SetFile file;
    file.path = value.substr(0, sizeComma);
    file.size = std::stol(value.substr(sizeComma + 1, crcComma - sizeComma - 1));
    file.crc = static_cast<uint32_t>(std::stoul(value.substr(crcComma + 1), nullptr, 16));
    const std::filesystem::path copy = setDir / slot / ("F" + std::to_string(i) + ".SAV");
    if (file.size >= 0) {
      file.saved = applytest::ReadBytes(copy);
      if (!std::filesystem::exists(copy) || static_cast<long>(file.saved.size()) != file.size ||
          BitwiseCrc(file.saved) != file.crc) {
        set.problem = "saved copy " + copy.string() + " does not match " + value;
        return set;
      }
    } else if (file.crc != 0) {
      set.problem = "a missing file with a CRC: " + value;
      return set;
    }
    set.files.push_back(file);
  }
  set.whole = true;
  return set;
}

// A whole selection run on a copy of the demo drive, opened as the program opens it.
class LastGoodRunTest : public selecttest::SelectTest {
protected:
  static constexpr UINT kResultMessage = WM_COMMAND;
  static constexpr WPARAM kResultId = 159;
  static constexpr WPARAM kBusyId = 162;

  void SetUp() override
  {
    SelectTest::SetUp();
    std::filesystem::copy(NVX_DEMO_DRIVE, root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    g_catalogueLoaded = 0;
  }
  void TearDown() override
  {
    closeRun();
    g_catalogueLoaded = 0;
    SelectTest::TearDown();
  }

  // The small-fonts modes also set a key in VDDNVX.INI, a work INI file of their own.
  void addWorkIni() const
  {
    const std::string inf = "C:\\WINDOWS\\SYSTEM\\OEM0.INF";
    std::string text = readFile(inf);
    const std::string header = "[nvxsmall]\r\n";
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + header.size(), "nvx, 3, vddnvx.ini, Display, \"\", \"mode=small\"\r\n");
    writeFile(inf, text);
    WritePrivateProfileString(nullptr, nullptr, nullptr, inf.c_str());
  }

  // Runs one selection to its end while `script` is played; the owner's notices come back.
  std::vector<selecttest::Notice> run(plat::Playback& play)
  {
    closeRun();
    m_owner = std::make_unique<selecttest::RecordingOwner>();
    m_run = new AVIDSELWINDOW(m_owner->window(), kResultMessage, kResultId, kBusyId, 0, 0, "");
    m_runWindow = m_run->m_hWnd;
    selecttest::RunLoop([this] { return m_owner->resultArrived(); },
                        [this](MSG* msg) { return IsWindow(m_runWindow) && m_run->PRETRANSLATEMSG(msg) != 0; });
    EXPECT_TRUE(play.Finished()) << play.LastStep();
    return m_owner->notices();
  }

  // Script steps that choose `row` in the mode list of a run whose current mode is `currentMode`, press OK
  // and wait for the preview question; ChooseAndConfirm also confirms the mode without a preview.
  static std::string ChooseAndOk(int row, const std::string& currentMode)
  {
    const std::string dialog = "\"Change Video Mode from: " + currentMode + "\"";
    return "click " + dialog + " #106 row " + std::to_string(row) + "\nclick " + dialog +
           " OK\nexpect window \"Preview or Confirm your choice\"\n";
  }
  static std::string ChooseAndConfirm(int row, const std::string& currentMode)
  {
    return ChooseAndOk(row, currentMode) + "alt C\n";
  }

  std::string bytes(std::string_view dosPath) const { return applytest::ReadBytes(hostPath(dosPath)); }
  ReadSet savedSet() const { return ReadSavedSet(hostPath(kSetDir)); }
  std::string profile(const char* section, const char* key) const
  {
    char value[256] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, applytest::kSystemIni);
    return value;
  }

  // The files a set of the small-fonts modes holds, as they are now.
  std::map<std::string, std::optional<std::string>> configuration() const
  {
    std::map<std::string, std::optional<std::string>> files;
    for (const char* path : {applytest::kSystemIni, applytest::kWinIni, applytest::kWinCom, kWorkIni})
      files[path] = fileExists(path) ? std::optional(bytes(path)) : std::nullopt;
    return files;
  }

  static selecttest::Notice Sent(WPARAM id, int32_t value) { return {kResultMessage, id, value, false}; }
  static selecttest::Notice Posted(WPARAM id, int32_t value) { return {kResultMessage, id, value, true}; }
  // A run that wrote the mode.
  static std::vector<selecttest::Notice> Written()
  {
    return {Sent(kBusyId, 1), Sent(kBusyId, 0), Sent(kResultId, -10), Posted(kResultId, 1)};
  }

  std::unique_ptr<selecttest::RecordingOwner> m_owner;

private:
  void closeRun()
  {
    if (m_run != nullptr && IsWindow(m_runWindow)) DestroyWindow(m_runWindow);
    m_run = nullptr;
    m_runWindow = nullptr;
    g_currentWindow = nullptr;
    m_owner.reset();
  }

  AVIDSELWINDOW* m_run = nullptr;
  HWND m_runWindow = nullptr;
};

}  // namespace lastgoodtest
