// The catalogue's colour tools (Invert, Color multiplying, Hue/Saturation) rendered through the
// document on 3840 x 2160 16-bit and float frames with all worker threads, each timed in the same
// run against a plain multi-threaded copy of the same frame through the host's row access.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

enum class Setup { None, Multiply, Hue };

// Tool and copies alternate within each iteration; the figures are per-iteration means. The tool
// makes a new image on every render, so it is set beside both a copy into an image already in
// memory and a copy into a new image.
void ToolOverCopy(benchmark::State& state, const char* id, bool isFloat, Setup setup) {
  SetAllWorkers();
  Image* frame = isFloat ? FloatFrame() : IntFrame();
  ToolFlow flow(state, "Talvix", id, frame);
  if (!flow.Ready()) return;
  if (setup == Setup::Multiply) {
    flow.Get().Input("Type").Set(3.0);
    flow.Get().Input("ColorRed").Set(0.5);
  } else if (setup == Setup::Hue) {
    flow.Get().Input("Hue").Set(0.3);
  }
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

void BM_ColourTool_Invert16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Invert", false, Setup::None); }
void BM_ColourTool_InvertFloat(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Invert", true, Setup::None); }
void BM_ColourTool_Multiply16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Color", false, Setup::Multiply); }
void BM_ColourTool_MultiplyFloat(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Color", true, Setup::Multiply); }
void BM_ColourTool_HueSat16(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_HueSaturation", false, Setup::Hue);
}
void BM_ColourTool_HueSatFloat(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_HueSaturation", true, Setup::Hue);
}
BENCHMARK(BM_ColourTool_Invert16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_InvertFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_Multiply16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_MultiplyFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSat16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSatFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
