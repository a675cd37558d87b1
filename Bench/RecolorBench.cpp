// The Recolor tool rendered through the document on 3840 x 2160 16-bit and float frames with all
// worker threads, each timed in the same run against plain multi-threaded copies of the frame
// through the host's row access: into an image already in memory, and into a new image (the tool
// makes a new one on every render).
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void Run(benchmark::State& state, Image* frame, void (*setup)(DovadoTesting::Tool&),
         ToolWorkers workers = ToolWorkers::All) {
  ToolOverCopy(state, "VessikLantry.VX_Recolor", frame, setup, workers);
}

// Three pairs of greys: most pixels of the frame match none and are tested against all three.
void Defaults(DovadoTesting::Tool&) {}

// The most pairs the count allows, every pixel tested against all of them unless it matches.
void AllPairs(DovadoTesting::Tool& tool) { tool.Input("Number of colors").Set(63.0); }

// Pixels that match no pair are cleared.
void Clear(DovadoTesting::Tool& tool) { tool.Input("Other Pixels").Set(1.0); }

void BM_Recolor_Defaults16(benchmark::State& s) { Run(s, IntFrame(), Defaults); }
void BM_Recolor_AllPairs16(benchmark::State& s) { Run(s, IntFrame(), AllPairs); }
void BM_Recolor_Clear16(benchmark::State& s) { Run(s, IntFrame(), Clear); }
void BM_Recolor_AllPairs16_OneWorker(benchmark::State& s) { Run(s, IntFrame(), AllPairs, ToolWorkers::One); }
void BM_Recolor_DefaultsFloat(benchmark::State& s) { Run(s, FloatFrame(), Defaults); }
BENCHMARK(BM_Recolor_Defaults16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_AllPairs16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_Clear16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_AllPairs16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recolor_DefaultsFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
