// The free-space figures of the DOS services, for the platform's own code and tests.
#pragma once

#include <cstdint>

#include "dosserv.h"

namespace plat {

// Cluster figures for a drive with `freeBytes` free of `totalBytes`: exact to the byte below 64 KB free,
// whole clusters above, capped at DOS's 2 GB (65,535 clusters of 32 KB).
diskfree_t DiskFreeFigures(uint64_t freeBytes, uint64_t totalBytes);

}  // namespace plat
