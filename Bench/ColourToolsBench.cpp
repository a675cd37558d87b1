// The catalogue's colour tools (Invert, Color multiplying, Hue/Saturation) rendered through the
// document on 3840 x 2160 16-bit and float frames with all worker threads, each timed in the same
// run against a plain multi-threaded copy of the same frame through the host's row access.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

void Defaults(DovadoTesting::Tool&) {}

void Multiply(DovadoTesting::Tool& tool) {
  tool.Input("Type").Set(3.0);
  tool.Input("ColorRed").Set(0.5);
}

void Hue(DovadoTesting::Tool& tool) { tool.Input("Hue").Set(0.3); }

void BM_ColourTool_Invert16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Invert", IntFrame(), Defaults); }
void BM_ColourTool_InvertFloat(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_Invert", FloatFrame(), Defaults);
}
void BM_ColourTool_Multiply16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_Color", IntFrame(), Multiply); }
void BM_ColourTool_MultiplyFloat(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_Color", FloatFrame(), Multiply);
}
void BM_ColourTool_HueSat16(benchmark::State& s) { ToolOverCopy(s, "VessikLantry.VX_HueSaturation", IntFrame(), Hue); }
void BM_ColourTool_HueSatFloat(benchmark::State& s) {
  ToolOverCopy(s, "VessikLantry.VX_HueSaturation", FloatFrame(), Hue);
}
BENCHMARK(BM_ColourTool_Invert16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_InvertFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_Multiply16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_MultiplyFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSat16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourTool_HueSatFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
