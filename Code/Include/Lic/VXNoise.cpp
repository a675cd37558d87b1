/*
 * Supplies the noise for LicValues' noise mode: gradient noise on a lattice of cells whose corner
 * vectors come from the shared 40 x 40 table G, and its tent-weighted integral along a line.
 * GetNoise sums Omega over the four lattice corners around a point, and Omega dots a corner's
 * vector with the offset and weighs it by the cubic falloff in both axes. LIC_Noise integrates
 * that along the line with the trapezoid rule and maps the sum from low..high into 0.5..1. Until
 * generatevectors has run, every corner vector is zero and the noise is 0.
 */
#include "VXNoise.h"

#include <cmath>

#include "KRandom.h"

KVector2 G[kLicVectorGrid][kLicVectorGrid];

void generatevectors() {
  for (int i = 0; i < kLicVectorGrid; i++) {
    for (int j = 0; j < kLicVectorGrid; j++) {
      const float angle = KRandom(0.0f, 360.0f) * float(M_PI) / 180.0f;
      G[i][j] = KVector2(std::cos(angle), std::sin(angle));
    }
  }
}

float cubic(float t) {
  const float a = std::fabs(t);
  return a < 1.0f ? 2.0f * a * a * a - 3.0f * a * a + 1.0f : 0.0f;
}

float filter(float t, float L) {
  const float v = 1.0f - std::fabs(t) / L;
  return v > 0.0f ? v : 0.0f;
}

VXNoise::VXNoise() : cellWidth(2.0f), cellHeight(2.0f), low(-2.5f), high(2.5f), samples(25.0f) {}

namespace {

// C++ % keeps the sign of i, so -1 % 40 is -1 and adding 40 gives 39; lattice indices repeat every
// 40 cells.
int Wrap(int i) {
  i %= kLicVectorGrid;
  return i < 0 ? i + kLicVectorGrid : i;
}

// Lattice cell of a coordinate; positions that give no finite cell use cell 0.
int Cell(float c, float size) {
  const float f = std::floor(c / size);
  // The 1e9 bound keeps the int conversion in range; beyond it the cell falls back to 0.
  return std::isfinite(f) && std::fabs(f) < 1e9f ? int(f) : 0;
}

}  // namespace

// u and v are the point's offset from corner (i, j) in cell units, within -1..1 for the corners
// GetNoise passes; cubic makes any offset of 1 or more count 0.
float VXNoise::Omega(float u, float v, int i, int j) const {
  const KVector2& g = G[Wrap(i)][Wrap(j)];
  return cubic(u) * cubic(v) * (g.x * u + g.y * v);
}

float VXNoise::GetNoise(float x, float y) const {
  const int i0 = Cell(x, cellWidth);
  const int j0 = Cell(y, cellHeight);
  float sum = 0.0f;
  for (int i = i0; i <= i0 + 1; i++)
    for (int j = j0; j <= j0 + 1; j++)
      sum += Omega((x - i * cellWidth) / cellWidth, (y - j * cellHeight) / cellHeight, i, j);
  return sum;
}

float VXNoise::LIC_Noise(int x, int y, float dx, float dy, float L) const {
  // With L 40 and samples 25, h is 3.2.
  const float h = 2.0f * L / samples;
  double sum = 0.0;
  // The first sample, at t = -L, has weight 0.
  float prev = filter(-L, L) * GetNoise(x + L * dx, y + L * dy);
  if (h > 0.0f && std::isfinite(h)) {
    for (float t = -L + h; t <= L; t += h) {
      const float cur = filter(t, L) * GetNoise(x - t * dx, y - t * dy);
      sum += (double(prev) + cur) * 0.5 * h;
      prev = cur;
    }
  }
  // Example: a zero sum with low -2.5 and high 2.5 gives v = 0.5 and a result of 0.75.
  float v = float((sum - low) / (double(high) - low));
  // A degenerate low..high range gives no noise shading (NaN counts as 0 like the bottom end).
  if (!(v >= 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return v / 2.0f + 0.5f;
}
