// The Match Color tool rendered through the document on 3840 x 2160 16-bit and float frames, timed
// in the same run against plain multi-threaded copies of the frame through the host's row access:
// into an image already in memory, and into a new image (the tool makes a new one on every
// render). With all worker threads, and with one to show how the tool scales.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// Three pairs with a midtone that bends every channel by its own power curve: the integer render
// builds the whole table, the float render evaluates the curves per pixel.
void Curves(DovadoTesting::Tool& tool) {
  tool.Input("Whatitshouldbe2Red").Set(0.25);
  tool.Input("Whatitshouldbe2Green").Set(0.6);
  tool.Input("Whatitshouldbe2Blue").Set(0.4);
}

void Run(benchmark::State& state, Image* frame, ToolWorkers workers) {
  ToolOverCopy(state, "VessikLantry.VX_MatchColor", frame, Curves, workers);
}

void BM_MatchColor_Curves16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All); }
void BM_MatchColor_CurvesFloat(benchmark::State& s) { Run(s, FloatFrame(), ToolWorkers::All); }
void BM_MatchColor_Curves16_OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One); }
BENCHMARK(BM_MatchColor_Curves16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchColor_CurvesFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchColor_Curves16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
