// The processor time the session spends while a preview runs: EXECWAIT starts the real NVXTEST.EXE in the
// DOS box on a copy of the demo drive and waits for its done marker, as TRYMODE does, on the real clock.
// Nobody presses a key, so nvxtest shows its text for its full 12 seconds. The figure that counts is the
// counter cpu_percent: the session's processor time (all its threads, not DOSBox's) over the wall time of
// the wait, in per cent of one core; the target is at most 2.
//
//   build/<dir>/tests/bench/preview_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "select/preview.h"
#include "support/drive_session.h"

namespace {

double ProcessorSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PreviewWait(benchmark::State& state)
{
  if (::access("/usr/bin/dosbox", X_OK) != 0) {
    state.SkipWithError("DOSBox is not installed");
    return;
  }
  testsupport::DriveSession drive([](plat::SessionSettings& settings) { settings.clock = plat::ClockKind::Real; });
  namespace fs = std::filesystem;
  fs::copy(NVX_DEMO_DRIVE, drive.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(NVXTEST_IMAGE, drive.root() / "NORVO" / "NVXTEST.EXE", fs::copy_options::overwrite_existing);
  fs::copy_file(NVXSAFE_IMAGE, drive.root() / "NORVO" / "NVXSAFE.EXE", fs::copy_options::overwrite_existing);

  double processor = 0;
  double wall = 0;
  int16_t result = -1;
  for (auto _ : state) {
    if (RESOURCETOFILE("sample", "C:\\@_@SETUP.TMN") != 0) {
      state.SkipWithError("the sample text cannot be written");
      return;
    }
    const double before = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    // 640x480 in 16 colours (BIOS mode 12h) without a refresh-rate call.
    result = EXECWAIT("C:\\NORVO\\NVXTEST.EXE ", SW_SHOWNORMAL, "C:\\@_@SETUP.TMY", "C:\\@_@SETUP.TMN",
                      " -1 1 00 12 00 00 1F ", 25);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processor += ProcessorSeconds() - before;
    OFSTRUCT of{};
    OpenFile("C:\\@_@SETUP.TMY", &of, OF_DELETE);
    OpenFile("C:\\@_@SETUP.TMN", &of, OF_DELETE);
    state.SetIterationTime(wall);
  }
  if (result != 0) state.SkipWithError("the preview did not finish with its done marker");
  state.counters["wall_s"] = wall;
  state.counters["cpu_s"] = processor;
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * processor / wall : 0.0;
}

BENCHMARK(PreviewWait)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
