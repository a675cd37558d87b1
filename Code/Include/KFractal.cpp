/*
 * Holds the settings of one fractal and evaluates it at a 3D point by dispatching on type to the
 * matching noise or fractal sum. It also gives a separate eroded value: a sum of absolute noise
 * over rising frequencies, cubed.
 */
#include "KFractal.h"

#include "shd_math.h"

VX_Fractal::VX_Fractal(bool flag_, FracType type_, double spectralExponent_, double lacunarity_,
                       double warpFeedback_, double octaves_, double ridgeGain_, double offset_,
                       double baseFrequency_, FracNoise noise_, FracCalc calc_)
    : flag(flag_),
      type(type_),
      spectralExponent(spectralExponent_),
      lacunarity(lacunarity_),
      noise(noise_),
      warpFeedback(warpFeedback_),
      octaves(octaves_),
      ridgeGain(ridgeGain_),
      offset(offset_),
      baseFrequency(baseFrequency_),
      calc(calc_) {
  // exponents is filled only here, from spectralExponent and lacunarity; changing those fields
  // later leaves it as it was.
  precalcExpArray(exponents, spectralExponent, lacunarity);
}

double VX_Fractal::evaluate(KVector3 p) const {
  const double P[3] = {p.x, p.y, p.z};
  switch (type) {
    case FracTypeNoise: return noisey(P, noise);
    case FracTypeTurbulence: return turbulence(P, exponents, lacunarity, octaves, noise);
    case FracTypeMultifractal: return multifractal(P, exponents, lacunarity, octaves, offset, noise);
    case FracTypeHeteroTerrain: return HeteroTerrain(P, exponents, lacunarity, octaves, offset, noise);
    case FracTypeHybrid: return HybridMultifractal(P, exponents, lacunarity, octaves, offset, noise);
    case FracTypeRidged: return RidgedMultifractal(P, exponents, lacunarity, octaves, offset, ridgeGain, noise);
    // FracTypeFBm and any value not listed fall through to fBm.
    default: return fBm(P, exponents, lacunarity, octaves, noise);
  }
}

double VX_Fractal::evaluateErode(KVector3 p) const {
  double sum = 0.0;
  double f = baseFrequency;
  // octaves may be fractional, and the loop runs while i < octaves, so 2.5 gives three octaves.
  // Each adds 4·|noise/2 + 1/2| divided by the frequency, so higher octaves count less.
  for (int i = 0; octaves > i; i++) {
    const double P[3] = {double(p.x) * f, double(p.y) * f, double(p.z) * f};
    sum += 4.0 * Abs(0.5 * noisey(P, noise) + 0.5) / f;
    f *= 2.17;
  }
  return sum * sum * sum;
}
