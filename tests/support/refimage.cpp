/*
 * Compares a rendered image pixel by pixel with a stored PNG and reports how many pixels differ
 * and where the first one is, in the assertion result.
 */
#include "refimage.h"

#include <sstream>

namespace nvx::test {

::testing::AssertionResult MatchesReference(const plat::display::Image& actual, const std::filesystem::path& dir,
                                            std::string_view name)
{
  const std::filesystem::path reference = dir / (std::string(name) + ".png");
  const std::filesystem::path mismatch = dir / (std::string(name) + "-ACTUAL.png");
  if (!std::filesystem::exists(reference)) {
    std::error_code ec;
    // Errors here are ignored; if the directory could not be made, WritePng fails and that message
    // is returned instead.
    std::filesystem::create_directories(dir, ec);
    if (!plat::display::WritePng(reference, actual))
      return ::testing::AssertionFailure() << "no reference " << reference << ", and it could not be written";
    return ::testing::AssertionFailure() << "no reference " << reference << ": written from this run; check it";
  }
  const auto expected = plat::display::ReadPng(reference);
  if (!expected)
    return ::testing::AssertionFailure() << "reference " << reference << " cannot be read";
  std::ostringstream why;
  if (expected->width != actual.width || expected->height != actual.height) {
    why << "size " << actual.width << "x" << actual.height << ", reference " << expected->width << "x"
        << expected->height;
  } else {
    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    // The scan goes row by row, so the first pixel recorded is the topmost, then the leftmost:
    // mismatches at (5, 2) and (1, 3) report (5, 2), with a count of 2.
    for (int y = 0; y < actual.height; ++y)
      for (int x = 0; x < actual.width; ++x)
        if (actual.at(x, y) != expected->at(x, y)) {
          if (differing++ == 0) {
            firstX = x;
            firstY = y;
          }
        }
    if (differing == 0) {
      std::error_code ec;
      // A passing run removes an -ACTUAL file left by an earlier failing run; the error code keeps
      // a missing one silent.
      std::filesystem::remove(mismatch, ec);
      return ::testing::AssertionSuccess();
    }
    why << differing << " pixels differ, the first at (" << firstX << ", " << firstY << "): " << std::hex
        << actual.at(firstX, firstY) << " instead of " << expected->at(firstX, firstY);
  }
  // A size mismatch also reaches this line, so every failure against a readable reference leaves
  // the actual image beside it.
  plat::display::WritePng(mismatch, actual);
  return ::testing::AssertionFailure() << name << ": " << why.str() << "; this run is in " << mismatch;
}

}  // namespace nvx::test
