// The calibration library on the synthetic camera's 500 points: a full non-coplanar calibration,
// the least-squares solver on 500 residuals in 11 unknowns, and the normal-equation solve of a
// 500 x 7 system. Each reports its time beside a reference timed in the same run: the solver beside
// as many bare residual evaluations as it made (the ratio is the solver's overhead), the
// calibration beside one evaluation pass, the solve beside the product A^T A alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../Tests/Code/Include/CalibrationFixture.h"
#include "CalibrationMain.h"
#include "DynamicMatrix.h"
#include "LinearAlgebra.h"

using namespace calibration_fixture;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds since from on the steady clock, which never runs backwards, so the sums built
// from it stay non-negative.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Each case starts from the fixture's true camera with sx set to 1.02, turned into points by
// Points, so all three cases work on the same data.
Calibration FiveHundredPoints() {
  TrueCamera t;
  t.sx = 1.02;
  return Points(t, 5, 0.1);
}

// Turns totals summed over n iterations into per-iteration milliseconds; ratio is 0 when the
// reference took no time, not a division by zero. E.g. work 0.5 s, reference 0.25 s, n 10 gives ms
// 50, reference_ms 25, ratio 2.
void Report(benchmark::State& state, double work, double reference, int n) {
  state.counters["ms"] = work / n * 1e3;
  state.counters["reference_ms"] = reference / n * 1e3;
  state.counters["ratio"] = reference > 0.0 ? work / reference : 0.0;
}

void BM_CalibrationNonCoplanar500(benchmark::State& state) {
  const Calibration points = FiveHundredPoints();
  // Sized to the largest point count the calibration allows, so the error function can write one
  // residual per point whatever the count.
  std::vector<double> residuals(kCalibrationMaxPoints);
  double work = 0, reference = 0;
  int n = 0;
  for (auto _ : state) {
    // A new copy is made each iteration, before the clock starts, so every calibration starts from
    // the same input rather than the last solution, and the copy's cost stays outside work.
    Calibration c = Unknown(points, true);
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(c.CalibrationNonCoplanar(1));
    work += Seconds(t0);
    // The calibration's resulting constants and camera values, gathered as the 11 unknowns, so the
    // single reference pass evaluates the residuals at the solution.
    double x[11] = {c.constants.Rx, c.constants.Ry, c.constants.Rz, c.constants.Tx, c.constants.Ty, c.constants.Tz,
                    c.constants.kappa1, c.constants.f, c.camera.sx, c.camera.Cx, c.camera.Cy};
    t0 = Clock::now();
    Calibration::NonCoplanar_Error_FullOptimization(&c, c.points.pointCount, 11, x, residuals.data());
    benchmark::DoNotOptimize(residuals.data());
    reference += Seconds(t0);
    ++n;
  }
  Report(state, work, reference, n);
}

void BM_LMDifSolve500x11(benchmark::State& state) {
  const Calibration truth = FiveHundredPoints();
  std::vector<double> residuals(kCalibrationMaxPoints);
  double work = 0, reference = 0;
  int n = 0;
  for (auto _ : state) {
    Calibration c = truth;
    const CalibrationConstants& k = truth.constants;
    double x[11] = {k.Rx + 0.01, k.Ry - 0.01, k.Rz, k.Tx + 1, k.Ty - 1, k.Tz + 5, k.kappa1 * 0.9, k.f * 1.01,
                    1.0, truth.camera.Cx + 1, truth.camera.Cy - 1};
    // A new solver each iteration, built before timing: pointCount residuals, 11 unknowns.
    LA_LMDif solver(c.points.pointCount, 11);
    Clock::time_point t0 = Clock::now();
    solver.Solve(Calibration::NonCoplanar_Error_FullOptimization, &c, x);
    work += Seconds(t0);
    t0 = Clock::now();
    // As many bare evaluations as the solver counted in nfev, at the x it left, so the ratio is
    // the solver's cost over its residual evaluations alone.
    for (int i = 0; i < solver.nfev; ++i) {
      Calibration::NonCoplanar_Error_FullOptimization(&c, c.points.pointCount, 11, x, residuals.data());
      benchmark::DoNotOptimize(residuals.data());
    }
    reference += Seconds(t0);
    // Overwritten every iteration: the counter shows the last iteration's count, not a mean.
    state.counters["nfev"] = solver.nfev;
    ++n;
  }
  Report(state, work, reference, n);
}

void BM_SolveSystem500x7(benchmark::State& state) {
  DMatrix a(500, 7, false), b(500, 1, false), x(7, 1, true);
  // A fixed-seed congruential generator wrapping modulo 2^32 fills A, so every run solves the same
  // matrix; v >> 8 keeps 24 bits, and dividing by 2^24 puts each entry in [0, 1).
  uint32_t v = 12345;
  for (int i = 0; i < 500 * 7; ++i) {
    v = v * 1103515245u + 12345u;
    a.data[i] = double(v >> 8) / double(1u << 24);
  }
  // b cycles 0 to 16 down the rows; row 20 gets 3.
  for (int i = 0; i < 500; ++i) b.data[i] = double(i % 17);
  double work = 0, reference = 0;
  int n = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(a.SolveSystem(x, b));
    work += Seconds(t0);
    t0 = Clock::now();
    // The transpose is allocated and freed inside the timed span each iteration, so the reference
    // pays for its allocation as the solve may.
    DMatrix* at = a.Transpose();
    DMatrix normal(7, 7, false);
    normal.Multiply(*at, a);
    benchmark::DoNotOptimize(normal.data);
    delete at;
    reference += Seconds(t0);
    ++n;
  }
  Report(state, work, reference, n);
}

BENCHMARK(BM_CalibrationNonCoplanar500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LMDifSolve500x11)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SolveSystem500x7)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
