// The pack, growth, histogram and streak tools on a 3840 x 2160 16-bit frame of opaque discs on a
// transparent ground. Row-parallel tools run on all workers beside same-run multi-threaded copies;
// the drawing tools (Pack, Rasterize) also on one worker, whose time the all-worker render should
// beat by the worker count; the tools whose work is serial by nature (Pack's placement, the ring
// walks, Spread) beside a same-run copy of the frame on one thread.
#include <cmath>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// Opaque everywhere but one pixel a disc cell, so that Spread has passes to make.
Image* SeedFrame() {
  static Image* frame = DovadoTesting::MakeImage(kWidth, kHeight, [](int x, int y) {
    Dovado::Pixel p;
    const bool seed = x % 480 == 240 && y % 480 == 240;
    p.A = seed ? 65535 : 0;
    p.R = seed ? uint32_t(x * 17 & 0xFFFF) : 0;
    p.G = seed ? uint32_t(y * 29 & 0xFFFF) : 0;
    return p;
  });
  return frame;
}

using Setup = void (*)(DovadoTesting::Tool&);

void Defaults(DovadoTesting::Tool&) {}
void Painterly(DovadoTesting::Tool& t) { t.Input("Radius").Set(5.0); }
void BlurSpace(DovadoTesting::Tool& t) {
  t.Input("Color space").Set(5.0);
  t.Input("Blur Filter").Set(3.0);
}
void Pack(DovadoTesting::Tool& t) {
  t.Input("Maximum Elements").Set(10000.0);
  t.Input("Size Maximum").Set(0.01);
}
void Rasterize(DovadoTesting::Tool& t) { t.Input("Size").Set(0.002); }
void Spread(DovadoTesting::Tool& t) { t.Input("Iterations").Set(128.0); }

void All(benchmark::State& state, const char* id, Setup setup) { ToolOverCopy(state, id, DiscFrame(), setup); }
void One(benchmark::State& state, const char* id, Setup setup) {
  ToolOverCopy(state, id, DiscFrame(), setup, ToolWorkers::One);
}

// The render beside a copy of the frame made on the calling thread alone.
void Serial(benchmark::State& state, const char* id, Setup setup, Image* frame) {
  SetAllWorkers();
  ToolFlow flow(state, "Talvix", id, frame);
  if (!flow.Ready()) return;
  setup(flow.Get());
  Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  double render = 0.0, copy = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    render += Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int y = 0; y < kHeight; ++y) CopyRow<Dovado::Pixel>(&job, y);
    benchmark::ClobberMemory();
    copy += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = render / n * 1e3;
  state.counters["serial_copy_ms"] = copy / n * 1e3;
  state.counters["ratio"] = copy > 0.0 ? render / copy : 0.0;
  dest->Recycle();
}

#define ALL_BENCH(Name, id, setup)                                  \
  void BM_##Name(benchmark::State& s) { All(s, id, setup); }        \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#define SCALING_BENCH(Name, id, setup)                                          \
  void BM_##Name(benchmark::State& s) { All(s, id, setup); }                    \
  void BM_##Name##_OneWorker(benchmark::State& s) { One(s, id, setup); }        \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2); \
  BENCHMARK(BM_##Name##_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

#define SERIAL_BENCH(Name, id, setup, frame)                              \
  void BM_##Name(benchmark::State& s) { Serial(s, id, setup, frame()); }  \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

ALL_BENCH(Painterly, "VessikLantry.VX_Painterly", Painterly)
ALL_BENCH(Fragments, "VessikLantry.VX_Fragments", Defaults)
ALL_BENCH(Grow, "VessikLantry.VX_Grow", Defaults)
ALL_BENCH(Find, "VessikLantry.VX_Find", Defaults)
ALL_BENCH(BlurSpaceHSVGaussian, "VessikLantry.VX_BlurSpace", BlurSpace)
ALL_BENCH(Analyzer, "VessikLantry.VX_Analyzer", Defaults)
SCALING_BENCH(Pack, "VessikLantry.VX_Pack", Pack)
SCALING_BENCH(Rasterize, "VessikLantry.VX_Rasterize", Rasterize)
SERIAL_BENCH(PackPlacement, "VessikLantry.VX_Pack", Pack, DiscFrame)
SERIAL_BENCH(Flur, "VessikLantry.VX_Flur", Defaults, DiscFrame)
SERIAL_BENCH(Microwaves, "VessikLantry.VX_Microwaves", Defaults, DiscFrame)
SERIAL_BENCH(Spread, "VessikLantry.VX_Spread", Spread, SeedFrame)

}  // namespace
