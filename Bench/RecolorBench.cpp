// The Recolor tool rendered through the document on 3840 x 2160 16-bit and float frames with all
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
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_Recolor", frame);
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

// Three pairs of greys: most pixels of the frame match none and are tested against all three.
void Defaults(DovadoTesting::Tool&) {}

// The most pairs the count allows, every pixel tested against all of them unless it matches.
void AllPairs(DovadoTesting::Tool& tool) { tool.Input("Number of colors").Set(63.0); }

// Pixels that match no pair are cleared.
void Clear(DovadoTesting::Tool& tool) { tool.Input("Other Pixels").Set(1.0); }

void BM_Recolor_Defaults16(benchmark::State& s) { ToolOverCopy(s, false, Defaults); }
void BM_Recolor_AllPairs16(benchmark::State& s) { ToolOverCopy(s, false, AllPairs); }
void BM_Recolor_Clear16(benchmark::State& s) { ToolOverCopy(s, false, Clear); }
void BM_Recolor_DefaultsFloat(benchmark::State& s) { ToolOverCopy(s, true, Defaults); }
BENCHMARK(BM_Recolor_Defaults16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_AllPairs16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_Clear16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_DefaultsFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
