// The host's cost around a tool: the test plug-in's invert tool rendered through the document
// (request, worker dispatch of one chunk per row, per-pixel row access, result image) against a
// plain multi-threaded copy of the same pixels through the same row access.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

Image* Picture() { return IntFrame(); }

class InvertFlow : public ToolFlow {
 public:
  explicit InvertFlow(benchmark::State& state) : ToolFlow(state, "InvertTestPlugin", "HostTest.InvertTool", Picture()) {}
};

void BM_HostInvert4K(benchmark::State& state) {
  SetAllWorkers();
  InvertFlow flow(state);
  if (!flow.Ready()) return;
  for (auto _ : state) flow.Render();
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
  state.counters["workers"] = GetWorkerCount();
}
BENCHMARK(BM_HostInvert4K)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowCopy4K(benchmark::State& state) {
  SetAllWorkers();
  Image* dest = Picture()->CopyOfImage(true);
  CopyJob job{Picture(), dest};
  for (auto _ : state) {
    RunOnWorkers(kHeight, &CopyRow<Pixel>, &job);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 8);
  dest->Recycle();
}
BENCHMARK(BM_RowCopy4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// All three in one run, alternating, so that the ratios compare like with like: the render
// against a copy into a destination already in memory, and against a copy into a new image as
// the render makes one.
void BM_InvertOverCopy4K(benchmark::State& state) {
  SetAllWorkers();
  InvertFlow flow(state);
  if (!flow.Ready()) return;
  RenderOverCopy(state, flow, Picture(), ToolWorkers::All, "invert_ms");
}
BENCHMARK(BM_InvertOverCopy4K)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
