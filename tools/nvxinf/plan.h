// nvxinf plan: applies the mode of one row of the mode list to a scratch copy of a drive through the
// library's own confirmation and apply step, and prints what would change. The drive itself is never
// written.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

namespace nvxinf {

struct PlanOptions {
  std::filesystem::path drive;   // the host directory of C:
  int row = 0;                   // 1-based row of the mode list
  std::optional<int> rate;       // a refresh rate in Hz chosen with the mode
};

// Exit status: 0 the plan was printed, 1 the apply step refuses the mode, 2 bad arguments or a drive or INF
// that cannot be read.
int RunPlan(const PlanOptions& options, FILE* out, FILE* err);

}  // namespace nvxinf
