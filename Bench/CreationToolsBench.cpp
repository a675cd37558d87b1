// The creation, position and time tools rendered through the document on 3840 x 2160 frames, each
// timed in the same run against plain multi-threaded copies of the frame (RenderOverCopy). Generate's
// patterns also run on one worker, so that their scaling shows beside the all-worker runs.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

using Setup = std::function<void(ToolFlow&)>;

// One tool fed frame through input (null: a source tool, sized to the frame), after setup.
void Run(benchmark::State& state, const char* tool, Image* frame, const char* input, const Setup& setup,
         ToolWorkers workers = ToolWorkers::All) {
  // Resets to all workers before the flow is built, whatever worker count an earlier case left.
  SetAllWorkers();
  // The id is the catalogue prefix plus the tool, so "Gradient" becomes
  // "VessikLantry.VX_Gradient"; the temporary string lasts until the constructor returns.
  ToolFlow flow(state, "Talvix", (std::string("VessikLantry.VX_") + tool).c_str(), frame, input);
  // A plug-in that failed to load has already marked the case skipped; returning leaves no timing
  // counters.
  if (!flow.Ready()) return;
  // A tool with no image input has no image to take its size from, so it is set to 3840 x 2160 to
  // match the copies it is weighed against.
  if (!input) {
    flow.Get().Input("Width").Set(kWidth);
    flow.Get().Input("Height").Set(kHeight);
  }
  // setup runs after the size is set, so any value it sets for Width or Height wins.
  if (setup) setup(flow);
  RenderOverCopy(state, flow, frame, workers);
  // One-worker cases report 1; all-worker cases read the count back, which is all workers because
  // nothing after the reset above lowers it.
  state.counters["workers"] = workers == ToolWorkers::One ? 1 : GetWorkerCount();
}

// Captures the values by copy, so the returned setup outlives the braced list at the call; inputs
// are set in list order, so a repeated name keeps its last value.
Setup Set(std::vector<std::pair<const char*, double>> values) {
  return [values](ToolFlow& flow) {
    for (const auto& v : values) flow.Get().Input(v.first).Set(v.second);
  };
}

void BM_Gradient_Light16(benchmark::State& s) { Run(s, "Gradient", IntFrame(), "Image", Set({{"Type", 2}})); }
void BM_Gradient_Light16_OneWorker(benchmark::State& s) {
  Run(s, "Gradient", IntFrame(), "Image", Set({{"Type", 2}}), ToolWorkers::One);
}
// A null setup leaves the tool's own defaults.
void BM_Gradient_Linear16(benchmark::State& s) { Run(s, "Gradient", IntFrame(), "Image", nullptr); }
void BM_Gradient_LightFloat(benchmark::State& s) { Run(s, "Gradient", FloatFrame(), "Image", Set({{"Type", 2}})); }
// Pattern gets no input, so Run sizes it; the frame still chooses the 16-bit copies it is weighed
// against.
void BM_Pattern_Grid16(benchmark::State& s) { Run(s, "Pattern", IntFrame(), nullptr, Set({{"Fill", 1}})); }
void BM_Pattern_Honeycomb16(benchmark::State& s) { Run(s, "Pattern", IntFrame(), nullptr, Set({{"Type", 2}})); }
void BM_Contour16(benchmark::State& s) { Run(s, "Contour", IntFrame(), "Image", nullptr); }
void BM_Blobs64_16(benchmark::State& s) { Run(s, "Blobs", IntFrame(), nullptr, Set({{"Count", 64}})); }
void BM_Lines15Sets4x4_16(benchmark::State& s) {
  Run(s, "Lines", IntFrame(), nullptr, Set({{"NumberOfLineSets", 15}, {"DotLength1", 0.3}, {"Supersampling", 3}}));
}
// TimeMapper takes its image through "Input", not "Image"; offsets from -8 to 8 span 17 frames
// counting both ends.
void BM_TimeMapper17Frames16(benchmark::State& s) {
  Run(s, "TimeMapper", IntFrame(), "Input", [](ToolFlow& flow) {
    flow.Get().Input("Timeoffsetblack").Set(-8);
    flow.Get().Input("Timeoffsetwhite").Set(8);
    // The time map comes from a second source serving the same 16-bit frame.
    flow.Feed("Timemap", IntFrame());
  });
}
void BM_UV16(benchmark::State& s) {
  // The UV map is a second source serving the same frame as the image.
  Run(s, "UV", IntFrame(), "Image", [](ToolFlow& flow) { flow.Feed("UV", IntFrame()); });
}

// Generate's own patterns on float frames, all workers and one.
void Generate(benchmark::State& s, int type, ToolWorkers workers) {
  // Float frames here make RenderOverCopy copy through the FltPixel row.
  Run(s, "Generate", FloatFrame(), "Image", Set({{"Type", type}}), workers);
}
void BM_Generate_FBM(benchmark::State& s) { Generate(s, 6, ToolWorkers::All); }
void BM_Generate_FBM_OneWorker(benchmark::State& s) { Generate(s, 6, ToolWorkers::One); }
void BM_Generate_Concrete(benchmark::State& s) { Generate(s, 1, ToolWorkers::All); }
void BM_Generate_Concrete_OneWorker(benchmark::State& s) { Generate(s, 1, ToolWorkers::One); }
void BM_Generate_Plasma(benchmark::State& s) { Generate(s, 12, ToolWorkers::All); }
void BM_Generate_Plasma_OneWorker(benchmark::State& s) { Generate(s, 12, ToolWorkers::One); }
void BM_Generate_Water(benchmark::State& s) { Generate(s, 17, ToolWorkers::All); }
void BM_Generate_Water_OneWorker(benchmark::State& s) { Generate(s, 17, ToolWorkers::One); }
void BM_Generate_Worley(benchmark::State& s) { Generate(s, 18, ToolWorkers::All); }
void BM_Generate_Worley_OneWorker(benchmark::State& s) { Generate(s, 18, ToolWorkers::One); }

BENCHMARK(BM_Gradient_Light16)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed two iterations, rather than the count the library would choose.
BENCHMARK(BM_Gradient_Light16_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_Gradient_Linear16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gradient_LightFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pattern_Grid16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pattern_Honeycomb16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Contour16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blobs64_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lines15Sets4x4_16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimeMapper17Frames16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UV16)->Unit(benchmark::kMillisecond)->UseRealTime();
// The patterns are slow on one worker: a few iterations suffice.
BENCHMARK(BM_Generate_FBM)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The one-worker runs take a single iteration, so their counters are one sample, not a mean.
BENCHMARK(BM_Generate_FBM_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Generate_Concrete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Generate_Concrete_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Generate_Plasma)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Generate_Plasma_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Generate_Water)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Generate_Water_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Generate_Worley)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Generate_Worley_OneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
