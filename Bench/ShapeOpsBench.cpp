// Shape operations on large contours: boolean union and offset of two 10,000-point contours,
// each beside the same clipping done directly on ready integer paths (the difference is the
// cost of the conversions to and from shapes), and triangulating a 10,000-point contour.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <memory>

#include "KShape.h"
#include "KShapeClipper.h"
#include "KShapeGroup.h"

namespace {

constexpr int kPoints = 10000;

// A wavy ring around (cx, 0): many short segments, no self-crossings.
void AddWavyContour(KShape& s, float cx) {
  // Angles run from 0 to 2π(1 - 1/10000). The radius swings between 0.9 and 1.1 with 40 waves per
  // turn.
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2.0 * M_PI * i / kPoints;
    const double r = 1.0 + 0.1 * std::sin(40.0 * a);
    s.To(KVector2(float(cx + r * std::cos(a)), float(r * std::sin(a))), i == 0, false);
  }
  s.Close();
}

// The centres are 0 and 0.8 and the radii are about 1, so the two rings overlap. At a scale of
// 1e6, a coordinate of 1.1 becomes 1,100,000 integer units in the paths.
struct Operands {
  KShape subject;
  KShapeGroup clip;
  KShape both;  // the two contours in one shape
  ClipperLib::Paths subjectPaths, clipPaths, bothPaths;

  Operands() {
    AddWavyContour(subject, 0.0f);
    auto* other = new KShape();
    AddWavyContour(*other, 0.8f);
    clip.Add(new KShapeList(), false);
    clip.Get(0)->AddLast(other);
    AddWavyContour(both, 0.0f);
    AddWavyContour(both, 0.8f);
    PathsFromShape(subjectPaths, &subject, 1e6f);
    PathsFromShapeGroup(clipPaths, &clip, 1e6f);
    PathsFromShape(bothPaths, &both, 1e6f);
  }
};

// The first call builds the operands, and every later call returns the same object, so conversions
// to paths happen only once.
const Operands& Shapes() {
  static const Operands operands;
  return operands;
}

void BM_BooleanUnionShape(benchmark::State& state) {
  KShapeEffectBooleanData d;
  d.type = 1;
  d.fillType = 1;
  d.clip = const_cast<KShapeGroup*>(&Shapes().clip);
  for (auto _ : state) {
    std::unique_ptr<KShape> r(Shapes().subject.BooleanOf(d));
    benchmark::DoNotOptimize(r->count);
  }
}
BENCHMARK(BM_BooleanUnionShape)->Unit(benchmark::kMillisecond);

void BM_BooleanUnionClipperDirect(benchmark::State& state) {
  for (auto _ : state) {
    ClipperLib::Paths solution;
    ClipperLib::Clipper c(0);
    c.AddPaths(Shapes().subjectPaths, ClipperLib::ptSubject, true);
    c.AddPaths(Shapes().clipPaths, ClipperLib::ptClip, true);
    c.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(solution.data());
  }
}
BENCHMARK(BM_BooleanUnionClipperDirect)->Unit(benchmark::kMillisecond);

void BM_OffsetShape(benchmark::State& state) {
  KShapeEffectOffsetData d;
  d.offset = 0.02f;
  d.joinType = 0;
  for (auto _ : state) {
    std::unique_ptr<KShape> r(Shapes().both.OffsetOf(d));
    benchmark::DoNotOptimize(r->count);
  }
}
BENCHMARK(BM_OffsetShape)->Unit(benchmark::kMillisecond);

void BM_OffsetClipperDirect(benchmark::State& state) {
  for (auto _ : state) {
    // The paths are copied on each iteration because Execute writes its result back into paths,
    // and the shared operands must stay unchanged.
    ClipperLib::Paths paths = Shapes().bothPaths;
    ClipperLib::ClipperOffset offset(0.0, 0.0);
    offset.AddPaths(paths, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    // 0.02 * 1e6 = 20,000 integer units, the same distance as the shape offset of 0.02.
    offset.Execute(paths, 0.02 * 1e6);
    benchmark::DoNotOptimize(paths.data());
  }
}
BENCHMARK(BM_OffsetClipperDirect)->Unit(benchmark::kMillisecond);

void BM_Triangulate(benchmark::State& state) {
  const KShapeEffectTriangulateData d;
  for (auto _ : state) {
    std::unique_ptr<KShape> r(Shapes().subject.TriangulateOf(d));
    benchmark::DoNotOptimize(r->count);
  }
}
BENCHMARK(BM_Triangulate)->Unit(benchmark::kMillisecond);

}  // namespace
