/*
 * Tests a Perlin-style 3D noise whose output is mapped onto 0..1. The checks cover exact one-half
 * values at lattice points, agreement with a reference value, a 256-unit period on every axis, the
 * output range for both the default and a seeded permutation, the rules for reducing seeds, the
 * fade, lerp and grad helpers, and how non-finite or very large coordinates are handled. Every
 * test builds its own const noise object, and only const noise() and static helpers are called.
 */
#include "PerlinNoise/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>

// At an integer point each fractional offset is zero, so the raw noise is 0, and mapping it onto
// 0..1 as (0 + 1) / 2 gives exactly 0.5. That is why EXPECT_EQ rather than a tolerance is used.
TEST(PerlinNoiseTest, LatticePointsGiveOneHalf) {
  const PerlinNoise noise;
  for (int x = -3; x <= 3; ++x)
    for (int y = -2; y <= 2; ++y)
      for (const int z : {-300, 0, 7, 1000}) EXPECT_EQ(noise.noise(x, y, z), 0.5) << x << " " << y << " " << z;
}

TEST(PerlinNoiseTest, MatchesTheReferenceNoise) {
  // The reference implementation gives 0.13691995878400012 at (3.14, 42, 7), mapped here onto 0..1.
  const PerlinNoise noise;
  EXPECT_NEAR(noise.noise(3.14, 42, 7), (0.13691995878400012 + 1.0) * 0.5, 1e-15);
}

TEST(PerlinNoiseTest, PeriodAndRange) {
  const PerlinNoise noise;
  // The seeded object is run through the same loop, so a reshuffled permutation must keep the same
  // range and period.
  const PerlinNoise seeded(12345u);
  for (double x = -2.3; x < 3.0; x += 0.37)
    for (double y = -1.1; y < 2.0; y += 0.41) {
      const double z = 0.5 * x - y;
      for (const PerlinNoise* n : {&noise, &seeded}) {
        const double v = n->noise(x, y, z);
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        // The offsets are 256, -512 and 768, all multiples of 256, so each shifted point lands on
        // the same permutation entries.
        EXPECT_NEAR(n->noise(x + 256, y, z), v, 1e-9);
        EXPECT_NEAR(n->noise(x, y - 512, z), v, 1e-9);
        EXPECT_NEAR(n->noise(x, y, z + 256 * 3), v, 1e-9);
      }
    }
}

TEST(PerlinNoiseTest, SeededFieldsDependOnlyOnTheSeed) {
  // Equal seeds must give equal fields, and different seeds must differ at more than 5 of the 12
  // sample x values.
  const PerlinNoise a(7u), b(7u), c(8u), zero(0u), one(1u), wrapped(2147483648u);
  int differences = 0;
  for (double x = 0.1; x < 8.0; x += 0.7) {
    EXPECT_EQ(a.noise(x, 0.3, 1.7), b.noise(x, 0.3, 1.7));
    EXPECT_EQ(zero.noise(x, 0.3, 1.7), one.noise(x, 0.3, 1.7));  // seed 0 counts as 1
    EXPECT_EQ(wrapped.noise(x, 0.3, 1.7), one.noise(x, 0.3, 1.7));  // 2^31 mod (2^31 - 1) = 1
    if (a.noise(x, 0.3, 1.7) != c.noise(x, 0.3, 1.7)) ++differences;
  }
  EXPECT_GT(differences, 5);
}

TEST(PerlinNoiseTest, HelpersAndBadCoordinates) {
  EXPECT_EQ(PerlinNoise::fade(0.0), 0.0);
  EXPECT_EQ(PerlinNoise::fade(0.5), 0.5);
  EXPECT_EQ(PerlinNoise::fade(1.0), 1.0);
  EXPECT_EQ(PerlinNoise::lerp(0.25, 2.0, 6.0), 3.0);
  EXPECT_EQ(PerlinNoise::grad(0, 1, 2, 3), 3.0);     // u = x, v = y
  EXPECT_EQ(PerlinNoise::grad(7, 1, 2, 3), -4.0);    // -x - z
  EXPECT_EQ(PerlinNoise::grad(14, 1, 2, 3), 1.0);    // y - x
  EXPECT_EQ(PerlinNoise::grad(29, 1, 2, 3), 1.0);    // hash & 15 = 13: -y + z
  const PerlinNoise noise;
  // NaN and infinity are expected to give NaN. Very large finite coordinates must still stay
  // within 0..1.
  EXPECT_TRUE(std::isnan(noise.noise(std::nan(""), 0, 0)));
  EXPECT_TRUE(std::isnan(noise.noise(0, INFINITY, 0)));
  const double far = noise.noise(1e300, -3e20, 5e15 + 0.5);
  EXPECT_GE(far, 0.0);
  EXPECT_LE(far, 1.0);
}
