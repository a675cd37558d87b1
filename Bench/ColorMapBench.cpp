// The Color Map tool rendered through the document on a 3840 x 2160 16-bit frame, timed in the
// same run against a plain multi-threaded copy of the frame through the host's row access. The
// argument is the worker count (0: all the machine has), so that one worker and all can be set
// side by side. Manual mode is the tool's threaded path; Automatic adds its serial colour search.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void SetWorkers(int count) {
  if (count > 0) SetWorkerCount(count);
  else SetAllWorkers();
}

// Three colours that cover scattered parts of the frame, mapped as UV.
void Configure(DovadoTesting::Tool& tool, bool automatic) {
  tool.Input("Map Type").Set(0.0);
  tool.Input("Tolerance").Set(0.1);
  tool.Input("Other Pixels").Set(1.0);
  if (automatic) {
    tool.Input("Mode").Set(1.0);
    tool.Input("Opacity Minimum").Set(0.5);
    return;
  }
  const double colours[3][3] = {{0.2, 0.3, 0.5}, {0.6, 0.1, 0.4}, {0.9, 0.8, 0.2}};
  const char* const names[3][3] = {{"Color1Red", "Color1Green", "Color1Blue"},
                                   {"Color2Red", "Color2Green", "Color2Blue"},
                                   {"Color3Red", "Color3Green", "Color3Blue"}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) tool.Input(names[i][c]).Set(colours[i][c]);
}

void ColorMapOverCopy(benchmark::State& state, bool automatic) {
  SetWorkers(int(state.range(0)));
  Image* frame = IntFrame();
  ToolFlow flow(state, "Talvix", "VessikLantry.VX_ColorMap", frame);
  if (!flow.Ready()) return;
  Configure(flow.Get(), automatic);
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  double tool = 0.0, copy = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    tool += Seconds(start);
    start = std::chrono::steady_clock::now();
    RunOnWorkers(kHeight, &CopyRow<Pixel>, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = tool / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? tool / copy : 0.0;
  state.counters["workers"] = GetWorkerCount();
  dest->Recycle();
  SetAllWorkers();
}

void BM_ColorMap_Manual16(benchmark::State& s) { ColorMapOverCopy(s, false); }
void BM_ColorMap_Automatic16(benchmark::State& s) { ColorMapOverCopy(s, true); }
BENCHMARK(BM_ColorMap_Manual16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorMap_Automatic16)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
