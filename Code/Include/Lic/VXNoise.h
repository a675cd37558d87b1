#pragma once
// The noise settings at the head of the line integral convolution kit: gradient noise on a
// lattice of cells, integrated along a line and mapped from low..high to a brightness.
#include "KVector.h"

// The kit's process-wide table of 40 x 40 random unit vectors, zero until first drawn. It is
// unguarded: two noise passes must not draw it at the same time.
constexpr int kLicVectorGrid = 40;
extern KVector2 G[kLicVectorGrid][kLicVectorGrid];
// Draws a fresh table from the shared random sequence (1600 angles).
void generatevectors();

// 2|t|^3 - 3|t|^2 + 1 inside -1..1, else 0.
float cubic(float t);
// A tent of half-width L: max(0, 1 - |t| / L).
float filter(float t, float L);

class VXNoise {
 public:
  float cellWidth;
  float cellHeight;
  float low;
  float high;
  float samples;

  VXNoise();

  float Omega(float u, float v, int i, int j) const;
  float GetNoise(float x, float y) const;
  // Noise integrated along the line through (x, y) with direction (dx, dy) and half-length L,
  // mapped to 0.5..1.
  float LIC_Noise(int x, int y, float dx, float dy, float L) const;
};
