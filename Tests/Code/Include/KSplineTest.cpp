/*
 * Checks KSpline. A spline of n control points and k samples per segment gives (n − 1) × k + 1
 * samples, and each segment's samples begin on its control point. Those samples can be read as a
 * window into the shared array. ReSample reads the curve as y of x: it interpolates between
 * samples and extends past the ends along the end slopes.
 */
#include "KSpline.h"

#include <gtest/gtest.h>

TEST(KSplineTest, CollinearEvenPointsSampleEvenly) {
  // Two segments of four samples give 9 samples, and evenly spaced points on a line give an even
  // step of (0.5, 0.25).
  KSpline spline(3, 4);
  spline.SetCtrlPoint(0, 0, 0);
  spline.SetCtrlPoint(1, 2, 1);
  spline.SetCtrlPoint(2, 4, 2);
  spline.Sample();
  KVector2* samples = nullptr;
  int n = 0;
  spline.Samples(&samples, &n);
  ASSERT_EQ(n, 9);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(samples[i].x, 0.5f * float(i), 1e-5f) << i;
    EXPECT_NEAR(samples[i].y, 0.25f * float(i), 1e-5f) << i;
  }
}

TEST(KSplineTest, SampleCountsAndSegments) {
  KSpline spline(4, 10);
  const float xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 0, 1};
  // Coordinates are scaled as they are stored, x by 2 and y by 3, so point 3 becomes (6, 3) and
  // point 1 (2, 3).
  spline.SetCtrlPoints(xs, ys, 2.0f, 3.0f);
  float rx[4], ry[4];
  EXPECT_EQ(spline.GetCtrlPoints(rx, ry), 4);
  EXPECT_EQ(rx[3], 6.0f);
  EXPECT_EQ(ry[1], 3.0f);
  KVector2* controls = nullptr;
  int count = 0;
  spline.PeekCtrlPoints(controls, &count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(controls[2], KVector2(4, 0));

  spline.Sample();
  KVector2* all = nullptr;
  int n = 0;
  spline.Samples(&all, &n);
  ASSERT_EQ(n, 31);
  EXPECT_EQ(all[30], KVector2(6, 3));
  EXPECT_EQ(all[0], KVector2(0, 0));
  EXPECT_NEAR(all[10].x, 2.0f, 1e-5f);  // every segment starts on its control point
  EXPECT_NEAR(all[20].y, 0.0f, 1e-5f);

  for (const int segment : {0, 2}) {
    KVector2* points = nullptr;
    // A segment's window holds its 11 samples, including the end it shares with the next, starting
    // at segment × 10.
    spline.Samples(segment, points, n);
    EXPECT_EQ(n, 11) << segment;
    EXPECT_EQ(points, all + segment * 10);
  }
  KVector2* last = nullptr;
  spline.Samples(3, &last, &n);
  EXPECT_EQ(n, 10);
}

TEST(KSplineTest, ReSampleReadsTheCurveAsAFunction) {
  KSpline spline(3, 2);
  spline.SetCtrlPoint(0, 0, 0);
  spline.SetCtrlPoint(1, 1, 1);
  spline.SetCtrlPoint(2, 2, 0);
  spline.Sample();
  KVector2* s = nullptr;
  int n = 0;
  spline.Samples(&s, &n);
  ASSERT_EQ(n, 5);
  // One x before the curve, three on or between samples, and one past its end.
  const float xs[] = {-1.0f, s[1].x, (s[1].x + s[2].x) / 2, s[3].x, 3.0f};
  float ys[5] = {};
  spline.ReSample(xs, ys, 5);
  const float firstSlope = (s[1].y - s[0].y) / (s[1].x - s[0].x);
  const float lastSlope = (s[4].y - s[3].y) / (s[4].x - s[3].x);
  EXPECT_NEAR(ys[0], s[0].y + firstSlope * (-1.0f - s[0].x), 1e-5f);
  EXPECT_NEAR(ys[1], s[1].y, 1e-6f);
  EXPECT_NEAR(ys[2], (s[1].y + s[2].y) / 2, 1e-6f);
  EXPECT_NEAR(ys[3], s[3].y, 1e-6f);
  EXPECT_NEAR(ys[4], s[4].y + lastSlope * (3.0f - s[4].x), 1e-5f);
  spline.ReSample(xs, ys, 0);  // nothing to write
}

TEST(KSplineTest, ReSampleOfAVerticalStepTakesTheMean) {
  // The last two control points share x 1, making the second segment vertical.
  KSpline spline(3, 1);
  spline.SetCtrlPoint(0, 0, 0);
  spline.SetCtrlPoint(1, 1, 0);
  spline.SetCtrlPoint(2, 1, 2);
  spline.Sample();
  const float xs[] = {1.0f};
  float ys[1] = {-1.0f};
  spline.ReSample(xs, ys, 1);
  EXPECT_FLOAT_EQ(ys[0], 0.0f);  // x = 1 ends the first segment, which is not vertical
  const float beyond[] = {1.0f, 2.0f};
  float out[2];
  spline.ReSample(beyond, out, 2);
  EXPECT_FLOAT_EQ(out[1], 1.0f);  // the last segment is vertical: the mean of its ends
}

TEST(KSplineTest, ShortSplinesStayInBounds) {
  KSpline two(2, 4);
  two.SetCtrlPoint(0, 0, 0);
  two.SetCtrlPoint(1, 4, 4);
  two.Sample();
  KVector2* s = nullptr;
  int n = 0;
  two.Samples(&s, &n);
  ASSERT_EQ(n, 5);
  EXPECT_NEAR(s[2].x, 2.0f, 1e-5f);
  // A single control point gives one sample, and ReSample returns its y for any x.
  KSpline one(1, 4);
  one.SetCtrlPoint(0, 3, 5);
  one.Sample();
  one.Samples(&s, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(s[0], KVector2(3, 5));
  const float xs[] = {7.0f};
  float ys[1] = {0.0f};
  one.ReSample(xs, ys, 1);
  EXPECT_EQ(ys[0], 5.0f);
}
