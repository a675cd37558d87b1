// The four-at-a-time arc cosine against std::acos, bit for bit: every float from 0.5 up to 1 (the
// range it computes itself) and the values around and outside that range, which it hands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "KArcCosine.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

TEST(KArcCosineTest, EveryFloatFromHalfToOneIsTheLibraryValue) {
  const uint32_t first = Bits(0.5f), last = Bits(1.0f);
  int64_t differing = 0;
  float x[4], r[4];
  for (uint32_t u = first; u < last; u += 4) {
    for (int k = 0; k < 4; ++k) x[k] = FromBits(std::min(u + uint32_t(k), last - 1));
    KArcCosines(x, r);
    for (int k = 0; k < 4; ++k)
      if (Bits(r[k]) != Bits(std::acos(x[k]))) ++differing;
  }
  EXPECT_EQ(differing, 0);
}

TEST(KArcCosineTest, ValuesOutsideTheRangeAreTheLibraryValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {1.0f, std::nextafter(0.5f, 0.0f), 0.0f, -0.0f, -0.5f, -1.0f, 1.5f, -2.0f, nan,
                          std::numeric_limits<float>::infinity(), 0.25f, -0.999f};
  for (const float value : values) {
    // The value in each lane, beside values the fast steps take.
    for (int lane = 0; lane < 4; ++lane) {
      float x[4] = {0.75f, 0.9f, 0.6f, 0.99f}, r[4];
      x[lane] = value;
      KArcCosines(x, r);
      for (int k = 0; k < 4; ++k) {
        const float expected = std::acos(x[k]);
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(r[k])) << value << " lane " << lane;
        else EXPECT_EQ(Bits(r[k]), Bits(expected)) << value << " lane " << lane << " k " << k;
      }
    }
  }
}
