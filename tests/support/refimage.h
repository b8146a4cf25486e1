// Reference images for screen tests.
//
// MatchesReference compares an image with DIR/NAME.png. A missing reference is written from the image and
// the comparison fails (look at it, then commit it); a mismatch writes DIR/NAME-ACTUAL.png beside the
// reference so the two can be compared by eye.
#pragma once

#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "plat/display.h"

namespace nvx::test {

::testing::AssertionResult MatchesReference(const plat::display::Image& actual, const std::filesystem::path& dir,
                                            std::string_view name);

}  // namespace nvx::test
