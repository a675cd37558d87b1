/*
 * Checks the saturating work-count helpers. Count turns a double into a non-negative int64 that
 * clamps at kSaturated, mapping NaN and negative values to 0. Product and Sum combine counts
 * without wrapping. Check reports the tool, the input and the bound once a count passes its bound.
 */
#include "KWorkBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(KWorkBoundTest, CountsSaturateAndNeverWrap) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct { double typed; int64_t count; } cases[] = {
      {0, 0}, {-1e9, 0}, {std::nan(""), 0}, {-inf, 0}, {2.9, 2}, {2147483648.0, INT64_C(2147483648)},
      {1e308, KWorkBound::kSaturated}, {inf, KWorkBound::kSaturated}};
  for (const auto& c : cases) EXPECT_EQ(KWorkBound::Count(c.typed), c.count) << c.typed;

  // 2^40 squared is 2^80, past int64, so the product saturates. A negative factor makes the
  // product 0, and a negative addend adds nothing.
  const int64_t big = INT64_C(1) << 40;
  EXPECT_EQ(KWorkBound::Product(3, 4), 12);
  EXPECT_EQ(KWorkBound::Product(big, big), KWorkBound::kSaturated);
  EXPECT_EQ(KWorkBound::Product(-5, big), 0);
  EXPECT_EQ(KWorkBound::Sum(KWorkBound::kSaturated - 1, 5), KWorkBound::kSaturated);
  EXPECT_EQ(KWorkBound::Sum(7, -3), 7);
}

TEST(KWorkBoundTest, CheckNamesToolInputAndBound) {
  std::string why;
  EXPECT_TRUE(KWorkBound::Check(100, 100, "Spiral", "Angle End", "turns", why));
  EXPECT_TRUE(why.empty());
  EXPECT_FALSE(KWorkBound::Check(101, 100, "Spiral", "Angle End", "turns", why));
  EXPECT_EQ(why, "Spiral: \"Angle End\" asks for more than 100 turns");
}
