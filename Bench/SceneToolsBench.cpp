// The scene tools on the million-vertex grid, each beside the identity scene tool of the 3-D test
// plug-in on the same scene in the same iteration; Vertex Play 3D weighted by a three-deep merge
// region; Connect 3D over all pairs and along a chain of nearest points beside a bare loop over the
// same pairs, with the peak resident size after each.
#include <sys/resource.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "Effects3D/K3Object.h"
#include "Effects3D/KEffectConnect3D.h"
#include "Scene3DBenchSupport.h"

using namespace Dovado;
using namespace BenchSupport;
using namespace Scene3DBench;

namespace {

// A tool id, input values set by name before rendering, and whether ConnectRegion attaches a merge
// region.
struct ToolCase {
  const char* id;
  std::vector<std::pair<const char*, double>> settings;
  bool region;
};

// These are indexed by range(0), which is 0 to 4 to match DenseRange(0, 4). The last entry repeats
// Vertex Play 3D with the region attached.
const ToolCase kCases[] = {
    {"VessikLantry.VX_Kill3D", {{"Range Max", 0.5}, {"Dead Scale", 0.5}}, false},
    {"VessikLantry.VX_VertexPlay3D", {{"Offset Y", 1.0}, {"Offset Jitter X", 0.1}}, false},
    {"VessikLantry.VX_PolyPlay3D", {{"Normal Offset Z", 0.1}, {"Normal Scale X", 0.5}}, false},
    {"VessikLantry.VX_Objectify3D", {{"Object Opacity", 0.5}}, false},
    {"VessikLantry.VX_VertexPlay3D", {{"Offset Y", 1.0}}, true},
};

// rMerge(rMerge(rMerge(sphere, cube), plane), noise) into the tool's "Region".
void ConnectRegion(DovadoTesting::Harness& h, const DovadoTesting::Tool& tool) {
  DovadoTesting::Tool leaves[] = {h.CreateTool("VessikLantry.VX_Region3DSphere"),
                                  h.CreateTool("VessikLantry.VX_Region3DCube"),
                                  h.CreateTool("VessikLantry.VX_Region3DPlane"),
                                  h.CreateTool("VessikLantry.VX_Region3DNoise")};
  // The chain grows one merge at a time: after k = 1 it is merge(sphere, cube), after k = 2
  // merge(that, plane), and after k = 3 merge(that, noise).
  DovadoTesting::Tool below = leaves[0];
  for (int k = 1; k < 4; ++k) {
    DovadoTesting::Tool merge = h.CreateTool("VessikLantry.VX_Region3DMerge");
    h.Connect(below, "Output", merge, "Region 1");
    h.Connect(leaves[k], "Output", merge, "Region 2");
    below = merge;
  }
  h.Connect(below, "Output", tool, "Region");
}

void BM_SceneTool1M(benchmark::State& state) {
  std::string error;
  // Because of short-circuiting, Talvix is loaded only after the test plug-in succeeds, and error
  // holds the first failure's message.
  if (!Plugin("Scene3DTestPlugin", &error) || !Plugin("Talvix", &error)) {
    state.SkipWithError(("a plug-in did not load: " + error).c_str());
    return;
  }
  EnterGridScene();
  Journal::Enable(false);
  const ToolCase& c = kCases[state.range(0)];
  // The first 13 characters are "VessikLantry.", so the label starts at the VX_ name.
  state.SetLabel(std::string(c.id + 13) + (c.region ? " with a merge region" : ""));
  DovadoTesting::Harness h;
  DovadoTesting::Tool source = h.CreateTool("Bench.GridScene");
  DovadoTesting::Tool identity = h.CreateTool("Test3D.Identity");
  DovadoTesting::Tool tool = h.CreateTool(c.id);
  h.Connect(source, "Output", identity, "SceneInput");
  h.Connect(source, "Output", tool, "SceneInput");
  for (const auto& s : c.settings) tool.Input(s.first).Set(s.second);
  if (c.region) ConnectRegion(h, tool);
  double measured = 0.0, reference = 0.0;
  // Both tools are invalidated before rendering, so neither reuses a cached result. The tool and
  // the identity tool read the same source in the same iteration.
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    h.Doc().Invalidate(tool.Get());
    DovadoTesting::Held out = h.Render(tool);
    benchmark::DoNotOptimize(out.Get());
    measured += Seconds(start);
    start = std::chrono::steady_clock::now();
    h.Doc().Invalidate(identity.Get());
    DovadoTesting::Held same = h.Render(identity);
    benchmark::DoNotOptimize(same.Get());
    reference += Seconds(start);
  }
  // Times are averaged per iteration. A ratio above 1 means the tool took longer than the identity
  // tool, and the guard leaves 0 if the reference measured nothing.
  const double n = double(state.iterations());
  state.counters["tool_ms"] = measured / n * 1e3;
  state.counters["identity_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? measured / reference : 0.0;
}
BENCHMARK(BM_SceneTool1M)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Points scattered in a cube of side 20, so that a few pairs lie within "Length Maximum".
std::unique_ptr<K3Object> Points(int n) {
  std::unique_ptr<K3Object> mesh(new K3Object());
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(0.0f, 20.0f);
  for (int i = 0; i < n; ++i)
    mesh->AddVertex(KVector3(coordinate(random), coordinate(random), coordinate(random)), KVector2(0, 0),
                    KColor(1, 1, 1, 1), 1.0f);
  return mesh;
}

// This is the process's high-water mark since it started, so it never falls between benchmarks.
// Dividing by 1024 gives megabytes where ru_maxrss is in kilobytes, as on Linux.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The reference: every pair's distance once, as the bare loop "All" cannot do without.
float PairLoop(const K3Object& mesh) {
  float sum = 0.0f;
  const int n = mesh.GetVertexCount();
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j) sum += (mesh.GetVertexPosition(j) - mesh.GetVertexPosition(i)).Length();
  return sum;
}

