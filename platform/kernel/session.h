// The session's state, as the platform's own code sees it.
#pragma once

#include "plat/session.h"

namespace plat {

class Session {
public:
  explicit Session(SessionSettings settings);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionSettings& settings() const { return m_settings; }

private:
  SessionSettings m_settings;
};

}  // namespace plat
