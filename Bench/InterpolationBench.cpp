// Scattered-data interpolation: the Delaunay triangulation plus the piecewise-quadratic
// interpolant (derivatives estimated) of 10,000 random points, beside the same-run multi-threaded
// copy of a 3840 x 2160 frame; the mean time of 1,000 evaluations is reported as well.
#include <Dovado/Threads.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "MgcInterp2DQdrNonuniform.h"

using namespace BenchSupport;

namespace {

constexpr int kPoints = 10000;

// The fixed seed 12345 makes every run triangulate the same 10,000 points, each uniformly placed
// in [0, 1000) on both axes.
std::vector<Mgc::KVector2> RandomPoints() {
  std::mt19937 generator(12345);
  std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
  std::vector<Mgc::KVector2> points(kPoints);
  for (Mgc::KVector2& p : points) {
    p.x = coordinate(generator);
    p.y = coordinate(generator);
  }
  return points;
}

void BM_DelaunayInterpolant10k(benchmark::State& state) {
  const std::vector<Mgc::KVector2> points = RandomPoints();
  Dovado::Image* frame = IntFrame();
  Dovado::Image* dest = frame->CopyOfImage(true);
  CopyJob job{frame, dest};
  SetAllWorkers();
  double build = 0.0, copy = 0.0, evaluate = 0.0;
  for (auto _ : state) {
    // Fresh arrays are filled on each iteration before the clock starts, so build times only the
    // interpolant's constructor.
    Mgc::KVector2* vertices = new Mgc::KVector2[kPoints];
    float* values = new float[kPoints];
    for (int i = 0; i < kPoints; ++i) {
      vertices[i] = points[i];
      // Values come from a smooth surface, sin(0.01x) * cos(0.013y), so the estimated derivatives
      // have something regular to fit.
      values[i] = std::sin(points[i].x * 0.01f) * std::cos(points[i].y * 0.013f);
    }
    auto start = std::chrono::steady_clock::now();
    Mgc::Interp2DQdrNonuniform interp(kPoints, vertices, values);
    build += Seconds(start);
    benchmark::DoNotOptimize(interp.GetTriangles());

    start = std::chrono::steady_clock::now();
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i) {
      float f, fx, fy;
      // The 1,000 queries walk the diagonal from (100, 900) to (899.2, 100.8), since i = 999 gives
      // 100 + 799.2 and 900 - 799.2. A query for which Evaluate returns false adds nothing.
      if (interp.Evaluate(Mgc::KVector2(100.0f + 0.8f * i, 900.0f - 0.8f * i), f, fx, fy)) sum += f;
    }
    evaluate += Seconds(start);
    benchmark::DoNotOptimize(sum);

    start = std::chrono::steady_clock::now();
    // A copy of every row on all workers gives a same-run yardstick for the build time.
    Dovado::RunOnWorkers(kHeight, &CopyRow<Dovado::Pixel>, &job);
    benchmark::ClobberMemory();
    copy += Seconds(start);
    // This is overwritten on each iteration, so it reports the last build's triangle count.
    state.counters["triangles"] = interp.GetTriangleCount();
  }
  const double n = double(state.iterations());
  state.counters["build_ms"] = build / n * 1e3;
  state.counters["eval_1000_ms"] = evaluate / n * 1e3;
  state.counters["copy_ms"] = copy / n * 1e3;
  // The ratio falls back to 0 when no copy time was measured, avoiding a division by zero.
  state.counters["ratio"] = copy > 0.0 ? build / copy : 0.0;
  state.counters["workers"] = Dovado::GetWorkerCount();
  dest->Recycle();
}
BENCHMARK(BM_DelaunayInterpolant10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
