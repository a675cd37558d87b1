// Data Create 3D with a data set of 100,000 points: what a copy of its surface data costs when the
// host copies it (CopyTagList), set beside two references of the same run: building that data's
// geometry, the work every geometry request of the node does anyway, and a deep copy of the data
// set, what a copy that does not share it pays. ratio = copy / geometry, ratio_deep = deep copy /
// geometry.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "BenchSupport.h"
#include "DovadoTesting/Harness.h"
#include "KData.h"
#include "KDataChannel.h"
#include "KOperatorDataCreate3D.h"

namespace {

constexpr int kPoints = 100000;

void BM_DataCreate3DCopy100k(benchmark::State& state) {
  DovadoTesting::Harness harness;
  auto* data = new KData(KDataType(0));
  auto* position = new KDataChannel("position", KPT_Point3D, kPoints);
  auto* colour = new KDataChannel("color", KPT_Color, kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const float t = float(i) * 0.001f;
    position->SetVector3(i, KVector3(std::cos(t), std::sin(t), float(i) / kPoints), 0);
  }
  colour->SetFloatConstant(0.5f);
  data->AddChannel(position);
  data->AddChannel(colour);
  auto* surface = new KDataDataCreate3D(&harness.Doc());
  K3ObjectDataData block;
  block.data = data;
  block.positionName = "position";
  block.colorName = "color";
  // As a request hands its block over: the surface data keeps a copy of the data set.
  surface->SetBlock(block);
  delete data;

  double copy = 0.0, deep = 0.0, geometry = 0.0;
  Dovado::TagList tags;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Dovado::Data3D* copied = surface->CopyTagList(tags);
    benchmark::DoNotOptimize(copied);
    copy += BenchSupport::Seconds(start);
    copied->Recycle();
    start = std::chrono::steady_clock::now();
    KData* deepCopy = surface->block.data->CopyOf();
    benchmark::DoNotOptimize(deepCopy);
    deep += BenchSupport::Seconds(start);
    delete deepCopy;
    start = std::chrono::steady_clock::now();
    Dovado::Geometry3D* built = surface->CreateGeometryTagList(tags);
    benchmark::DoNotOptimize(built);
    geometry += BenchSupport::Seconds(start);
    if (built) built->Recycle();
  }
  const double n = double(state.iterations());
  state.counters["copy_ms"] = copy / n * 1e3;
  state.counters["geometry_ms"] = geometry / n * 1e3;
  state.counters["deep_copy_ms"] = deep / n * 1e3;
  state.counters["ratio"] = geometry > 0.0 ? copy / geometry : 0.0;
  state.counters["ratio_deep"] = geometry > 0.0 ? deep / geometry : 0.0;
  surface->Recycle();
}

}  // namespace

BENCHMARK(BM_DataCreate3DCopy100k)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
