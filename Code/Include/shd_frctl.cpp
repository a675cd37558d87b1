/*
 * Sums octaves of one of six noise kinds into fractal patterns. The sums are plain fBm, turbulence
 * from absolute values, a product multifractal, and three terrain variants whose later octaves
 * depend on earlier ones. Callers fill the weight table with precalcExpArray and pass it, with the
 * same lacunarity, to each sum. Every sum clamps the octave count and rescales its own Point copy
 * after each octave, so the caller's point is left unchanged.
 */
#include "shd_frctl.h"

#include <cmath>
#include <cstdint>

#include "shd_math.h"
#include "shd_noise.h"

namespace {

// Counts below 0 (or NaN) would index before the table: they count as 0.
double LimitOctaves(double octaves) {
  // Written so that NaN fails the test. 70 octaves become 63, the last table index.
  if (!(octaves > 0.0)) return 0.0;
  return octaves > kFractalWeights - 1 ? double(kFractalWeights - 1) : octaves;
}

struct Point {
  double v[3];
  explicit Point(const double p[3]) : v{p[0], p[1], p[2]} {}
  void Scale(double lacunarity) {
    for (double& c : v) c *= lacunarity;
  }
};

}  // namespace

// f runs through lacunarity^i, so H = 1 with lacunarity 2 gives the weights 1, 0.5, 0.25 and so
// on.
void precalcExpArray(double* exponents, double H, double lacunarity) {
  double f = 1.0;
  for (int i = 0; i < kFractalWeights; i++) {
    exponents[i] = std::pow(f, -H);
    f *= lacunarity;
  }
}

double noisey(const double point[3], FracNoise kind) {
  switch (kind) {
    case FracNoisePerlin: return pnoise3(point);
    case FracNoiseValue: return vnoise(point[0], point[1], point[2]);
    case FracNoiseGradient: return gnoise(point[0], point[1], point[2]);
    case FracNoiseGradientValue: return gvnoise(point[0], point[1], point[2]);
    case FracNoiseValueConvolution: return vcnoise(point[0], point[1], point[2]);
    case FracNoiseSparseConvolution: return scnoise(point[0], point[1], point[2]);
  }
  return 0.0;
}

double fBm(const double point[3], const double* exponents, double lacunarity, double octaves, FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  double value = 0.0;
  int i = 0;
  for (; octaves > i; i++) {
    value += noisey(P.v, noise) * exponents[i];
    P.Scale(lacunarity);
  }
  // Truncation gives the whole octave count. The remainder scales one more term read at table
  // index whole, which is at most 63 after LimitOctaves.
  const int whole = int32_t(octaves);
  const double rem = octaves - whole;
  if (rem != 0.0) value += rem * noisey(P.v, noise) * exponents[whole];
  return value;
}

double turbulence(const double point[3], const double* exponents, double lacunarity, double octaves,
                  FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  double value = 0.0;
  for (int i = 0; octaves > i; i++) {
    value += Abs(noisey(P.v, noise) * exponents[i]);
    P.Scale(lacunarity);
  }
  const int whole = int32_t(octaves);
  const double rem = octaves - whole;
  if (rem != 0.0) value += Abs(rem * noisey(P.v, noise) * exponents[whole]);
  return value;
}

double multifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                    double offset, FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  // Starting the product at 1 makes zero octaves return 1, where fBm and turbulence return 0.
  double value = 1.0;
  for (int i = 0; octaves > i; i++) {
    value *= exponents[i] * noisey(P.v, noise) + offset;
    P.Scale(lacunarity);
  }
  const int whole = int32_t(octaves);
  const double rem = octaves - whole;
  // The remainder is added to the product and carries the offset with it.
  if (rem != 0.0) value += rem * exponents[whole] * noisey(P.v, noise) + offset;
  return value;
}

double HeteroTerrain(const double point[3], const double* exponents, double lacunarity, double octaves,
                     double offset, FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  // The first octave is unweighted and shifted by offset. Later octaves add in proportion to the
  // running value, so a low value damps the detail laid on it.
  double value = offset + noisey(P.v, noise);
  P.Scale(lacunarity);
  for (int i = 1; octaves > i; i++) {
    const double increment = (noisey(P.v, noise) + offset) * exponents[i] * value;
    value += increment;
    P.Scale(lacunarity);
  }
  const int whole = int32_t(octaves);
  const double rem = octaves - whole;
  if (rem != 0.0) {
    const double increment = (noisey(P.v, noise) + offset) * exponents[whole];
    value += rem * increment * value;
  }
  return value;
}

double HybridMultifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                          double offset, FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  double result = (noisey(P.v, noise) + offset) * exponents[0];
  // weight carries the product of the signals so far and is held to at most 1 before use. Once it
  // falls to 0.001 or below, the remaining whole octaves are skipped.
  double weight = result;
  P.Scale(lacunarity);
  for (int i = 1; weight > 0.001 && octaves > i; i++) {
    if (weight > 1.0) weight = 1.0;
    const double signal = (noisey(P.v, noise) + offset) * exponents[i];
    result += weight * signal;
    weight *= signal;
    P.Scale(lacunarity);
  }
  const int whole = int32_t(octaves);
  const double rem = octaves - whole;
  if (rem != 0.0) result += rem * noisey(P.v, noise) * exponents[whole];
  return result;
}

double RidgedMultifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                          double offset, double gain, FracNoise noise) {
  octaves = LimitOctaves(octaves);
  Point P(point);
  // Squaring offset - |noise| turns zero crossings of the noise into ridges. With offset 1, noise
  // 0 gives 1 and noise 0.5 gives 0.25.
  double signal = offset - Abs(noisey(P.v, noise));
  signal *= signal;
  double result = signal;
  double weight = 1.0;
  for (int i = 1; weight > 0.001 && octaves > i; i++) {
    P.Scale(lacunarity);
    // Each weight comes from the previous octave's signal: gain 2 after a signal of 0.25 gives
    // 0.5. The fractional part of octaves is not used here.
    weight = clamp(signal * gain, 0.0, 1.0);
    signal = offset - Abs(noisey(P.v, noise));
    signal *= signal;
    signal *= weight;
    result += signal * exponents[i];
  }
  return result;
}
