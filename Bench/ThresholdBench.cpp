// The Threshold tool rendered through the document on 3840 x 2160 16-bit and float frames with all
// worker threads, each timed in the same run against plain multi-threaded copies of the frame
// through the host's row access: into an image already in memory, and into a new image (the tool
// makes a new one on every render).
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void Run(benchmark::State& state, Image* frame, void (*setup)(DovadoTesting::Tool&),
         ToolWorkers workers = ToolWorkers::All) {
  ToolOverCopy(state, "VessikLantry.VX_Threshold", frame, setup, workers);
}

void Defaults(DovadoTesting::Tool&) {}

// Every pixel's lightness inside a wide band with several ping-pong teeth.
void SoftBand(DovadoTesting::Tool& tool) {
  tool.Input("Softness").Set(0.9);
  tool.Input("Repeat").Set(3.5);
}

// Each channel tested against its own settings, all four groups unlocked.
void EachUnlocked(DovadoTesting::Tool& tool) {
  tool.Input("Channel used as threshold").Set(5.0);
  for (const char* lock : {"Lock threshold for all color channels", "Lock Softness for all color channels",
                           "Lock Repeat for all color channels"})
    tool.Input(lock).Set(0.0);
  tool.Input("Softness Green").Set(0.5);
  tool.Input("Repeat Blue").Set(2.0);
}

void BM_Threshold_Defaults16(benchmark::State& s) { Run(s, IntFrame(), Defaults); }
void BM_Threshold_SoftBand16(benchmark::State& s) { Run(s, IntFrame(), SoftBand); }
void BM_Threshold_EachUnlocked16(benchmark::State& s) { Run(s, IntFrame(), EachUnlocked); }
void BM_Threshold_SoftBand16_OneWorker(benchmark::State& s) { Run(s, IntFrame(), SoftBand, ToolWorkers::One); }
void BM_Threshold_SoftBandFloat(benchmark::State& s) { Run(s, FloatFrame(), SoftBand); }
BENCHMARK(BM_Threshold_Defaults16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_SoftBand16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_EachUnlocked16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_SoftBand16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Threshold_SoftBandFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
