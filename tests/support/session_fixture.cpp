/*
 * Gives each test its own DriveSession, built in SetUp with adjustSettings applied and destroyed
 * in TearDown.
 */
#include "session_fixture.h"

namespace testsupport {

void SessionTest::SetUp()
{
  m_session = std::make_unique<DriveSession>([this](plat::SessionSettings& settings) { adjustSettings(settings); });
}

void SessionTest::TearDown() { m_session.reset(); }

}  // namespace testsupport
