// Shape tools end to end through the host, each beside the same work done directly in the same
// run: Shape Render of a filled and stroked 1,000-point star into a new 3840 x 2160 image against
// a new image and the shape library's own render of the same group; the Offset and Boolean tools on
// 10,000-point ellipses against the polygon-clipping library on the same points.
#include <benchmark/benchmark.h>

#include <Dovado/Image.h>
#include <Dovado/Threads.h>

#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "KImage.h"
#include "KShapeClipper.h"
#include "KShapeGroup.h"
#include "KShapeParameter.h"
#include "KShapeRenderData.h"

namespace {

using BenchSupport::kHeight;
using BenchSupport::kWidth;
using BenchSupport::Seconds;

constexpr float kFixedScale = 1e6f;

// Shapes made by Primitive Create feeding one tool: a star (2 points a step) for rendering, two
// crossing ellipses (polygons of one point a step) for the clipping tools. They stay cached; every
// Render is a new request of the tool.
class ShapeFlow {
 public:
  ShapeFlow(benchmark::State& state, const char* id, int points) : m_Harness(kWidth, kHeight) {
    Dovado::Journal::Enable(false);
    std::string error;
    if (!BenchSupport::Plugin("Talvix", &error)) {
      state.SkipWithError(("the plug-in Talvix did not load: " + error).c_str());
      return;
    }
    if (points <= 1000) {
      m_Star = Primitive(3, points / 2, 0.8, 0.4);
    } else {
      m_Star = Primitive(1, points, 0.8, 0.4);
      m_Other = Primitive(1, points, 0.4, 0.8);
    }
    m_Tool = std::make_unique<DovadoTesting::Tool>(m_Harness.CreateTool(id));
  }
  bool Ready() const { return m_Tool != nullptr; }
  DovadoTesting::Tool& Tool() { return *m_Tool; }
  void Connect(const DovadoTesting::Tool& from, const char* input) { m_Harness.Connect(from, "Output", *m_Tool, input); }
  const DovadoTesting::Tool& ShapeTool() const { return *m_Star; }
  const DovadoTesting::Tool& OtherTool() const { return *m_Other; }
  // The group a star tool hands on, held for the caller.
  DovadoTesting::Held Group(const DovadoTesting::Tool& star) { return m_Harness.Render(star); }
  void Render() {
    m_Harness.Doc().Invalidate(m_Tool->Get());
    DovadoTesting::Held result = m_Harness.Render(*m_Tool);
    benchmark::DoNotOptimize(result.Get());
  }

 private:
  std::unique_ptr<DovadoTesting::Tool> Primitive(int type, int steps, double sizeX, double sizeY) {
    auto tool = std::make_unique<DovadoTesting::Tool>(m_Harness.CreateTool("VessikLantry.VX_ShapePrimitiveCreate"));
    tool->Input("Type").Set(double(type));
    tool->Input("Steps").Set(double(steps));
    tool->Input("SizeX").Set(sizeX);
    tool->Input("SizeY").Set(sizeY);
    return tool;
  }

  DovadoTesting::Harness m_Harness;
  std::unique_ptr<DovadoTesting::Tool> m_Star, m_Other, m_Tool;
};

const KShapeGroup* GroupIn(const DovadoTesting::Held& held) {
  const auto* p = dynamic_cast<const KShapeParameter*>(held.Get());
  return p ? p->group : nullptr;
}

// The tool's render beside the reference (see SideBySide), with the worker count it ran on.
template <class Reference>
void ToolBeside(benchmark::State& state, ShapeFlow& flow, Reference reference) {
  BenchSupport::SideBySide(state, [&flow] { flow.Render(); }, reference);
  state.counters["workers"] = Dovado::GetWorkerCount();
}

void BM_ShapeRenderTool(benchmark::State& state) {
  BenchSupport::SetAllWorkers();
  ShapeFlow flow(state, "VessikLantry.VX_ShapeRender", 1000);
  if (!flow.Ready()) return;
  flow.Connect(flow.ShapeTool(), "Shape");
  const DovadoTesting::Held held = flow.Group(flow.ShapeTool());
  std::unique_ptr<KShapeGroup> group(GroupIn(held) ? GroupIn(held)->CopyOf() : nullptr);
  if (!group) return state.SkipWithError("the star has no group");
  KMatrix4 centre;
  centre.Move(0.5f, 0.5f * float(kHeight) / kWidth, 0.0f);
  group->Transform(centre);
  // A new image of the same kind, cleared, with the group rendered as the tool renders it.
  ToolBeside(state, flow, [&] {
    using namespace Dovado;
    std::unique_ptr<KImage> image(ImageFromHost(
        NewImageTagList(TagList{TagItem(IMG_Width, kWidth), TagItem(IMG_Height, kHeight)}), true));
    image->Clear();
    group->Render(image.get(), KShapeRenderData());
    benchmark::DoNotOptimize(image->image);
  });
}

void BM_ShapeOffsetTool(benchmark::State& state) {
  BenchSupport::SetAllWorkers();
  ShapeFlow flow(state, "VessikLantry.VX_ShapeOffset", 10000);
  if (!flow.Ready()) return;
  flow.Connect(flow.ShapeTool(), "Shape");
  const DovadoTesting::Held held = flow.Group(flow.ShapeTool());
  ClipperLib::Paths paths;
  PathsFromShapeGroup(paths, GroupIn(held), kFixedScale);
  ToolBeside(state, flow, [&] {
    ClipperLib::ClipperOffset offset(0.0, 0.0);
    offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, 0.01 * kFixedScale);
    benchmark::DoNotOptimize(solution.data());
  });
}

void BM_ShapeBooleanTool(benchmark::State& state) {
  BenchSupport::SetAllWorkers();
  ShapeFlow flow(state, "VessikLantry.VX_ShapeBoolean", 10000);
  if (!flow.Ready()) return;
  flow.Connect(flow.ShapeTool(), "Shape1");
  flow.Connect(flow.OtherTool(), "Shape2");
  flow.Tool().Input("Type").Set(1.0);
  const DovadoTesting::Held subjectHeld = flow.Group(flow.ShapeTool());
  const DovadoTesting::Held clipHeld = flow.Group(flow.OtherTool());
  ClipperLib::Paths subject, clip;
  PathsFromShapeGroup(subject, GroupIn(subjectHeld), kFixedScale);
  PathsFromShapeGroup(clip, GroupIn(clipHeld), kFixedScale);
  ToolBeside(state, flow, [&] {
    ClipperLib::Clipper clipper(0);
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    benchmark::DoNotOptimize(solution.data());
  });
}

}  // namespace

BENCHMARK(BM_ShapeRenderTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShapeOffsetTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ShapeBooleanTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
