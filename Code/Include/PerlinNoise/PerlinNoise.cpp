/*
 * Classic improved Perlin noise. A 512-entry table holds a 256-entry permutation twice. It is the
 * fixed reference order, or 0 to 255 shuffled by a portable linear congruential engine from a
 * seed. noise hashes the eight lattice corners around a point through the table and blends their
 * gradient dot products with the quintic fade.
 */
#include "PerlinNoise/PerlinNoise.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The fixed permutation copied by the default constructor.
const int kReference[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Minimal-standard linear congruential engine (multiplier 48271, modulus 2^31 − 1). Written out
// rather than taken from the standard library so that the shuffle below is the same everywhere.
class MinStd {
 public:
  explicit MinStd(unsigned seed) : m_State(seed % kModulus) {
    // The state 0 would stay 0 forever, since 0 · 48271 is 0, so it becomes 1.
    if (m_State == 0) m_State = 1;
  }
  uint32_t Next() {
    // The product of a state below 2^31 and 48271 overflows 32 bits, so it is formed in 64.
    m_State = uint32_t(uint64_t(m_State) * 48271u % kModulus);
    return m_State;
  }
  // Uniform in 0..n − 1, without modulo bias.
  uint32_t Below(uint32_t n) {
    const uint32_t range = kModulus - 1;  // Next() gives 1..2^31 − 2
    // The largest multiple of n not above range. For n = 256: range % 256 is 254, so limit is
    // 2147483392, and draws from there up are retried.
    const uint32_t limit = range - range % n;
    for (;;) {
      const uint32_t r = Next() - 1;
      if (r < limit) return r % n;
    }
  }

 private:
  static constexpr uint32_t kModulus = 2147483647u;
  uint32_t m_State;
};

// The lattice cell of a coordinate, taken modulo 256 without converting large values to int.
int Cell(double floored) {
  // fmod keeps the dividend's sign, so −1 gives −1, then 255. The mask keeps the result in 0 to
  // 255.
  double c = std::fmod(floored, 256.0);
  if (c < 0.0) c += 256.0;
  return int(c) & 255;
}

}  // namespace

PerlinNoise::PerlinNoise() : p(512) {
  // The second half repeats the first, so indices up to 255 + 255 + 1 = 511 need no wrapping.
  for (int i = 0; i < 256; ++i) p[size_t(i)] = p[size_t(i) + 256] = kReference[i];
}

PerlinNoise::PerlinNoise(unsigned seed) : p(512) {
  for (int i = 0; i < 256; ++i) p[size_t(i)] = i;
  MinStd engine(seed);
  // A Fisher–Yates shuffle from the top, each slot swapped with a uniform pick from 0 to i.
  for (int i = 255; i > 0; --i) {
    const int j = int(engine.Below(uint32_t(i) + 1));
    const int swap = p[size_t(i)];
    p[size_t(i)] = p[size_t(j)];
    p[size_t(j)] = swap;
  }
  for (int i = 0; i < 256; ++i) p[size_t(i) + 256] = p[size_t(i)];
}

double PerlinNoise::noise(double x, double y, double z) const {
  // Infinity or NaN would break floor and Cell, so it is turned away early.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::numeric_limits<double>::quiet_NaN();
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int X = Cell(fx), Y = Cell(fy), Z = Cell(fz);
  // The fractional parts, in [0, 1), become the offsets inside the cell.
  x -= fx;
  y -= fy;
  z -= fz;
  // fade(0) = 0, fade(1) = 1 and fade(0.5) = 0.125 · (−6 + 10) = 0.5, so the blend is smooth
  // across cell edges.
  const double u = fade(x), v = fade(y), w = fade(z);
  // Hashes the cell corners. A and B select the y rows for x and x+1; AA, AB, BA and BB add z.
  const int A = p[size_t(X)] + Y, AA = p[size_t(A)] + Z, AB = p[size_t(A) + 1] + Z;
  const int B = p[size_t(X) + 1] + Y, BA = p[size_t(B)] + Z, BB = p[size_t(B) + 1] + Z;
  // A trilinear blend of the eight corner gradients, each dotted with the point's offset from that
  // corner.
  const double n =
      lerp(w,
           lerp(v, lerp(u, grad(p[size_t(AA)], x, y, z), grad(p[size_t(BA)], x - 1, y, z)),
                lerp(u, grad(p[size_t(AB)], x, y - 1, z), grad(p[size_t(BB)], x - 1, y - 1, z))),
           lerp(v, lerp(u, grad(p[size_t(AA) + 1], x, y, z - 1), grad(p[size_t(BA) + 1], x - 1, y, z - 1)),
                lerp(u, grad(p[size_t(AB) + 1], x, y - 1, z - 1), grad(p[size_t(BB) + 1], x - 1, y - 1, z - 1))));
  return (n + 1.0) * 0.5;
}
