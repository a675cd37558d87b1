// The Replace Color tool rendered through the document on 3840 x 2160 16-bit and float frames,
// timed in the same run against plain multi-threaded copies of the frame through the host's row
// access: into an image already in memory, and into a new image (the tool makes a new one on
// every render). With all worker threads, and with one to show how the tool scales.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// These results have always reported the tool's worker count as tool_workers.
void Run(benchmark::State& state, Image* frame, ToolWorkers workers, void (*setup)(DovadoTesting::Tool&)) {
  ToolOverCopy(state, "VessikLantry.VX_ReplaceColor", frame, setup, workers, "tool_workers");
}

// Around the default white with a shift of red: every pixel is tested and blended in RGB.
void RedShift(DovadoTesting::Tool& tool) {
  tool.Input("Red Correction").Set(-0.3);
  tool.Input("Red Range").Set(0.6);
}

// A free hue range in HSV: the frame goes into the working space and back.
void HueRange(DovadoTesting::Tool& tool) {
  tool.Input("Color space").Set(5.0);
  tool.Input("Type").Set(1.0);
  tool.Input("Red Low").Set(0.9);
  tool.Input("Red High").Set(1.0);
  tool.Input("Red Correction").Set(0.2);
}

void BM_ReplaceColor_Rgb16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, RedShift); }
void BM_ReplaceColor_Rgb16OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One, RedShift); }
void BM_ReplaceColor_Hsv16(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::All, HueRange); }
void BM_ReplaceColor_Hsv16OneWorker(benchmark::State& s) { Run(s, IntFrame(), ToolWorkers::One, HueRange); }
void BM_ReplaceColor_RgbFloat(benchmark::State& s) { Run(s, FloatFrame(), ToolWorkers::All, RedShift); }
BENCHMARK(BM_ReplaceColor_Rgb16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Rgb16OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Hsv16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_Hsv16OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceColor_RgbFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
