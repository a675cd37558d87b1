// The Dither tool rendered through the document on 3840 x 2160 16-bit and float frames, timed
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
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_Dither", frame);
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

// Floyd & Steinberg runs as one chunk, since each row takes the error of the one before; the
// other methods run a row a chunk.
void Method(DovadoTesting::Tool& tool, double method) {
  tool.Input("Output bits for each channel").Set(3.0);
  tool.Input("Dither method").Set(method);
}
void None(DovadoTesting::Tool& t) { Method(t, 0.0); }
void Ordered(DovadoTesting::Tool& t) { Method(t, 1.0); }
void Simple(DovadoTesting::Tool& t) { Method(t, 2.0); }
void Floyd(DovadoTesting::Tool& t) { Method(t, 3.0); }
void OrderedYuv(DovadoTesting::Tool& t) {
  Method(t, 1.0);
  t.Input("Color space").Set(2.0);
}

void BM_Dither_None16(benchmark::State& s) { ToolOverCopy(s, false, true, None); }
void BM_Dither_Ordered16(benchmark::State& s) { ToolOverCopy(s, false, true, Ordered); }
void BM_Dither_Ordered16_OneWorker(benchmark::State& s) { ToolOverCopy(s, false, false, Ordered); }
void BM_Dither_OrderedYuv16(benchmark::State& s) { ToolOverCopy(s, false, true, OrderedYuv); }
void BM_Dither_Simple16(benchmark::State& s) { ToolOverCopy(s, false, true, Simple); }
void BM_Dither_Simple16_OneWorker(benchmark::State& s) { ToolOverCopy(s, false, false, Simple); }
void BM_Dither_FloydSteinberg16(benchmark::State& s) { ToolOverCopy(s, false, true, Floyd); }
void BM_Dither_OrderedFloat(benchmark::State& s) { ToolOverCopy(s, true, true, Ordered); }
void BM_Dither_FloydSteinbergFloat(benchmark::State& s) { ToolOverCopy(s, true, true, Floyd); }
BENCHMARK(BM_Dither_None16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_Ordered16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_Ordered16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_OrderedYuv16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_Simple16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_Simple16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_FloydSteinberg16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_OrderedFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dither_FloydSteinbergFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
