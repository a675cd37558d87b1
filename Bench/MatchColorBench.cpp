// The Match Color tool rendered through the document on 3840 x 2160 16-bit and float frames, timed
// in the same run against plain multi-threaded copies of the frame through the host's row access:
// into an image already in memory, and into a new image (the tool makes a new one on every
// render). With all worker threads, and with one to show how the tool scales.
#include <functional>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void ToolOverCopy(benchmark::State& state, bool isFloat, bool allWorkers,
                  const std::function<void(DovadoTesting::Tool&)>& setup) {
  if (allWorkers) SetAllWorkers();
  else SetWorkerCount(1);
  Image* frame = isFloat ? FloatFrame() : IntFrame();
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_MatchColor", frame);
  if (!flow.Ready()) return;
  setup(flow.Get());
  // The copies always use every worker, so that the ratio with one worker shows the scaling.
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  const auto row = isFloat ? &CopyRow<FltPixel> : &CopyRow<Pixel>;
  double tool = 0.0, copy = 0.0, fresh = 0.0;
  for (auto _ : state) {
    if (!allWorkers) SetWorkerCount(1);
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    tool += Seconds(start);
    SetAllWorkers();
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
  state.counters["workers"] = allWorkers ? GetWorkerCount() : 1;
  SetAllWorkers();
  dest->Recycle();
}

// Three pairs with a midtone that bends every channel by its own power curve: the integer render
// builds the whole table, the float render evaluates the curves per pixel.
void Curves(DovadoTesting::Tool& tool) {
  tool.Input("Whatitshouldbe2Red").Set(0.25);
  tool.Input("Whatitshouldbe2Green").Set(0.6);
  tool.Input("Whatitshouldbe2Blue").Set(0.4);
}

void BM_MatchColor_Curves16(benchmark::State& s) { ToolOverCopy(s, false, true, Curves); }
void BM_MatchColor_CurvesFloat(benchmark::State& s) { ToolOverCopy(s, true, true, Curves); }
void BM_MatchColor_Curves16_OneWorker(benchmark::State& s) { ToolOverCopy(s, false, false, Curves); }
BENCHMARK(BM_MatchColor_Curves16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchColor_CurvesFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchColor_Curves16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
