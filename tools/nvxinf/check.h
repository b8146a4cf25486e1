// nvxinf check: reads an OEMn.INF as the utility would and reports every problem with its line number.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

namespace nvxinf {

struct CheckOptions {
  std::filesystem::path file;
  std::optional<std::filesystem::path> drive;   // a drive (the host directory of C:) to find the mode's files in
  bool json = false;
};

// Exit status: 0 clean, 1 problems found, 2 the file cannot be read.
int RunCheck(const CheckOptions& options, FILE* out, FILE* err);

}  // namespace nvxinf
