// The real NVXSAFE.EXE as built: a flat image DOS loads at 100h, under its size limit of 8 KB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(NvxsafeImage, IsAFlatImageUnder8KB) {
  std::error_code ec;
  auto size = std::filesystem::file_size(NVXSAFE_IMAGE, ec);
  ASSERT_FALSE(ec) << NVXSAFE_IMAGE;
  std::ifstream in(NVXSAFE_IMAGE, std::ios::binary);
  std::string image(size, '\0');
  in.read(image.data(), static_cast<std::streamsize>(size));
  ::testing::Test::RecordProperty("bytes", static_cast<int>(size));
  EXPECT_LT(size, 8192u) << "NVXSAFE.EXE has grown to " << size << " bytes";
  // DOS loads an image without the "MZ" signature as a COM program; the entry clears the direction flag.
  EXPECT_FALSE(image.starts_with("MZ") || image.starts_with("ZM"));
  EXPECT_EQ(static_cast<unsigned char>(image[0]), 0xFC);
}

}  // namespace
