// The 3-D creators and Cut 3D: each generator run from its block to host geometry beside a
// same-run reference (a copy of a prebuilt mesh's geometry, or a raw loop over the same input).
// Each measure alternates with its reference inside one iteration. Peak memory: the process's
// high-water mark after the run (VmHWM in /proc/self/status), reported as peak_mb.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Effects3D/K3ObjectCreate.h"
#include "Effects3D/K3ObjectGeometry.h"
#include "Effects3D/K3ObjectHeightfield.h"
#include "Effects3D/K3ObjectShapeCreate.h"
#include "Effects3D/K3ObjectWorldSpace.h"
#include "KImage.h"
#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

double PeakMegabytes() { return StatusMegabytes("VmHWM"); }

void Report(benchmark::State& state, double measured, double reference, const char* name, const char* refName) {
  const double n = double(state.iterations());
  state.counters[std::string(name) + "_ms"] = measured / n * 1e3;
  state.counters[std::string(refName) + "_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0 ? measured / reference : 0.0;
  state.counters["peak_mb"] = PeakMegabytes();
}

K3ObjectCreateData Sphere1M() {
  K3ObjectCreateData block;
  block.type = 1;
  block.subdivisionX = block.subdivisionY = 1000;
  return block;
}

// The sphere of a million vertices from block to host geometry, beside GeometryFromObject of the
// prebuilt mesh and a raw copy of that geometry's streams.
void BM_ObjectCreateSphere1M(benchmark::State& state) {
  const K3ObjectCreateData block = Sphere1M();
  std::unique_ptr<K3Object> prebuilt(new K3ObjectCreate(block));
  Geometry3D* built = GeometryFromObject(nullptr, prebuilt.get(), nullptr, -1);
  double create = 0.0, convert = 0.0, copy = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      std::unique_ptr<K3Object> mesh(new K3ObjectCreate(block));
      GeometryFromObject(nullptr, mesh.get(), nullptr, -1)->Recycle();
    }
    create += Seconds(start);
    start = std::chrono::steady_clock::now();
    GeometryFromObject(nullptr, prebuilt.get(), nullptr, -1)->Recycle();
    convert += Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < built->Streams.Count(); ++i) {
      const Stream* s = built->Streams.At(i);
      std::unique_ptr<char[]> raw(new char[s->ElementSize() * size_t(s->Count())]);
      std::memcpy(raw.get(), s->RawData(), s->ElementSize() * size_t(s->Count()));
      benchmark::DoNotOptimize(raw.get());
    }
    copy += Seconds(start);
  }
  built->Recycle();
  Report(state, create, convert, "create", "from_object");
  state.counters["copy_ms"] = copy / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_ObjectCreateSphere1M)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Cut 3D's work on the sphere (to a mesh, cut, back) beside the identity round trip.
