// The Bounding Box tool rendered through the document on 3840 x 2160 16-bit and float frames,
// timed in the same run against plain multi-threaded copies of the frame through the host's row
// access: into an image already in memory, and into a new image (the tool makes a new one on
// every render). With all worker threads, and with one to show how the tool scales.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// These results have always reported the tool's worker count as tool_workers.
void Run(benchmark::State& state, Image* frame, ToolWorkers workers, void (*setup)(DovadoTesting::Tool&)) {
  ToolOverCopy(state, "VessikLantry.VX_BoundingBox", frame, setup, workers, "tool_workers");
}

// A box found by the luminance over the whole frame, grown on every side.
void Grown(DovadoTesting::Tool& tool) {
  tool.Input("Threshold").Set(0.99);
  tool.Input("Extend Left").Set(0.01);
}

// Nothing reaches the threshold: the search finds no box and the output is transparent.
void Empty(DovadoTesting::Tool& tool) { tool.Input("Threshold").Set(1.0); }

void BM_BoundingBox_Grown16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, Grown); }
void BM_BoundingBox_Grown16OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One, Grown); }
void BM_BoundingBox_Empty16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, Empty); }
void BM_BoundingBox_GrownFloat(benchmark::State& s) { Run(s, FloatFrame(), ToolWorkers::All, Grown); }
BENCHMARK(BM_BoundingBox_Grown16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundingBox_Grown16OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundingBox_Empty16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoundingBox_GrownFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
