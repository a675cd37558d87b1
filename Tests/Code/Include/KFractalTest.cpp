// The fractal sums and the fractal evaluator: octave counts 0, fractional and above the table,
// the weights, the eroded evaluation's frequencies and the growing scale of VLfBm.
#include "KFractal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shd_math.h"
#include "shd_noise.h"

namespace {

// One fixed point shared by every sum, so results can be rebuilt term by term from NoiseAt.
const double kPoint[3] = {0.37, -1.21, 2.53};

// Fills the kFractalWeights entries of the weight table for exponent H and lacunarity.
struct Weights {
  double w[kFractalWeights];
  Weights(double H, double lacunarity) { precalcExpArray(w, H, lacunarity); }
};

// One octave's raw noise: the fixed point scaled by the frequency, then evaluated with the given
// noise kind.
double NoiseAt(double scale, FracNoise kind) {
  const double p[3] = {kPoint[0] * scale, kPoint[1] * scale, kPoint[2] * scale};
  return noisey(p, kind);
}

// For these two cases the weights equal lacunarity to the power −H·i: H = 1 halves them each
// octave, H = 0 keeps them at 1.
TEST(ShdFractal, WeightTable) {
  const Weights half(1.0, 2.0), flat(0.0, 2.0);
  for (int i = 0; i < 10; i++) {
    EXPECT_DOUBLE_EQ(half.w[i], std::pow(0.5, i));
    EXPECT_EQ(flat.w[i], 1.0);
  }
}

// With zero octaves the plain and turbulent sums are 0 and the multifractal product is 1, but the
// hetero, hybrid and ridged forms still take the first octave, as the expected values show.
TEST(ShdFractal, ZeroOctaves) {
  const Weights w(0.5, 2.0);
  for (FracNoise n : {FracNoisePerlin, FracNoiseValue, FracNoiseSparseConvolution}) {
    EXPECT_EQ(fBm(kPoint, w.w, 2.0, 0.0, n), 0.0);
    EXPECT_EQ(turbulence(kPoint, w.w, 2.0, 0.0, n), 0.0);
    EXPECT_EQ(multifractal(kPoint, w.w, 2.0, 0.0, 0.7, n), 1.0);
    const double first = NoiseAt(1.0, n);
    EXPECT_DOUBLE_EQ(HeteroTerrain(kPoint, w.w, 2.0, 0.0, 0.7, n), 0.7 + first);
    EXPECT_DOUBLE_EQ(HybridMultifractal(kPoint, w.w, 2.0, 0.0, 0.7, n), (first + 0.7) * w.w[0]);
    EXPECT_DOUBLE_EQ(RidgedMultifractal(kPoint, w.w, 2.0, 0.0, 0.7, 2.0, n),
                     (0.7 - std::fabs(first)) * (0.7 - std::fabs(first)));
    // Negative and NaN counts act as 0 rather than indexing before the table.
    EXPECT_EQ(fBm(kPoint, w.w, 2.0, -3.5, n), 0.0);
    EXPECT_EQ(turbulence(kPoint, w.w, 2.0, std::nan(""), n), 0.0);
  }
  // The sixth argument is the octave count, here 0, so the eroded evaluation has nothing to sum.
  VX_Fractal f(true, FracTypeFBm, 0.5, 2.0, 0.0, 0.0, 1.0, 0.7, 1.0, FracNoisePerlin, FracCalcAdd);
  EXPECT_EQ(f.evaluateErode(KVector3(0.3f, 0.2f, 0.1f)), 0.0);
}

// 2.5 octaves: full terms at frequencies 1, 2 and 4, then half a term at 8 that takes the weight
// of the last full octave, w[2], not w[3].
TEST(ShdFractal, FractionalOctavesAddRemainderAtNextFrequency) {
  const Weights w(0.8, 2.0);
  const FracNoise n = FracNoiseGradient;
  const double expected = NoiseAt(1, n) * w.w[0] + NoiseAt(2, n) * w.w[1] + NoiseAt(4, n) * w.w[2] +
                          0.5 * NoiseAt(8, n) * w.w[2];
  EXPECT_NEAR(fBm(kPoint, w.w, 2.0, 2.5, n), expected, 1e-12);
  const double turb = std::fabs(NoiseAt(1, n) * w.w[0]) + std::fabs(NoiseAt(2, n) * w.w[1]) +
                      std::fabs(NoiseAt(4, n) * w.w[2]) + std::fabs(0.5 * NoiseAt(8, n) * w.w[2]);
  EXPECT_NEAR(turbulence(kPoint, w.w, 2.0, 2.5, n), turb, 1e-12);
  // The multifractal's remainder carries the offset and is added to the product.
  const double off = 0.9;
  // Each full octave adds the offset to its weighted noise and enters the product; the half octave
  // and the offset are added after it.
  const double multi = (w.w[0] * NoiseAt(1, n) + off) * (w.w[1] * NoiseAt(2, n) + off) *
                           (w.w[2] * NoiseAt(4, n) + off) +
                       0.5 * w.w[2] * NoiseAt(8, n) + off;
  EXPECT_NEAR(multifractal(kPoint, w.w, 2.0, 2.5, off, n), multi, 1e-12);
  // The caller's point is not changed.
  EXPECT_EQ(kPoint[0], 0.37);
}

// Counts above the table act as 63, so 100 octaves and 63 give identical results.
TEST(ShdFractal, OctavesAboveTableActAs63) {
  const Weights w(0.3, 1.1);
  const FracNoise n = FracNoisePerlin;
  EXPECT_EQ(fBm(kPoint, w.w, 1.1, 100, n), fBm(kPoint, w.w, 1.1, 63, n));
  EXPECT_EQ(turbulence(kPoint, w.w, 1.1, 100, n), turbulence(kPoint, w.w, 1.1, 63, n));
  EXPECT_EQ(multifractal(kPoint, w.w, 1.1, 100, 1.0, n), multifractal(kPoint, w.w, 1.1, 63, 1.0, n));
  EXPECT_EQ(HeteroTerrain(kPoint, w.w, 1.1, 100, 0.5, n), HeteroTerrain(kPoint, w.w, 1.1, 63, 0.5, n));
  EXPECT_EQ(HybridMultifractal(kPoint, w.w, 1.1, 100, 0.8, n), HybridMultifractal(kPoint, w.w, 1.1, 63, 0.8, n));
  EXPECT_EQ(RidgedMultifractal(kPoint, w.w, 1.1, 100, 1.0, 2.0, n),
            RidgedMultifractal(kPoint, w.w, 1.1, 63, 1.0, 2.0, n));
}

TEST(ShdFractal, HybridStopsAndRidgedWithoutGain) {
  const Weights w(0.5, 2.0);
  const FracNoise n = FracNoiseValue;
  // An offset that makes the first octave's signal at most 0.001 stops the hybrid sum there.
  const double off = -NoiseAt(1, n);
  EXPECT_DOUBLE_EQ(HybridMultifractal(kPoint, w.w, 2.0, 5, off, n), 0.0);
  // With gain 0 later ridged octaves add nothing, leaving (1 − |n|)² from the first.
  const double first = std::pow(1.0 - std::fabs(NoiseAt(1, n)), 2.0);
  EXPECT_DOUBLE_EQ(RidgedMultifractal(kPoint, w.w, 2.0, 5, 1.0, 0.0, n), first);
}

// Type 9 evaluates like type 1, type 6 like the ridged sum, type 0 like one gradient noise sample
// and type 2 like turbulence, all with the same settings.
TEST(ShdFractal, EvaluatorTypesAndErode) {
  auto make = [](int type, double octaves) {
    return VX_Fractal(false, FracType(type), 0.5, 2.0, 0.3, octaves, 1.5, 0.8, 1.5, FracNoiseGradient, FracCalcAdd);
  };
  const KVector3 p(0.37f, -1.21f, 2.53f);
  const double P[3] = {p.x, p.y, p.z};
  EXPECT_EQ(make(9, 3.5).evaluate(p), make(1, 3.5).evaluate(p));
  const VX_Fractal fr = make(6, 3.5);
  EXPECT_EQ(fr.evaluate(p), RidgedMultifractal(P, fr.exponents, 2.0, 3.5, 0.8, 1.5, FracNoiseGradient));
  EXPECT_EQ(make(0, 3.5).evaluate(p), gnoise(P[0], P[1], P[2]));
  EXPECT_EQ(make(2, 3.5).evaluate(p), turbulence(P, fr.exponents, 2.0, 3.5, FracNoiseGradient));
  // Three octaves at 1.5, 1.5 x 2.17 and 1.5 x 4.7089, cubed.
  double sum = 0.0;
  double f = 1.5;
  for (int i = 0; i < 3; i++) {
    const double q[3] = {P[0] * f, P[1] * f, P[2] * f};
    sum += 4.0 * std::fabs(0.5 * gnoise(q[0], q[1], q[2]) + 0.5) / f;
    f *= 2.17;
  }
  // After three steps f / 1.5 = 2.17³, which equals 2.17 × 4.7089.
  EXPECT_NEAR(f / 1.5, 2.17 * 4.7089, 1e-9);
  EXPECT_NEAR(make(1, 3).evaluateErode(p), sum * sum * sum, 1e-12);
}

// VLfBm scales the caller's point in place by 2, then 4, so the octaves are sampled at 1, 2 and 8
// times the start and point[0] ends at 0.11 × 8 = 0.88.
TEST(ShdFractal, VLfBmScalesPointByGrowingFactors) {
  double point[3] = {0.11, 0.23, 0.31};
  const double gain = 0.6;
  double expected = 0.0;
  const double scales[3] = {1, 2, 8};
  for (int i = 0; i < 3; i++) {
    const double q[3] = {0.11 * scales[i], 0.23 * scales[i], 0.31 * scales[i]};
    expected += std::pow(gain, i) * (0.5 * pnoise3(q) + 0.5);
  }
  EXPECT_NEAR(VLfBm(point, 3, gain), expected, 1e-12);
  EXPECT_DOUBLE_EQ(point[0], 0.88);
  EXPECT_DOUBLE_EQ(point[2], 0.31 * 8);
}

}  // namespace
