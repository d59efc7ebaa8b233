// Engine throughput on a large real Pascal source, with the progress bar
// drawn as the run page draws it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "app/app_formatter.h"
#include "app/screen_report.h"
#include "ui/screen.h"

namespace {

std::string BenchInput() {
  if (const char* p = std::getenv("QUORLIN_BENCH_INPUT")) return p;
  return "/tmp/quorlin-bench-512k.pas";
}

void FormatFile(benchmark::State& state, uint8_t keepComments) {
  const std::string in = BenchInput();
  std::ifstream probe(in, std::ios::binary);
  if (!probe) {
    state.SkipWithError(("no input file " + in + " (scripts/bench makes it)").c_str());
    return;
  }
  const std::string bytes((std::istreambuf_iterator<char>(probe)), {});
  const std::string out = "/tmp/quorlin-bench-out-" + std::to_string(::getpid()) + ".pas";
  // The run page's own display, drawing into the headless screen: the
  // progress callback is as live as on a terminal.
  quorlin::UiStartup();
  quorlin::ScreenReportDisplay display;
  for (auto _ : state) {
    quorlin::AppFormatter engine(&display);
    engine.InputName = in;
    engine.OutputName = out;
    engine.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    engine.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    engine.KeepComments = keepComments;
    engine.Run();
    if (engine.Aborted) state.SkipWithError("the run reported an error");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  ::unlink(out.c_str());
}
void BM_FormatFile(benchmark::State& state) { FormatFile(state, 0); }
BENCHMARK(BM_FormatFile)->Unit(benchmark::kMillisecond);

// The same run keeping comments (-c+).
void BM_FormatFileKeepingComments(benchmark::State& state) { FormatFile(state, 1); }
BENCHMARK(BM_FormatFileKeepingComments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
