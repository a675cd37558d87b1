#pragma once
// One complete fractal description (sum, noise kind, weights, parameters) evaluated at a point.
#include "KVector.h"
#include "shd_frctl.h"

enum FracType : int {
  FracTypeNoise = 0,
  FracTypeFBm = 1,
  FracTypeTurbulence = 2,
  FracTypeMultifractal = 3,
  FracTypeHeteroTerrain = 4,
  FracTypeHybrid = 5,
  FracTypeRidged = 6
};

// Only the marble texture reads it: 0 displaces a point by adding, anything else by scaling.
enum FracCalc : int { FracCalcAdd = 0, FracCalcScale = 1 };

class VX_Fractal {
 public:
  bool flag;
  FracType type;
  double spectralExponent;
  double lacunarity;
  FracNoise noise;
  double exponents[kFractalWeights];
  double warpFeedback;
  double octaves;
  double ridgeGain;
  double offset;
  double baseFrequency;
  FracCalc calc;

  VX_Fractal(bool flag, FracType type, double spectralExponent, double lacunarity, double warpFeedback,
             double octaves, double ridgeGain, double offset, double baseFrequency, FracNoise noise, FracCalc calc);

  double evaluate(KVector3 p) const;
  // Sum of octaves at baseFrequency, then 2.17 times higher each, cubed.
  double evaluateErode(KVector3 p) const;
};
