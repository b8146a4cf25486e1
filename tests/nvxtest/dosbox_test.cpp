// The real NVXTEST.EXE in DOSBox, whose own VGA BIOS answers: it sets standard and VESA modes and does
// not know the maker's refresh-rate call.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dosbox_runner.h"
#include "support/temp_drive.h"

namespace nvx::dos::testing_support {
namespace {

constexpr const char* kDone = "@_@SETUP.TMY";
constexpr const char* kText = "@_@SETUP.TMN";
constexpr const char* kNames = "C:\\@_@SETUP.TMY C:\\@_@SETUP.TMN ";
constexpr std::string_view kSample =
    "This is some sample text in the video mode you have selected.\r\n"
    "It is similar in size to the text used in typical small-font\r\n"
    "ICON legends, or possibly a little smaller.\r\n"
    "\r\n"
    "Press any character within ten seconds to terminate this test:\r\n";

std::string imageBytes() {
  std::error_code ec;
  auto size = std::filesystem::file_size(NVXTEST_IMAGE, ec);
  if (ec) return {};
  std::ifstream in(NVXTEST_IMAGE, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

// DOS loads an image without the "MZ" signature as a COM program: at offset 100h of one segment, with the
// stack at its top.
TEST(NvxtestImage, IsAFlatImageThatFitsOneSegment) {
  std::string image = imageBytes();
  ASSERT_FALSE(image.empty()) << NVXTEST_IMAGE;
  ::testing::Test::RecordProperty("bytes", static_cast<int>(image.size()));
  EXPECT_FALSE(image.starts_with("MZ") || image.starts_with("ZM"));
  EXPECT_LT(image.size() + 0x100u, 0xC000u);
  // The entry clears the direction flag first.
  EXPECT_EQ(static_cast<unsigned char>(image[0]), 0xFC);
}

class NvxtestInDosbox : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dosbox = findDosbox();
    if (!m_dosbox) GTEST_SKIP() << "DOSBox is not installed";
    m_drive.write(kText, kSample);
  }

  DosboxRun run(std::string_view arguments, const DosboxExtras& extras = {}) {
    DosboxRun r =
        runInDosbox(*m_dosbox, m_drive.root(), NVXTEST_IMAGE, std::string(kNames) + std::string(arguments), extras);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut) << r.log;
    EXPECT_TRUE(r.errorLevel.has_value()) << "no return code came back\n" << r.log;
    return r;
  }

  std::optional<std::filesystem::path> m_dosbox;
  testsupport::TempDrive m_drive{testsupport::DriveLayout::Empty};
};

TEST_F(NvxtestInDosbox, StandardModeShowsTheTextAndTimesOut) {
  DosboxRun r = run("-1 0 0 12");
  EXPECT_EQ(r.errorLevel, 0);
  EXPECT_EQ(m_drive.names(), std::set<std::string>{kDone});
  EXPECT_EQ(m_drive.read(kDone), "");
  // Nobody presses a key: the program waits for its time-out on DOSBox's clock, which runs no faster
  // than the host's.
  EXPECT_GE(r.elapsed.count(), 10.0);
}

// A key typed before the program starts is discarded: the wait still runs to its time-out. A tiny helper
// program puts a space into the BIOS keyboard buffer first.
TEST_F(NvxtestInDosbox, KeyTypedAheadIsDiscarded) {
  static constexpr unsigned char kStuffKey[] = {
      0xB4, 0x05,         // mov ah, 05h     store a keystroke in the keyboard buffer
      0xB9, 0x39, 0x20,   // mov cx, 2039h   scan code 39h, character 20h (space)
      0xCD, 0x16,         // int 16h
      0xCD, 0x20,         // int 20h         end
  };
  DosboxExtras extras;
  extras.helpers.emplace_back("STUFFKEY.COM", std::string(std::begin(kStuffKey), std::end(kStuffKey)));
  extras.before = "D:\\STUFFKEY.COM\r\n";
  DosboxRun r = run("-1 0 0 3", extras);
  EXPECT_EQ(r.errorLevel, 0);
  EXPECT_EQ(m_drive.names(), std::set<std::string>{kDone});
  EXPECT_GE(r.elapsed.count(), 10.0);
}

TEST_F(NvxtestInDosbox, VesaModeIsSet) {
  DosboxRun r = run("-1 0 4F 2 1 1");
  EXPECT_EQ(r.errorLevel, 0);
  EXPECT_EQ(m_drive.names(), std::set<std::string>{kDone});
  EXPECT_EQ(m_drive.read(kDone), "");
}

TEST_F(NvxtestInDosbox, RefreshRateCallIsRefusedWith1007) {
  DosboxRun r = run("3 1 0 12");
  EXPECT_EQ(r.errorLevel, 1007 & 0xFF);
  EXPECT_EQ(m_drive.names(), (std::set<std::string>{kDone, kText}));
  EXPECT_EQ(m_drive.read(kText), "1007, error \r\n");
  EXPECT_EQ(m_drive.read(kDone), "");
}

TEST_F(NvxtestInDosbox, ModeTheBiosLacksGives1006) {
  DosboxRun r = run("-1 0 4F 2 FF 7F");
  EXPECT_EQ(r.errorLevel, 1006 & 0xFF);
  EXPECT_EQ(m_drive.read(kText), "1006, error \r\n");
  EXPECT_EQ(m_drive.read(kDone), "");
}

TEST_F(NvxtestInDosbox, TooFewArgumentsExit1001AndWriteNothing) {
  DosboxRun r = run("-1");
  EXPECT_EQ(r.errorLevel, 1001 & 0xFF);
  EXPECT_EQ(m_drive.names(), std::set<std::string>{kText});
  EXPECT_EQ(m_drive.read(kText), std::string(kSample));
}

}  // namespace
}  // namespace nvx::dos::testing_support
