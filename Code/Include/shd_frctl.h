#pragma once
// Spectral sums of the shading noises. Each sum works on its own copy of the point, scaling it by
// lacunarity per octave; octave counts are held to 0..63 so the 64 weights are never overrun.

enum FracNoise : int {
  FracNoisePerlin = 0,
  FracNoiseValue = 1,
  FracNoiseGradient = 2,
  FracNoiseGradientValue = 3,
  FracNoiseValueConvolution = 4,
  FracNoiseSparseConvolution = 5
};

constexpr int kFractalWeights = 64;

// exponents[i] = lacunarity^(i * -H), 64 entries.
void precalcExpArray(double* exponents, double H, double lacunarity);
// The noise of the given kind at the point; 0 for a kind outside 0..5.
double noisey(const double point[3], FracNoise kind);

double fBm(const double point[3], const double* exponents, double lacunarity, double octaves, FracNoise noise);
double turbulence(const double point[3], const double* exponents, double lacunarity, double octaves,
                  FracNoise noise);
double multifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                    double offset, FracNoise noise);
double HeteroTerrain(const double point[3], const double* exponents, double lacunarity, double octaves,
                     double offset, FracNoise noise);
double HybridMultifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                          double offset, FracNoise noise);
double RidgedMultifractal(const double point[3], const double* exponents, double lacunarity, double octaves,
                          double offset, double gain, FracNoise noise);
