// The Dither tool rendered through the document on 3840 x 2160 16-bit and float frames, timed
// in the same run against plain multi-threaded copies of the frame through the host's row access:
// into an image already in memory, and into a new image (the tool makes a new one on every
// render). With all worker threads, and with one to show how the tool scales.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void Run(benchmark::State& state, Image* frame, ToolWorkers workers, void (*setup)(DovadoTesting::Tool&)) {
  ToolOverCopy(state, "VessikLantry.VX_Dither", frame, setup, workers);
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

void BM_Dither_None16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, None); }
void BM_Dither_Ordered16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, Ordered); }
void BM_Dither_Ordered16_OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One, Ordered); }
void BM_Dither_OrderedYuv16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, OrderedYuv); }
void BM_Dither_Simple16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, Simple); }
void BM_Dither_Simple16_OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One, Simple); }
void BM_Dither_FloydSteinberg16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, Floyd); }
void BM_Dither_OrderedFloat(benchmark::State& s) { Run(s, FloatFrame(), ToolWorkers::All, Ordered); }
void BM_Dither_FloydSteinbergFloat(benchmark::State& s) { Run(s, FloatFrame(), ToolWorkers::All, Floyd); }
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
