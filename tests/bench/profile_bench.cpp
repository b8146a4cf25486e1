// Private-profile reads as the INI section reader makes them, against one plain parse of the same file.
//
// The file is an INF of 64,000 bytes with 64 keys in one section. KeyListRead lists the section's keys and
// fetches every value by name through GetPrivateProfileString, from the cache (nothing changes the file, so
// after the first call of a run each call costs a lookup and no call to the host); PlainParse parses the file
// text once from a fresh buffer. The whole key-list read should cost at most three plain parses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kernel/profile.h"
#include "support/drive_session.h"
#include "win16/kernel.h"

namespace {

constexpr const char* kInf = "C:\\WINDOWS\\SYSTEM\\OEM1.INF";
constexpr std::size_t kFileSize = 64000;
constexpr int kKeys = 64;

std::string MakeInf()
{
  std::string text = "[display]\r\n";
  const std::size_t perLine = (kFileSize - text.size()) / kKeys;
  for (int i = 0; i < kKeys; ++i) {
    std::string line = "mode" + std::to_string(i) + " = 1:nvx" + std::to_string(i) +
                       ".drv, \"NVX 800x600 256 colours (Small fonts)\", \"100,96,96\", nvxgrab.gr2, nvxlogo.lgo, "
                       "vddnvx.386, nvxgrab.gr3,, nvxlogo.rle, work" +
                       std::to_string(i) + " ;";
    const std::size_t target = (i == kKeys - 1) ? kFileSize - text.size() : perLine;
    line.resize(target - 2, 'x');
    text += line + "\r\n";
  }
  return text;
}

// One session and the INF for the whole run.
struct Drive {
  Drive()
  {
    text = MakeInf();
    testsupport::WriteFile(kInf, text);
    // Let the file's times fall behind the clock so that the cache trusts its entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  testsupport::DriveSession session;
  std::string text;
};

Drive* g_drive = nullptr;

Drive& TheDrive() { return *g_drive; }

void KeyListRead(benchmark::State& state)
{
  TheDrive();
  static char names[3000];
  static char value[256];
  for (auto _ : state) {
    const int listed = GetPrivateProfileString("display", nullptr, "~", names, 2998, kInf);
    int keys = 0;
    for (const char* name = names; *name; name += std::strlen(name) + 1) {
      GetPrivateProfileString("display", name, "\x01", value, 256, kInf);
      ++keys;
    }
    if (listed <= 0 || keys != kKeys)
      state.SkipWithError("the key list is not what was written");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(KeyListRead);

void PlainParse(benchmark::State& state)
{
  const std::string& text = TheDrive().text;
  for (auto _ : state) {
    state.PauseTiming();
    std::string fresh = text;
    state.ResumeTiming();
    const plat::ProfileFile file(std::move(fresh));
    benchmark::DoNotOptimize(file.FindSection("display"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(PlainParse);

// A read after the file changed: read from disk and parse again.
void ReadAfterChange(benchmark::State& state)
{
  Drive& drive = TheDrive();
  char value[256];
  std::string text = drive.text;
  for (auto _ : state) {
    state.PauseTiming();
    text[text.size() - 3] = text[text.size() - 3] == 'x' ? 'y' : 'x';
    testsupport::WriteFile(kInf, text);
    state.ResumeTiming();
    GetPrivateProfileString("display", "mode0", "\x01", value, 256, kInf);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(ReadAfterChange);

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  Drive drive;   // removed with its temporary directory at the end
  g_drive = &drive;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
