/*
 * Tests the least-squares B-spline fitter KBSplineFit, its basis KBSplineFitBasis and the
 * fitBSpline helper that turns a vector of points into a KBSpline. Samples are passed as one flat
 * array of dimension × count values. The tests check how the requested degree and control count
 * are adjusted, that the fit is pinned to the first and last sample, how closely it follows known
 * curves, and that bad input gives an empty result.
 */
#include "Effects3D/KBSplineFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Evenly spaced samples of the line from (1, 2) to (9, 6).
std::vector<float> LineSamples(int count) {
  // Two floats per sample, x then y, the flat layout the fitter reads with dimension 2; count must
  // be at least 2 so count − 1 is not zero.
  std::vector<float> samples;
  for (int i = 0; i < count; ++i) {
    const float t = float(i) / float(count - 1);
    samples.push_back(1.0f + 8.0f * t);
    samples.push_back(2.0f + 4.0f * t);
  }
  return samples;
}

void ExpectNear(const KVector3& a, const KVector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST(KBSplineFitBasisTest, ValuesSumToOne) {
  // Six control points of degree 3 give 6 − 3 = 3 spans on [0, 1]: t below 1/3 starts at control
  // 0, below 2/3 at 1, and the rest at 2.
  KBSplineFitBasis<double> basis(6, 3);
  EXPECT_EQ(basis.getQuantity(), 6);
  EXPECT_EQ(basis.getDegree(), 3);
  const struct {
    double t;
    int min;
  } cases[] = {{0.0, 0}, {-1.0, 0}, {0.2, 0}, {0.34, 1}, {0.7, 2}, {1.0, 2}, {2.0, 2}};
  for (const auto& c : cases) {
    int min = -1, max = -1;
    basis.compute(c.t, min, max);
    EXPECT_EQ(min, c.min) << c.t;
    // Degree + 1 = 4 values are nonzero, from min to min + 3.
    EXPECT_EQ(max, c.min + 3) << c.t;
    double sum = 0.0;
    for (int i = 0; i <= 3; ++i) {
      EXPECT_GE(basis.getValue(i), -1e-12);
      sum += basis.getValue(i);
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << c.t;
  }
  int min = -1, max = -1;
  basis.compute(0.0, min, max);
  EXPECT_EQ(basis.getValue(0), 1.0);  // clamped: the curve starts on its first control point
}

TEST(KBSplineFitTest, ControlCountsUsed) {
  const std::vector<float> line = LineSamples(10);
  const struct {
    int samples, degree, controls;
    int usedDegree, usedControls;
  } cases[] = {
      {10, 3, 4, 3, 5},    // a cubic needs at least 5 control points
      {10, 1, 2, 1, 3},    // degree 1 needs at least 3
      {2, 1, 2, 1, 2},     // ...but never more than the samples
      {6, 2, 20, 2, 6},    // more control points than samples
      {10, 2, 7, 2, 7},
      {3, 3, 4, 2, 3},     // the degree drops below the control count
      {10, 0, 4, 1, 4},    // degree 0 fits with degree 1
  };
  for (const auto& c : cases) {
    // Dimension 2 matches the layout of LineSamples.
    const KBSplineFit<float> fit(2, c.samples, line.data(), c.degree, c.controls);
    EXPECT_EQ(fit.getControlQuantity(), c.usedControls) << c.samples << " " << c.degree << " " << c.controls;
    EXPECT_EQ(fit.getDegree(), c.usedDegree) << c.samples << " " << c.degree << " " << c.controls;
    ASSERT_NE(fit.getControlData(), nullptr);
    const float* data = fit.getControlData();
    // Pinned to the first and last sample.
    EXPECT_EQ(data[0], line[0]);
    EXPECT_EQ(data[1], line[1]);
    // The last control point starts at float 2 × (usedControls − 1) and the last sample at 2 ×
    // (samples − 1).
    EXPECT_EQ(data[2 * (c.usedControls - 1)], line[size_t(2 * (c.samples - 1))]);
    EXPECT_EQ(data[2 * (c.usedControls - 1) + 1], line[size_t(2 * (c.samples - 1) + 1)]);
  }
}

TEST(KBSplineFitTest, LinearFitOfALineIsEvenlySpacedOnIt) {
  const std::vector<float> line = LineSamples(9);
  // A degree-1 fit of 9 samples on a straight line with 3 control points.
  const KBSplineFit<float> fit(2, 9, line.data(), 1, 3);
  ASSERT_EQ(fit.getControlQuantity(), 3);
  const float* c = fit.getControlData();
  // The middle control point lands on the midpoint (5, 4) of (1, 2) and (9, 6).
  EXPECT_NEAR(c[2], 5.0f, 1e-5f);
  EXPECT_NEAR(c[3], 4.0f, 1e-5f);
  float p[2];
  fit.getPosition(0.25f, p);
  // At 0.25 the fit gives 1 + 8 × 0.25 = 3 and 2 + 4 × 0.25 = 3, a point on the line.
  EXPECT_NEAR(p[0], 3.0f, 1e-5f);
  EXPECT_NEAR(p[1], 3.0f, 1e-5f);
  EXPECT_EQ(fit.getDimension(), 2);
  EXPECT_EQ(fit.getSampleQuantity(), 9);
  // The fit hands back the caller's own array rather than a copy.
  EXPECT_EQ(fit.getSampleData(), line.data());
}

TEST(KBSplineFitTest, CubicFitFollowsASmoothCurve) {
  std::vector<double> samples;
  const int m = 50;
  for (int i = 0; i < m; ++i) {
    const double t = double(i) / (m - 1);
    samples.push_back(std::cos(3.0 * t));
    samples.push_back(std::sin(3.0 * t));
    samples.push_back(t * t);
  }
  // Fifty samples of a 3D curve fitted with 8 cubic control points; every seventh sample must lie
  // within 2e-3.
  const KBSplineFit<double> fit(3, m, samples.data(), 3, 8);
  ASSERT_EQ(fit.getControlQuantity(), 8);
  for (int i = 0; i < m; i += 7) {
    double p[3];
    fit.getPosition(double(i) / (m - 1), p);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], samples[size_t(3 * i + c)], 2e-3) << i;
  }
}

