// The Replace Color tool rendered through the document on 3840 x 2160 16-bit and float frames,
// timed in the same run against plain multi-threaded copies of the frame through the host's row
// access: into an image already in memory, and into a new image (the tool makes a new one on
// every render). With all worker threads, and with one to show how the tool scales.
#include <functional>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void ToolOverCopy(benchmark::State& state, bool isFloat, bool allWorkers,
                  const std::function<void(DovadoTesting::Tool&)>& setup) {
  SetAllWorkers();
  Image* frame = isFloat ? FloatFrame() : IntFrame();
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_ReplaceColor", frame);
  if (!flow.Ready()) return;
  setup(flow.Get());
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  const auto row = isFloat ? &CopyRow<FltPixel> : &CopyRow<Pixel>;
  double tool = 0.0, copy = 0.0, fresh = 0.0;
  for (auto _ : state) {
    if (!allWorkers) SetWorkerCount(1);
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    tool += Seconds(start);
    if (!allWorkers) SetAllWorkers();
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
  state.counters["tool_workers"] = allWorkers ? GetWorkerCount() : 1;
  dest->Recycle();
}

// Around the default white with a shift of red: every pixel is tested and blended in RGB.
void RedShift(DovadoTesting::Tool& tool) {
  tool.Input("Red Correction").Set(-0.3);
  tool.Input("Red Range").Set(0.6);
}

// A free hue range in HSV: the frame goes into the working space and back.
void HueRange(DovadoTesting::Tool& tool) {
  tool.Input("Color space").Set(5.0);
  tool.Input("Type").Set(1.0);
  tool.Input("Red Low").Set(0.9);
  tool.Input("Red High").Set(1.0);
  tool.Input("Red Correction").Set(0.2);
}

void BM_ReplaceColor_Rgb16(benchmark::State& s) { ToolOverCopy(s, false, true, RedShift); }
void BM_ReplaceColor_Rgb16OneWorker(benchmark::State& s) { ToolOverCopy(s, false, false, RedShift); }
void BM_ReplaceColor_Hsv16(benchmark::State& s) { ToolOverCopy(s, false, true, HueRange); }
void BM_ReplaceColor_Hsv16OneWorker(benchmark::State& s) { ToolOverCopy(s, false, false, HueRange); }
void BM_ReplaceColor_RgbFloat(benchmark::State& s) { ToolOverCopy(s, true, true, RedShift); }
BENCHMARK(BM_ReplaceColor_Rgb16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Rgb16OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Hsv16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Hsv16OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_RgbFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
