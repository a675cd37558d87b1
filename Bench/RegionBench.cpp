// Region membership is asked per vertex and per pixel by the scene and data tools: IsIn of
// every region type over a million points.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Effects3D/KRegion3D.h"
#include "KImage.h"
#include "KLookUpTable.h"

namespace {

// A million points, shared by both benchmarks; SetItemsProcessed multiplies the iteration count by
// this size, so results read as queries per second.
constexpr size_t kPoints = 1000000;

// The points are built once, on the first call, and the same array is then reused by every
// benchmark and argument. The seed is fixed, so every run queries the same positions.
const std::vector<KVector3>& Points() {
  static const std::vector<KVector3> points = [] {
    std::vector<KVector3> p(kPoints);
    uint32_t v = 12345;
    auto next = [&v] {
      // The multiply and add wrap modulo 2^32 because v is an unsigned 32-bit value.
      v = v * 1103515245u + 12345u;
      // Bits 8 to 23 give 0..65535, which maps onto [-2, 2]: 0 gives -2, 65535 gives 2, and 32768
      // gives about 0.00003.
      return float((v >> 8) & 0xffff) / 65535.0f * 4.0f - 2.0f;
    };
    // Each point takes three successive draws, in x, y, z order, so changing this order changes
    // every point.
    for (KVector3& q : p) q.Set(next(), next(), next());
    return p;
  }();
  return points;
}

// Every region gets this same matrix, so the region types are compared under one placement. The
// softness is applied equally on all three axes.
void Place(KRegion3D* r, float softness) {
  KMatrix4 m;
  m.Move(0.1f, -0.2f, 0.3f);
  m.RotZ(0.4f);
  m.Scale(1.5f, 1.5f, 1.5f);
  r->Set(m, false, KVector3(softness, softness, softness));
}

std::unique_ptr<KRegion3D> Primitive(KRegion3DType type) {
  std::unique_ptr<KRegion3D> r(new KRegion3D(type));
  // Primitives get a softness of 0.3; the combined and image regions below pass 0.
  Place(r.get(), 0.3f);
  return r;
}

// kind is an int rather than the enum, so the negated image type can be passed as its own case.
std::unique_ptr<KRegion3D> MakeRegion(int kind) {
  switch (kind) {
    case KRT_Merge:
    case KRT_Transform:
    case KRT_Modify: {
      // Both inputs are freed when this block ends, after SetInputs has been called.
      const std::unique_ptr<KRegion3D> sphere = Primitive(KRT_Sphere);
      const std::unique_ptr<KRegion3D> cube = Primitive(KRT_Cube);
      std::unique_ptr<KRegion3D> r(new KRegion3D(KRegion3DType(kind)));
      // Only Merge gets the cube as a second input; Transform and Modify get the sphere alone.
      r->SetInputs(sphere.get(), kind == KRT_Merge ? cube.get() : nullptr, KRM_Union);
      if (kind == KRT_Modify) r->SetModify(0.1f, 1.5f, 0.5f, nullptr);
      Place(r.get(), 0.0f);
      return r;
    }
    case KRT_Image:
    case -KRT_Image: {
      KImage image(640, 480, 1.0f, false);
      std::unique_ptr<KRegion3D> r(new KRegion3D(KRT_Image));
      // Both image cases build a KRT_Image region. The sign of kind only picks the sixth argument:
      // 1 for KRT_Image, 0 for -KRT_Image.
      r->SetImage(&image, 4, 2, KRMAP_Planar, kind > 0 ? 1 : 0, 100, 100, false);
      Place(r.get(), 0.0f);
      return r;
    }
    default:
      // This covers None, Plane, Cube, Shape, Sphere and Noise from the argument list.
      return Primitive(KRegion3DType(kind));
  }
}

void BM_RegionIsIn(benchmark::State& state) {
  const std::unique_ptr<KRegion3D> region = MakeRegion(int(state.range(0)));
  const std::vector<KVector3>& points = Points();
  for (auto _ : state) {
    float sum = 0.0f;
    // The results are summed and the sum is handed to DoNotOptimize, so the compiler cannot drop
    // the IsIn calls.
    for (const KVector3& p : points) sum += region->IsIn(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

void BM_RegionIsInWithCurve(benchmark::State& state) {
  std::unique_ptr<KRegion3D> region = Primitive(KRT_Sphere);
  KLookUpTable curve(nullptr);
  curve.SetCount(65536);
  // The table runs backwards: entry 0 holds 65535, and entry 65535 holds 0.
  for (int i = 0; i < 65536; ++i) curve.table[i] = uint16_t(65535 - i);
  region->SetModify(0, 1, 0, &curve);
  const std::vector<KVector3>& points = Points();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const KVector3& p : points) sum += region->IsIn(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

}  // namespace

// Argument: the region type; -6 is an image region that samples the whole image per query.
BENCHMARK(BM_RegionIsIn)
    ->ArgName("type")
    ->Arg(KRT_None)
    ->Arg(KRT_Merge)
    ->Arg(KRT_Transform)
    ->Arg(KRT_Modify)
    ->Arg(KRT_Plane)
    ->Arg(KRT_Cube)
    ->Arg(KRT_Image)
    ->Arg(-KRT_Image)
    ->Arg(KRT_Shape)
    ->Arg(KRT_Sphere)
    ->Arg(KRT_Noise)
    ->Unit(benchmark::kMillisecond);
// Runs once, with a sphere under the reversed curve, to set beside the plain sphere of
// BM_RegionIsIn.
BENCHMARK(BM_RegionIsInWithCurve)->Unit(benchmark::kMillisecond);