void BM_Cut3DSphere1M(benchmark::State& state) {
  std::unique_ptr<K3Object> sphere(new K3ObjectCreate(Sphere1M()));
  Geometry3D* g = GeometryFromObject(nullptr, sphere.get(), nullptr, -1);
  double cut = 0.0, identity = 0.0;
  for (auto _ : state) {
    Matrix4f m;
    auto start = std::chrono::steady_clock::now();
    {
      std::unique_ptr<K3Object> mesh(GeometryToObject(g, m));
      KTransformation plane;
      plane.type = 1;
      mesh->PoliesCutPlane(plane);
      GeometryFromObject(nullptr, mesh.get(), nullptr, -1)->Recycle();
    }
    cut += Seconds(start);
    start = std::chrono::steady_clock::now();
    {
      std::unique_ptr<K3Object> mesh(GeometryToObject(g, m));
      GeometryFromObject(nullptr, mesh.get(), nullptr, -1)->Recycle();
    }
    identity += Seconds(start);
  }
  g->Recycle();
  Report(state, cut, identity, "cut", "identity");
}
BENCHMARK(BM_Cut3DSphere1M)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// World Position at 2000 x 2000 samples from a 4K float frame, beside a raw loop sampling the
// same pixels.
void BM_WorldPosition2000(benchmark::State& state) {
  KImage frame(FloatFrame(), false);
  double world = 0.0, raw = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      K3ObjectWorldSpaceData block;
      block.cellsAcross = block.cellsUp = 2000;
      block.positionMap = &frame;
      K3ObjectWorldSpace mesh(block);
      GeometryFromObject(nullptr, &mesh, nullptr, -1)->Recycle();
    }
    world += Seconds(start);
    start = std::chrono::steady_clock::now();
    double sum = 0.0;
    const float sx = float(kWidth - 1) / 2000.0f, sy = float(kHeight - 1) / 2000.0f;
    for (int i = 0; i < 2000; ++i)
      for (int j = 0; j < 2000; ++j) {
        FltPixel p{};
        frame.SamplePixelD((float(i) + 0.5f) * sx, (float(j) + 0.5f) * sy, p);
        sum += p.R + p.G + p.B;
      }
    benchmark::DoNotOptimize(sum);
    raw += Seconds(start);
  }
  Report(state, world, raw, "world_position", "raw_sampling");
}
BENCHMARK(BM_WorldPosition2000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Heightfield bars at 400 x 400 from a 4K frame, beside GeometryFromObject of the prebuilt mesh.
void BM_HeightfieldBars400(benchmark::State& state) {
  KImage frame(IntFrame(), false);
  K3ObjectHeightfieldData block;
  block.type = 1;
  block.cellsAcross = block.cellsUp = 400;
  block.mapHigh = &frame;
  K3ObjectHeightfieldData copy = block;
  K3ObjectHeightfield prebuilt(copy);
  double bars = 0.0, convert = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      K3ObjectHeightfieldData again = block;
      K3ObjectHeightfield mesh(again);
      GeometryFromObject(nullptr, &mesh, nullptr, -1)->Recycle();
    }
    bars += Seconds(start);
    start = std::chrono::steady_clock::now();
    GeometryFromObject(nullptr, &prebuilt, nullptr, -1)->Recycle();
    convert += Seconds(start);
  }
  Report(state, bars, convert, "bars", "from_object");
}
BENCHMARK(BM_HeightfieldBars400)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Shape Create 3D of a bevelled 10,000-point circle, beside GeometryFromObject of the result.
void BM_ShapeCreateBevel10k(benchmark::State& state) {
  auto* shape = new KShape();
  for (int i = 0; i < 10000; ++i) {
    const float a = 6.2831853f * float(i) / 10000.0f;
    const KVector2 p(0.4f * std::cos(a), 0.4f * std::sin(a));
    if (i == 0)
      shape->MoveTo(p);
    else
      shape->LineTo(p, i == 9999);
  }
  KShapeGroup group;
  group.Add(new KShapeList(), false);
  group.lists.back()->AddLast(shape);
  K3ObjectShapeCreateData block;
  block.shape = &group;
  block.extrusion.depth = 0.2f;
  block.extrusion.capFront = block.extrusion.capBack = true;
  block.extrusion.edgeType = 1;
  block.extrusion.bevelWidth = 0.02f;
  block.extrusion.bevelSteps = 5;
  block.extrusion.normalsSmooth = 1.0f;
  block.extrusion.normalsSmoothAngle = 10.0f;
  K3ObjectShapeCreate prebuilt(block);
  double extrude = 0.0, convert = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      K3ObjectShapeCreate mesh(block);
      GeometryFromObject(nullptr, &mesh, nullptr, -1)->Recycle();
    }
    extrude += Seconds(start);
    start = std::chrono::steady_clock::now();
    GeometryFromObject(nullptr, &prebuilt, nullptr, -1)->Recycle();
    convert += Seconds(start);
  }
  Report(state, extrude, convert, "shape_create", "from_object");
}
BENCHMARK(BM_ShapeCreateBevel10k)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
