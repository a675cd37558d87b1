// The Threshold tool rendered through the document on 3840 x 2160 16-bit and float frames with all
// worker threads, each timed in the same run against plain multi-threaded copies of the frame
// through the host's row access: into an image already in memory, and into a new image (the tool
// makes a new one on every render).
#include <functional>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void ToolOverCopy(benchmark::State& state, bool isFloat, const std::function<void(DovadoTesting::Tool&)>& setup) {
  SetAllWorkers();
  Image* frame = isFloat ? FloatFrame() : IntFrame();
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_Threshold", frame);
  if (!flow.Ready()) return;
  setup(flow.Get());
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  const auto row = isFloat ? &CopyRow<FltPixel> : &CopyRow<Pixel>;
  double tool = 0.0, copy = 0.0, fresh = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    tool += Seconds(start);
    start = std::chrono::steady_clock::now();
    RunOnWorkers(kHeight, row, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
    start = std::chrono::steady_clock::now();
    CopyJob freshJob{frame, frame->CopyOfImage(true)};
    RunOnWorkers(kHeight, row, &freshJob);
    freshJob.Dest->Recycle();
    fresh += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = tool / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["fresh_copy_ms"] = fresh / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? tool / copy : 0.0;
  state.counters["ratio_fresh"] = fresh > 0.0 ? tool / fresh : 0.0;
  state.counters["workers"] = GetWorkerCount();
  dest->Recycle();
}

void Defaults(DovadoTesting::Tool&) {}

// Every pixel's lightness inside a wide band with several ping-pong teeth.
void SoftBand(DovadoTesting::Tool& tool) {
  tool.Input("Softness").Set(0.9);
  tool.Input("Repeat").Set(3.5);
}

// Each channel tested against its own settings, all four groups unlocked.
void EachUnlocked(DovadoTesting::Tool& tool) {
  tool.Input("Channel used as threshold").Set(5.0);
  for (const char* lock : {"Lock threshold for all color channels", "Lock Softness for all color channels",
                           "Lock Repeat for all color channels"})
    tool.Input(lock).Set(0.0);
  tool.Input("Softness Green").Set(0.5);
  tool.Input("Repeat Blue").Set(2.0);
}

void BM_Threshold_Defaults16(benchmark::State& s) { ToolOverCopy(s, false, Defaults); }
void BM_Threshold_SoftBand16(benchmark::State& s) { ToolOverCopy(s, false, SoftBand); }
void BM_Threshold_EachUnlocked16(benchmark::State& s) { ToolOverCopy(s, false, EachUnlocked); }
void BM_Threshold_SoftBandFloat(benchmark::State& s) { ToolOverCopy(s, true, SoftBand); }
BENCHMARK(BM_Threshold_Defaults16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_SoftBand16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_EachUnlocked16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_SoftBandFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
