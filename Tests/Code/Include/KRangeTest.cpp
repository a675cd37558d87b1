/*
 * Checks KRange's hard and soft membership, its membership in a fractional part of the range, and
 * Limit, along with KRangeInt's emptiness and Set. Soft membership ramps from 0 to 1 across a
 * given width centred on each end, so a value exactly on an end scores 0.5.
 */
#include "KRange.h"

#include <gtest/gtest.h>

TEST(KRangeTest, HardMembership) {
  const KRange r(0, 1);
  EXPECT_TRUE(r.IsIn(0.0f));
  EXPECT_TRUE(r.IsIn(1.0f));
  EXPECT_FALSE(r.IsIn(1.01f));
  // Reversed ends hold no value, while Range still gives the distance between them, here 2.
  EXPECT_FALSE(KRange(1, 0).IsIn(0.5f));  // the ends are not ordered
  EXPECT_FLOAT_EQ(KRange(3, 1).Range(), 2.0f);
  // A width of zero or below falls back to the hard test, giving exactly 1 or 0.
  EXPECT_EQ(r.IsIn(0.5f, 0.0f), 1.0f);
  EXPECT_EQ(r.IsIn(1.5f, -1.0f), 0.0f);
}

TEST(KRangeTest, SoftMembershipRampsAreCentredOnTheEnds) {
  // With width 0.2 the ramp at 0 runs from −0.1 to 0.1, so −0.05 scores 0.25. In [0, 0.1] the two
  // ramps overlap, and 0.05 scores 0.75.
  const struct {
    float low, high, v, width, expected;
  } cases[] = {
      {0, 1, 0.0f, 0.2f, 0.5f},    {0, 1, 0.5f, 0.2f, 1.0f},  {0, 1, 1.2f, 0.2f, 0.0f},
      {0, 1, 1.0f, 0.2f, 0.5f},    {0, 1, -0.05f, 0.2f, 0.25f}, {0, 1, 1.05f, 0.2f, 0.25f},
      {0, 1, -0.1f, 0.2f, 0.0f},   {0, 0.1f, 0.05f, 0.2f, 0.75f},  // the ramps meet
      {0, 0.1f, 0.0f, 0.2f, 0.5f}, {0, 0.1f, 0.15f, 0.2f, 0.25f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(KRange(c.low, c.high).IsIn(c.v, c.width), c.expected, 1e-6f)
        << "[" << c.low << ", " << c.high << "] at " << c.v << " width " << c.width;
}

TEST(KRangeTest, MembershipInAPartOfTheRange) {
  const KRange r(10, 20);
  // A part that reaches beyond both ends of the range covers every value, even one far outside it.
  EXPECT_EQ(r.IsIn(-100.0f, KRange(-1, 2), false), 1.0f);  // the part covers everything
  const KRange part(0.25f, 0.5f);                          // 12.5 to 15
  EXPECT_EQ(r.IsIn(12.0f, part, false), 0.0f);
  EXPECT_EQ(r.IsIn(13.0f, part, false), 1.0f);
  // With the soft form, 11.25 and 17.5 both score 0.5, and 14.0, inside the part, scores 1.
  EXPECT_FLOAT_EQ(r.IsIn(11.25f, part, true), 0.5f);
  EXPECT_FLOAT_EQ(r.IsIn(17.5f, part, true), 0.5f);
  EXPECT_FLOAT_EQ(r.IsIn(14.0f, part, true), 1.0f);
  // Outside the range the soft ramps run on; callers clamp.
  EXPECT_LT(r.IsIn(5.0f, part, true), 0.0f);
}

TEST(KRangeTest, Limit) {
  KRange r(-5, 50);
  // Limit clamps each end into [0, 10]; ends already inside stay as they are.
  r.Limit(0, 10);
  EXPECT_EQ(r.low, 0.0f);
  EXPECT_EQ(r.high, 10.0f);
  KRange inside(2, 3);
  inside.Limit(0, 10);
  EXPECT_EQ(inside.low, 2.0f);
  EXPECT_EQ(inside.high, 3.0f);
}

TEST(KRangeIntTest, Empty) {
  // A KRangeInt is empty only when low exceeds high, so (1, 1) holds one value.
  EXPECT_FALSE(KRangeInt(1, 1).IsEmpty());
  EXPECT_TRUE(KRangeInt(2, 1).IsEmpty());
  KRangeInt r;
  r.Set(3, 7);
  EXPECT_EQ(r.low, 3);
  EXPECT_EQ(r.high, 7);
}