TEST(KBSplineFitTest, AFitWithoutAResultIsEmpty) {
  const std::vector<float> line = LineSamples(5);
  std::vector<float> broken = line;
  broken[4] = std::nanf("");
  std::vector<float> infinite = line;
  // Index 5 is the y value of sample 2.
  infinite[5] = INFINITY;
  const struct {
    const char* what;
    int dimension, samples;
    const float* data;
  } cases[] = {
      {"one sample", 2, 1, line.data()},   {"no samples", 2, 0, line.data()}, {"no data", 2, 5, nullptr},
      {"no dimension", 0, 5, line.data()}, {"NaN sample", 2, 5, broken.data()}, {"infinite sample", 2, 5, infinite.data()},
  };
  for (const auto& c : cases) {
    // Every case asks for degree 2 and 4 controls, and every case must end with no control data at
    // all.
    const KBSplineFit<float> fit(c.dimension, c.samples, c.data, 2, 4);
    EXPECT_EQ(fit.getControlQuantity(), 0) << c.what;
    EXPECT_EQ(fit.getControlData(), nullptr) << c.what;
    float p[2] = {9.0f, 9.0f};
    // With dimension 0 there is no coordinate to read, so getPosition is only called otherwise; it
    // writes 0 where there is no fit.
    if (c.dimension > 0) {
      fit.getPosition(0.5f, p);
      EXPECT_EQ(p[0], 0.0f) << c.what;
    }
  }
}

TEST(FitBSplineTest, VectorsOfTwoThreeAndFourComponents) {
  std::vector<KVector3> path;
  for (int i = 0; i < 12; ++i) path.emplace_back(float(i), std::sin(float(i) * 0.5f), 0.1f * float(i * i));
  // fitBSpline returns a newly allocated spline, owned here by the unique_ptr.
  std::unique_ptr<KBSpline<KVector3>> spline(fitBSpline(path, 3, 6));
  ASSERT_EQ(spline->getNumControlPoints(), 6);
  EXPECT_EQ(spline->getDegree(), 3);
  // The helper builds an open, non-looping spline, so its ends lie on the first and last point.
  EXPECT_TRUE(spline->isOpen());
  EXPECT_FALSE(spline->isLoop());
  ExpectNear(spline->getPosition(0.0f), path.front());
  ExpectNear(spline->getPosition(1.0f), path.back());

  const std::vector<KVector2> flat = {KVector2(0, 0), KVector2(1, 1), KVector2(2, 0), KVector2(3, 1)};
  std::unique_ptr<KBSpline<KVector2>> spline2(fitBSpline(flat, 1, 3));
  ASSERT_EQ(spline2->getNumControlPoints(), 3);
  const KVector2 end = spline2->getPosition(1.0f);
  EXPECT_NEAR(end.x, flat.back().x, 1e-5f);
  EXPECT_NEAR(end.y, flat.back().y, 1e-5f);

  const std::vector<KVector4> four = {KVector4(0, 0, 0, 0), KVector4(1, 2, 3, 4), KVector4(2, 4, 6, 8)};
  std::unique_ptr<KBSpline<KVector4>> spline4(fitBSpline(four, 2, 3));
  ASSERT_EQ(spline4->getNumControlPoints(), 3);
  const KVector4 middle = spline4->getPosition(0.5f);
  // The three points are evenly spaced on a line, so the middle of the curve has w = 4, the middle
  // point's value.
  EXPECT_NEAR(middle.w, 4.0f, 1e-4f);
}

TEST(FitBSplineTest, AFailedFitGivesAnEmptySpline) {
  const std::vector<KVector3> single = {KVector3(1, 2, 3)};
  std::unique_ptr<KBSpline<KVector3>> one(fitBSpline(single, 3, 4));
  ASSERT_NE(one, nullptr);
  // A failed fit still gives a spline object, but an empty one reporting -1 control points, like a
  // default KBSpline.
  EXPECT_EQ(one->getNumControlPoints(), -1);
  EXPECT_EQ(one->getPosition(0.5f), KVector3());

  const std::vector<KVector3> broken = {KVector3(0, 0, 0), KVector3(std::nanf(""), 0, 0), KVector3(2, 0, 0),
                                        KVector3(3, 0, 0)};
  std::unique_ptr<KBSpline<KVector3>> nan(fitBSpline(broken, 1, 3));
  EXPECT_EQ(nan->getNumControlPoints(), -1);
}
