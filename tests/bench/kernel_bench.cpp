// Benchmarks of the KERNEL's file layer: resolving DOS paths (exact and case-folded names), opening and
// closing with share checks, and replacing a file whole.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "kernel/dospath.h"
#include "kernel/file.h"
#include "support/drive_session.h"
#include "win16/kernel.h"

namespace {

// A drive whose WINDOWS\SYSTEM directory holds `files` files in lower case, as a host copy might.
class BenchDrive {
public:
  explicit BenchDrive(int files)
  {
    for (int i = 0; i < files; ++i)
      std::ofstream(m_session.root() / "WINDOWS" / "SYSTEM" / ("file" + std::to_string(i) + ".drv")) << "x";
    std::ofstream(m_session.root() / "WINDOWS" / "SYSTEM.INI") << std::string(4096, 'i');
  }

private:
  testsupport::DriveSession m_session;
};

void BM_ResolveExactName(benchmark::State& state)
{
  BenchDrive drive(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(plat::ResolveDosPath("C:\\WINDOWS\\SYSTEM.INI"));
}
BENCHMARK(BM_ResolveExactName)->Arg(10)->Arg(1000);

void BM_ResolveCaseFoldedName(benchmark::State& state)
{
  BenchDrive drive(static_cast<int>(state.range(0)));
  std::string last = "C:\\WINDOWS\\SYSTEM\\FILE" + std::to_string(state.range(0) - 1) + ".DRV";
  for (auto _ : state)
    benchmark::DoNotOptimize(plat::ResolveDosPath(last));
}
BENCHMARK(BM_ResolveCaseFoldedName)->Arg(10)->Arg(1000);

void BM_OpenFileAndClose(benchmark::State& state)
{
  BenchDrive drive(10);
  for (auto _ : state) {
    OFSTRUCT of{};
    HFILE file = OpenFile("C:\\WINDOWS\\SYSTEM.INI", &of, OF_READ | OF_SHARE_DENY_WRITE);
    _lclose(file);
  }
}
BENCHMARK(BM_OpenFileAndClose);

void BM_ReplaceFileAtomically(benchmark::State& state)
{
  BenchDrive drive(10);
  plat::ResolvedPath path = *plat::ResolveDosPath("C:\\WINDOWS\\SYSTEM.INI");
  std::string content(static_cast<size_t>(state.range(0)), 's');
  for (auto _ : state)
    benchmark::DoNotOptimize(plat::ReplaceFileAtomically(path, content));
}
BENCHMARK(BM_ReplaceFileAtomically)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