void BM_Connect3D(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool chain = state.range(1) != 0;
  state.SetLabel(chain ? "Continuous, Clossest" : "All");
  const std::unique_ptr<K3Object> points = Points(n);
  KEffectConnect3D connect;
  // Only the chain case changes the settings. The "All" case runs on KEffectConnect3D's defaults.
  if (chain) {
    connect.data.type = K3ObjectConnectData::kContinuous;
    connect.data.order = K3ObjectConnectData::kClosest;
    connect.data.length.high = 5.0f;
  }
  double measured = 0.0, reference = 0.0;
  int polygons = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // ProcessGeometry returns a new object, which the unique_ptr frees each iteration. polygons
    // keeps the last iteration's count.
    std::unique_ptr<K3Object> out(connect.ProcessGeometry(points.get()));
    polygons = out->GetPolyCount();
    measured += Seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PairLoop(*points));
    reference += Seconds(start);
  }
  const double iterations = double(state.iterations());
  state.counters["connect_ms"] = measured / iterations * 1e3;
  state.counters["pair_loop_ms"] = reference / iterations * 1e3;
  state.counters["ratio"] = reference > 0 ? measured / reference : 0.0;
  state.counters["polygons"] = polygons;
  state.counters["peak_MB"] = PeakMegabytes();
}
// The arguments are the point count and whether the chain settings are used.
BENCHMARK(BM_Connect3D)
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A scene of 10,000 quads duplicated 1,000 times by a data pattern and 4,096 times on a 16 x 16 x 16
// grid, each beside a loop copying the scene's root node as often.
void BM_Duplicate3D(benchmark::State& state) {
  std::string error;
  if (!Plugin("Talvix", &error)) {
    state.SkipWithError(("the plug-in did not load: " + error).c_str());
    return;
  }
  EnterGridScene();
  Journal::Enable(false);
  const bool mapped = state.range(0) != 0;
  state.SetLabel(mapped ? "Mapped Duplicate 16 x 16 x 16" : "Data Duplicate of 1,000 elements");
  DovadoTesting::Harness h;
  DovadoTesting::Tool source = h.CreateTool("Bench.SmallGridScene");
  DovadoTesting::Tool tool = h.CreateTool(mapped ? "VessikLantry.VX_MappedDuplicate3D" : "VessikLantry.VX_DataDuplicate3D");
  h.Connect(source, "Output", tool, "SceneInput");
  // Mapped copies number 16 * 16 * 16 = 4096, and the data pattern's 10 * 10 * 10 grid gives 1000.
  int copies = 4096;
  if (mapped) {
    for (const char* axis : {"Duplicates X", "Duplicates Y", "Duplicates Z"}) tool.Input(axis).Set(16.0);
  } else {
    DovadoTesting::Tool pattern = h.CreateTool("VessikLantry.VX_DataPatternCreate");
    for (const char* axis : {"Grid Number X", "Grid Number Y", "Grid Number Z"}) pattern.Input(axis).Set(10.0);
    h.Connect(pattern, "Output", tool, "Data");
    copies = 1000;
  }
  // The source is rendered once, outside timing, to give the reference a root node. in keeps that
  // scene alive through the loop.
  DovadoTesting::Held in = h.Render(source);
  const Node3D* root = DovadoTesting::AsScene(in) ? DovadoTesting::AsScene(in)->GetRootNode() : nullptr;
  if (!root) {
    state.SkipWithError("no source scene");
    return;
  }
  double measured = 0.0, reference = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    h.Doc().Invalidate(tool.Get());
    DovadoTesting::Held out = h.Render(tool, "3D Data");
    benchmark::DoNotOptimize(out.Get());
    measured += Seconds(start);
    start = std::chrono::steady_clock::now();
    std::vector<Node3D*> made;
    made.reserve(size_t(copies));
    // All copies are made before any is deleted, so they exist at the same time, like the tool's
    // copies in its output.
    for (int i = 0; i < copies; ++i) made.push_back(root->Copy());
    for (Node3D* node : made) delete node;
    reference += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = measured / n * 1e3;
  state.counters["node_copies_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? measured / reference : 0.0;
}
BENCHMARK(BM_Duplicate3D)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
