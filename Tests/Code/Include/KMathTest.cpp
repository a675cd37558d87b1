/*
 * Checks KTween's ramps for several types, with clamped, equal and reversed bounds, and
 * SolveQuadratic's real roots, larger first, with the outputs untouched when it returns false.
 */
#include "KMath.h"

#include <gtest/gtest.h>

// At v 0.25 on 0..1, type 1 gives 0.25 x 0.25 = 0.0625 and type 2 gives 1 - 0.75 x 0.75 = 0.4375;
// reversed bounds 1..0 give 0.75.
TEST(KTweenTest, EasedRamps) {
  const struct {
    float v, lo, hi;
    int type;
    float expected;
  } cases[] = {
      {0.5f, 0, 1, 3, 0.5f},   {0.25f, 0, 1, 1, 0.0625f}, {0.25f, 0, 1, 2, 0.4375f}, {0.25f, 0, 1, 3, 0.15625f},
      {0.25f, 0, 1, 9, 0.25f}, {-1.0f, 0, 1, 0, 0.0f},    {2.0f, 0, 1, 0, 1.0f},      {2.0f, 1, 1, 0, 1.0f},
      {1.0f, 1, 1, 0, 1.0f},   {0.5f, 1, 1, 0, 0.0f},     {0.25f, 1, 0, 0, 0.75f},    {-1.0f, 1, 0, 0, 1.0f},
      {2.0f, 1, 0, 0, 0.0f},   {3.0f, 2, 4, 0, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(KTween(c.v, c.lo, c.hi, c.type), c.expected)
        << "v " << c.v << " lo " << c.lo << " hi " << c.hi << " type " << c.type;
}

TEST(SolveQuadraticTest, Roots) {
  float r1 = 0.0f, r2 = 0.0f;
  EXPECT_TRUE(SolveQuadratic(1, 0, -4, r1, r2));
  EXPECT_FLOAT_EQ(r1, 2.0f);
  EXPECT_FLOAT_EQ(r2, -2.0f);
  EXPECT_TRUE(SolveQuadratic(2, -6, 4, r1, r2));
  EXPECT_FLOAT_EQ(r1, 2.0f);
  EXPECT_FLOAT_EQ(r2, 1.0f);
  r1 = r2 = 7.0f;
  EXPECT_FALSE(SolveQuadratic(1, 0, 4, r1, r2));
  EXPECT_FALSE(SolveQuadratic(0, 1, 1, r1, r2));  // not a quadratic
  EXPECT_EQ(r1, 7.0f);
  EXPECT_EQ(r2, 7.0f);
}
