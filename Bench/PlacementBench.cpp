// The placement tools Canvas, Push, Planes, Merge and Bone and Projection rendered through the
// document on 3840 x 2160 frames with all worker threads and with one, each timed in the same run
// against plain multi-threaded copies of the frame through the host's row access. Canvas and Push
// with identity settings are the copy's direct rivals.
#include "BenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

using Setup = void (*)(ToolFlow&);

void Run(benchmark::State& state, const char* id, Image* frame, Setup setup, ToolWorkers workers) {
  FedToolOverCopy(state, id, frame, setup, workers);
}

void Identity(ToolFlow&) {}

// A half turn with a centred crop that extends the frame: every pixel read from elsewhere.
void CanvasTurned(ToolFlow& flow) {
  flow.Get().Input("Rotation").Set(1.0);
  flow.Get().Input("Crop").Set(1.0);
  flow.Get().Input("Width").Set(4000.0);
  flow.Get().Input("Height").Set(2000.0);
}

void PushWithMap(ToolFlow& flow) {
  flow.Feed("Deformation map", FloatFrame());
  flow.Get().Input("Push X").Set(0.25);
  flow.Get().Input("Push Y").Set(0.125);
}

// The frame as a plane turned about both axes over itself, pixel filtering.
void PlaneTurned(ToolFlow& flow) {
  flow.Feed("Plane 1", IntFrame());
  flow.Get().Input("Plane Angle Y 1").Set(30.0);
  flow.Get().Input("Plane Angle X 1").Set(10.0);
}

// The frame placed over itself at its own size, area filtering (the default), no wrap.
void MergePlaced(ToolFlow& flow) { flow.Feed("Foreground", IntFrame()); }

// The frame on the top and the four sides of the dome, with the frame combined over it.
void DomeFull(ToolFlow& flow) {
  for (const char* face : {"Top", "Front", "Back", "Left", "Right", "Image to be combined"})
    flow.Feed(face, IntFrame());
  flow.Get().Input("Camera Angle").Set(100.0);
}

constexpr const char* kCanvas = "VessikLantry.VX_Canvas";
constexpr const char* kPush = "VessikLantry.VX_Push";
constexpr const char* kPlanes = "VessikLantry.VX_Planes";
constexpr const char* kMerge = "VessikLantry.VX_MergeAndBone";
constexpr const char* kProject = "VessikLantry.VX_Project";

void BM_Canvas_Identity16(benchmark::State& s) { Run(s, kCanvas, IntFrame(), Identity, ToolWorkers::All); }
void BM_Canvas_IdentityFloat(benchmark::State& s) { Run(s, kCanvas, FloatFrame(), Identity, ToolWorkers::All); }
void BM_Canvas_Turned16(benchmark::State& s) { Run(s, kCanvas, IntFrame(), CanvasTurned, ToolWorkers::All); }
void BM_Canvas_Turned16_OneWorker(benchmark::State& s) { Run(s, kCanvas, IntFrame(), CanvasTurned, ToolWorkers::One); }
void BM_Push_Identity16(benchmark::State& s) { Run(s, kPush, IntFrame(), Identity, ToolWorkers::All); }
void BM_Push_IdentityFloat(benchmark::State& s) { Run(s, kPush, FloatFrame(), Identity, ToolWorkers::All); }
void BM_Push_Map16(benchmark::State& s) { Run(s, kPush, IntFrame(), PushWithMap, ToolWorkers::All); }
void BM_Push_Map16_OneWorker(benchmark::State& s) { Run(s, kPush, IntFrame(), PushWithMap, ToolWorkers::One); }
void BM_Planes_Turned16(benchmark::State& s) { Run(s, kPlanes, IntFrame(), PlaneTurned, ToolWorkers::All); }
void BM_Planes_Turned16_OneWorker(benchmark::State& s) { Run(s, kPlanes, IntFrame(), PlaneTurned, ToolWorkers::One); }
void BM_MergeAndBone_Placed16(benchmark::State& s) { Run(s, kMerge, IntFrame(), MergePlaced, ToolWorkers::All); }
void BM_MergeAndBone_Placed16_OneWorker(benchmark::State& s) {
  Run(s, kMerge, IntFrame(), MergePlaced, ToolWorkers::One);
}
void BM_Projection_Dome16(benchmark::State& s) { Run(s, kProject, IntFrame(), DomeFull, ToolWorkers::All); }
void BM_Projection_Dome16_OneWorker(benchmark::State& s) { Run(s, kProject, IntFrame(), DomeFull, ToolWorkers::One); }

#define PLACEMENT_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)
PLACEMENT_BENCH(BM_Canvas_Identity16);
PLACEMENT_BENCH(BM_Canvas_IdentityFloat);
PLACEMENT_BENCH(BM_Canvas_Turned16);
PLACEMENT_BENCH(BM_Canvas_Turned16_OneWorker);
PLACEMENT_BENCH(BM_Push_Identity16);
PLACEMENT_BENCH(BM_Push_IdentityFloat);
PLACEMENT_BENCH(BM_Push_Map16);
PLACEMENT_BENCH(BM_Push_Map16_OneWorker);
PLACEMENT_BENCH(BM_Planes_Turned16);
PLACEMENT_BENCH(BM_Planes_Turned16_OneWorker);
PLACEMENT_BENCH(BM_MergeAndBone_Placed16);
PLACEMENT_BENCH(BM_MergeAndBone_Placed16_OneWorker);
PLACEMENT_BENCH(BM_Projection_Dome16);
PLACEMENT_BENCH(BM_Projection_Dome16_OneWorker);

}  // namespace
