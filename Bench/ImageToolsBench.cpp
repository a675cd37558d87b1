// The Beams, Extrude (radial), Sort, Noise, Bevel and Matte Cleaner tools rendered through the
// document on a 3840 x 2160 16-bit frame with all worker threads, each beside same-run
// multi-threaded copies of the frame, and once more on a single worker to show how it scales.
// The frame has opaque discs on a transparent ground, so that the tools that work on edges and
// on what lies behind transparent pixels have both.
#include <sys/resource.h>

#include <cmath>

#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

struct Tool {
  const char* id;
  void (*setup)(DovadoTesting::Tool&);
};

// Short streaks keep a render near a second: the cost grows with the streak's length.
void ShortBeams(DovadoTesting::Tool& t) { t.Input("Length").Set(0.03); }
void RadialExtrude(DovadoTesting::Tool& t) {
  t.Input("Perspective type").Set(1.0);
  t.Input("Length").Set(0.02);
}
void Defaults(DovadoTesting::Tool&) {}

const Tool kBeams{"VessikLantry.VX_Beams", ShortBeams};
const Tool kExtrude{"VessikLantry.VX_Extrude", RadialExtrude};
const Tool kSort{"VessikLantry.VX_Sort", Defaults};
const Tool kNoise{"VessikLantry.VX_Noise", Defaults};
const Tool kBevel{"VessikLantry.VX_Bevel", Defaults};
const Tool kMatteCleaner{"VessikLantry.VX_MatteCleaner", Defaults};

// The processor time of the whole process, every thread counted.
double ProcessSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Besides the times, the processor time per iteration (render and copies, all threads): when it
// is about the same on all workers as on one, the render divides its work without overhead and
// its speed-up is bounded only by the cores the machine has free.
void Run(benchmark::State& state, const Tool& tool, ToolWorkers workers) {
  const double before = ProcessSeconds();
  ToolOverCopy(state, tool.id, DiscFrame(), tool.setup, workers);
  if (state.iterations() > 0) state.counters["cpu_ms"] = (ProcessSeconds() - before) / double(state.iterations()) * 1e3;
}

#define IMAGE_TOOL_BENCH(Name, tool)                                                            \
  void BM_##Name(benchmark::State& s) { Run(s, tool, ToolWorkers::All); }                      \
  void BM_##Name##_OneWorker(benchmark::State& s) { Run(s, tool, ToolWorkers::One); }          \
  BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);           \
  BENCHMARK(BM_##Name##_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

IMAGE_TOOL_BENCH(Beams, kBeams)
IMAGE_TOOL_BENCH(ExtrudeRadial, kExtrude)
IMAGE_TOOL_BENCH(Sort, kSort)
IMAGE_TOOL_BENCH(Noise, kNoise)
IMAGE_TOOL_BENCH(Bevel, kBevel)
IMAGE_TOOL_BENCH(MatteCleaner, kMatteCleaner)

}  // namespace
