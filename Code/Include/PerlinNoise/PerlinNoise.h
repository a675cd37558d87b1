#pragma once
// Improved gradient noise over a permutation table, mapped from -1..1 onto 0..1.
// noise only reads the table: any number of threads may call it on one object.
#include <vector>

class PerlinNoise {
 public:
  // The reference permutation, doubled to 512 entries.
  PerlinNoise();
  // 0..255 shuffled by a minimal-standard generator (48271, modulus 2^31 − 1) from the seed.
  explicit PerlinNoise(unsigned seed);

  // 0.5 at every lattice point; period 256 along each axis. A coordinate that is not a finite
  // number gives NaN.
  double noise(double x, double y, double z) const;

  static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
  static double lerp(double t, double a, double b) { return a + t * (b - a); }
  static double grad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
  }

 private:
  std::vector<int> p;
};
