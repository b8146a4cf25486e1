// One request of the please-wait indicator, released on every way out of the step that made it, the
// out-of-memory exception included, so that the indicator's count goes back to where it was.
#pragma once

#include "nvxmoded.h"

class WaitRequest {
public:
  WaitRequest() { PLEASEWAIT(1); }
  ~WaitRequest() { release(); }
  WaitRequest(const WaitRequest&) = delete;
  WaitRequest& operator=(const WaitRequest&) = delete;

  void release()
  {
    if (m_held) PLEASEWAIT(0);
    m_held = false;
  }

private:
  bool m_held = true;
};
