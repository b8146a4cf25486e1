#include "session.h"

#include <stdexcept>

namespace plat {

namespace {
Session* g_current = nullptr;
}

Session::Session(SessionSettings settings) : m_settings(std::move(settings))
{
  if (g_current)
    throw std::logic_error("a session is already running in this process");
  g_current = this;
}

Session::~Session() { g_current = nullptr; }

Session* CurrentSession() { return g_current; }

std::unique_ptr<Session> StartSession(SessionSettings settings)
{
  return std::make_unique<Session>(std::move(settings));
}

}  // namespace plat
