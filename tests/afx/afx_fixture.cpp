/*
 * Holds the one log that Note appends to and each fixture clears.
 */
#include "afx_fixture.h"

namespace afxtest {

std::vector<std::string>& Log()
{
  // A function-local static: created on first use and shared by every test in the program, so
  // AfxTest::SetUp clears it before each test.
  static std::vector<std::string> log;
  return log;
}

}  // namespace afxtest
