/*
 * Pins the defaults of a newly built KProcessImageData, so that any change to them shows up as a
 * failing test.
 */
#include "KProcessImageData.h"

#include <gtest/gtest.h>

TEST(KProcessImageDataTest, FreshRecordTouchesEverythingAtIntegerDepth) {
  const KProcessImageData d;
  EXPECT_TRUE(d.red && d.green && d.blue && d.alpha);
  EXPECT_TRUE(d.multiThreading);
  EXPECT_EQ(d.superSampling, 1);
  EXPECT_EQ(d.superSamplingFilterSize, 1.0f);
  EXPECT_EQ(d.filtering, 1);
  // The comparison is exact, so the default must be the literal 0.9f.
  EXPECT_EQ(d.fade, 0.9f);
  EXPECT_EQ(d.depth, 1);
  EXPECT_EQ(d.underSample, 1);
  EXPECT_EQ(d.warpMask, nullptr);
  EXPECT_FALSE(d.quick || d.preDivide || d.trails);
  EXPECT_EQ(d.time, 0.0f);
  EXPECT_EQ(d.colorSpace, 0);
  EXPECT_EQ(d.edges, 0);
  EXPECT_EQ(d.blurSize, 0.0f);
}
