// Engine throughput on a large real Pascal source, with a progress callback
// as live as the screen's (a write of the bar per word).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "app/app_formatter.h"

namespace {

std::string BenchInput() {
  if (const char* p = std::getenv("QUORLIN_BENCH_INPUT")) return p;
  return "/tmp/quorlin-bench-512k.pas";
}

// Stands in for the screen: rebuilds the bar text into a cell-sized buffer.
class BarDisplay : public quorlin::ReportDisplay {
 public:
  void ShowError(uint8_t, const std::vector<std::string>&) override {}
  void ShowProgress(int32_t position, int32_t total) override {
    const int32_t filled = static_cast<int32_t>((int64_t{60} * position) / total);
    for (int i = 0; i < 60; ++i) cells_[i] = i < filled ? '\xD9' : ' ';
    percent_ = static_cast<uint8_t>((int64_t{position} * 100) / total);
    benchmark::DoNotOptimize(cells_);
  }

 private:
  char cells_[60];
  uint8_t percent_ = 0;
};

void BM_FormatFile(benchmark::State& state) {
  const std::string in = BenchInput();
  std::ifstream probe(in, std::ios::binary);
  if (!probe) {
    state.SkipWithError(("no input file " + in + " (scripts/bench makes it)").c_str());
    return;
  }
  const std::string bytes((std::istreambuf_iterator<char>(probe)), {});
  const std::string out = "/tmp/quorlin-bench-out-" + std::to_string(::getpid()) + ".pas";
  BarDisplay display;
  for (auto _ : state) {
    quorlin::AppFormatter engine(&display);
    engine.InputName = in;
    engine.OutputName = out;
    engine.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    engine.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    engine.Run();
    if (engine.Aborted) state.SkipWithError("the run reported an error");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  ::unlink(out.c_str());
}
BENCHMARK(BM_FormatFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
