/*
 * Holds 624 words of state and a read index; genrand regenerates the whole state in one pass
 * whenever the index reaches the end, then tempers one word per call. Calling genrand before any
 * sgenrand seeds with 4357 first.
 */
#include "shd_rand.h"

namespace {

constexpr int kN = 624;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;

uint32_t mt[kN];
// kN + 1: never seeded.
int mti = kN + 1;

uint32_t Twist(uint32_t a, uint32_t b, uint32_t far) {
  static const uint32_t mag01[2] = {0u, kMatrixA};
  const uint32_t y = (a & kUpperMask) | (b & kLowerMask);
  return far ^ (y >> 1) ^ mag01[y & 1u];
}

}  // namespace

void sgenrand(uint32_t seed) {
  mt[0] = seed;
  // The loop ends with mti at kN, so the next genrand regenerates before it reads.
  for (mti = 1; mti < kN; mti++) mt[mti] = 69069u * mt[mti - 1];
}

uint32_t genrand() {
  if (mti >= kN) {
    if (mti == kN + 1) sgenrand(4357u);
    int kk = 0;
    for (; kk < kN - kM; kk++) mt[kk] = Twist(mt[kk], mt[kk + 1], mt[kk + kM]);
    for (; kk < kN - 1; kk++) mt[kk] = Twist(mt[kk], mt[kk + 1], mt[kk + (kM - kN)]);
    mt[kN - 1] = Twist(mt[kN - 1], mt[0], mt[kM - 1]);
    mti = 0;
  }
  uint32_t y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}
