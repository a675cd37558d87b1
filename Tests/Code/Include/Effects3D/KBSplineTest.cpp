/*
 * Tests KBSpline, a curve over a control-point vector type, and its KBSplineBasis against closed
 * forms. An open uniform cubic on four points must equal the Bézier curve; basis values must sum
 * to one, with derivatives summing to zero; arc length must invert through getTime. Further tests
 * cover clamping and wrapping of the parameter, periodic loops that repeat their first points,
 * custom knots, bounds-checked accessors and the empty spline that bad arguments give.
 */
#include "Effects3D/KBSpline.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

void ExpectNear(const KVector3& a, const KVector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The control polygon of a cubic Bézier curve, the reference for the open uniform case.
const std::vector<KVector3> kBezier = {KVector3(0, 0, 0), KVector3(1, 2, 0), KVector3(3, 2, 1), KVector3(4, 0, 2)};

// The cubic Bernstein form of the curve on kBezier.
KVector3 Bezier(float t) {
  const float s = 1.0f - t;
  return (s * s * s) * kBezier[0] + (3 * s * s * t) * kBezier[1] + (3 * s * t * t) * kBezier[2] +
         (t * t * t) * kBezier[3];
}

}  // namespace

TEST(KBSplineTest, OpenUniformCubicOfFourPointsIsABezierCurve) {
  const KBSpline<KVector3> spline(kBezier, 3, false, true);
  EXPECT_EQ(spline.getNumControlPoints(), 4);
  // Four points at degree 3 leave 4 − 3 = 1 span.
  EXPECT_EQ(spline.getNumSpans(), 1);
  EXPECT_TRUE(spline.isOpen());
  EXPECT_TRUE(spline.isUniform());
  EXPECT_FALSE(spline.isLoop());
  ExpectNear(spline.getPosition(0.0f), kBezier[0]);
  ExpectNear(spline.getPosition(1.0f), kBezier[3]);
  for (const float t : {0.1f, 0.35f, 0.5f, 0.8f}) ExpectNear(spline.getPosition(t), Bezier(t));
  // Derivatives of the Bézier form.
  ExpectNear(spline.getDerivative(0.0f), 3.0f * (kBezier[1] - kBezier[0]));
  ExpectNear(spline.getDerivative(1.0f), 3.0f * (kBezier[3] - kBezier[2]), 1e-4f);
  ExpectNear(spline.getSecondDerivative(0.0f), 6.0f * (kBezier[2] - 2.0f * kBezier[1] + kBezier[0]), 1e-4f);
  const KVector3 third = 6.0f * (kBezier[3] - 3.0f * kBezier[2] + 3.0f * kBezier[1] - kBezier[0]);
  // A cubic's third derivative is constant, so any t must match it.
  ExpectNear(spline.getThirdDerivative(0.3f), third, 1e-3f);
  KVector3 p, d1, d2, d3;
  spline.get(0.4f, &p, &d1, &d2, &d3);
  ExpectNear(p, Bezier(0.4f));
  ExpectNear(d3, third, 1e-3f);
  // The first derivative at 0 is 3 × (1, 2, 0), whose length is 3√5.
  EXPECT_NEAR(spline.getSpeed(0.0f), 3.0f * std::sqrt(5.0f), 1e-5f);
}

TEST(KBSplineTest, ParametersOutsideTheRange) {
  const KBSpline<KVector3> open(kBezier, 3, false, true);
  // An open spline clamps: below 0 acts as 0, above 1 as 1, and NaN as 0.
  ExpectNear(open.getPosition(-0.5f), open.getPosition(0.0f));
  ExpectNear(open.getPosition(7.0f), open.getPosition(1.0f));
  ExpectNear(open.getPosition(std::nanf("")), open.getPosition(0.0f));

  const std::vector<KVector3> ring = {KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(-1, 0, 0),
                                      KVector3(0, -1, 0), KVector3(0.5f, 0.5f, 1)};
  // With open false the parameter wraps modulo 1, so 1.25 and −0.75 both act as 0.25.
  const KBSpline<KVector3> periodic(ring, 3, false, false);
  ExpectNear(periodic.getPosition(1.25f), periodic.getPosition(0.25f));
  ExpectNear(periodic.getPosition(-0.75f), periodic.getPosition(0.25f));
  // Just below 0 wraps to just below 1, which rounding makes 1 itself: still the last interval.
  ExpectNear(periodic.getPosition(-1e-9f), periodic.getPosition(0.9999999f), 1e-4f);
}

TEST(KBSplineTest, PeriodicLoop) {
  const std::vector<KVector2> ring = {KVector2(1, 0), KVector2(0, 1), KVector2(-1, 0), KVector2(0, -1),
                                      KVector2(0.7f, -0.7f)};
  KBSpline<KVector2> loop(ring, 2, true, false);
  EXPECT_EQ(loop.getNumControlPoints(), 5);
  // A loop of degree 2 adds degree copies of the first points to the basis: 5 + 2 = 7.
  EXPECT_EQ(loop.getBasis().getNumControlPoints(), 7);  // the first two repeated
  EXPECT_FALSE(loop.isOpen());
  EXPECT_TRUE(loop.isLoop());
  const KVector2 start = loop.getPosition(0.0f), end = loop.getPosition(0.99999f);
  EXPECT_NEAR(start.x, end.x, 1e-3f);
  EXPECT_NEAR(start.y, end.y, 1e-3f);
  // Moving point 0 moves its replica too: the curve stays closed.
  loop.setControlPoint(0, KVector2(3, 0));
  EXPECT_EQ(loop.getControlPoint(0), KVector2(3, 0));
  const KVector2 start2 = loop.getPosition(0.0f), end2 = loop.getPosition(0.99999f);
  EXPECT_NEAR(start2.x, end2.x, 1e-3f);
  EXPECT_NEAR(start2.y, end2.y, 1e-3f);
  EXPECT_GT(std::fabs(start2.x - start.x), 0.1f);

  KBSpline<KVector2> openLoop(ring, 2, true, true);
  // The open loop repeats only the first point, 5 + 1 = 6, so the curve ends where it starts.
  EXPECT_EQ(openLoop.getBasis().getNumControlPoints(), 6);
  const KVector2 first = openLoop.getPosition(0.0f), last = openLoop.getPosition(1.0f);
  EXPECT_NEAR(first.x, last.x, 1e-5f);
  EXPECT_NEAR(first.y, last.y, 1e-5f);
}

TEST(KBSplineTest, ControlPointAndKnotAccess) {
  KBSpline<KVector3> spline(kBezier, 2, false, true);
  // Indices outside 0 to 3 read as the zero vector.
  EXPECT_EQ(spline.getControlPoint(-1), KVector3());
  EXPECT_EQ(spline.getControlPoint(4), KVector3());
  spline.setControlPoint(4, KVector3(9, 9, 9));  // ignored
  spline.setControlPoint(1, KVector3(5, 5, 5));
  EXPECT_EQ(spline.getControlPoint(1), KVector3(5, 5, 5));
  // getKnot reads FLT_MAX where no settable knot exists, including out-of-range indices.
  EXPECT_EQ(spline.getKnot(0), FLT_MAX);  // a uniform basis has no settable knots
  spline.setKnot(0, 0.2f);
  EXPECT_EQ(spline.getKnot(0), FLT_MAX);

  const float knots[1] = {0.25f};
  // Four points at degree 2 on an open curve take 4 − 2 − 1 = 1 interior knot.
  KBSpline<KVector3> custom(4, kBezier.data(), 2, false, knots);
  EXPECT_FALSE(custom.isUniform());
  EXPECT_TRUE(custom.isOpen());
  EXPECT_EQ(custom.getKnot(0), 0.25f);
  EXPECT_EQ(custom.getKnot(1), FLT_MAX);
  EXPECT_EQ(custom.getKnot(-1), FLT_MAX);
  ExpectNear(custom.getPosition(0.0f), kBezier[0]);
  ExpectNear(custom.getPosition(1.0f), kBezier[3]);
  // At its one interior knot u a quadratic lies at (1 − u)·P1 + u·P2.
  ExpectNear(custom.getPosition(0.25f), 0.75f * kBezier[1] + 0.25f * kBezier[2]);
  custom.setKnot(0, 0.75f);
  EXPECT_EQ(custom.getKnot(0), 0.75f);
  ExpectNear(custom.getPosition(0.75f), 0.25f * kBezier[1] + 0.75f * kBezier[2]);

  // A copy keeps the custom knot and gives the same curve.
  const KBSpline<KVector3> copy = custom;
  EXPECT_EQ(copy.getKnot(0), 0.75f);
  ExpectNear(copy.getPosition(0.5f), custom.getPosition(0.5f));
}

TEST(KBSplineTest, BasisIsAPartitionOfUnity) {
  for (const bool open : {true, false}) {
    KBSplineBasis basis(7, 3, open);
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f) {
      int min = -1, max = -1;
      basis.compute(t, 3, min, max);
      // Each parameter touches degree + 1 basis functions, so max − min equals the degree.
      EXPECT_EQ(max - min, 3);
      float sum = 0.0f, d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
      for (int i = min; i <= max; ++i) {
        sum += basis.getD0(i);
        d1 += basis.getD1(i);
        d2 += basis.getD2(i);
        d3 += basis.getD3(i);
      }
      // Basis values sum to one, so their derivatives sum to zero; the tolerance widens with each
      // order as the values grow.
      EXPECT_NEAR(sum, 1.0f, 1e-5f) << "t " << t;
      EXPECT_NEAR(d1, 0.0f, 1e-3f) << "t " << t;
      EXPECT_NEAR(d2, 0.0f, 1e-2f) << "t " << t;
      EXPECT_NEAR(d3, 0.0f, 1e-1f) << "t " << t;
    }
  }
  KBSplineBasis empty;
  // A default basis reports -1 control points.
  EXPECT_EQ(empty.getNumControlPoints(), -1);
  KBSplineBasis copy(KBSplineBasis(5, 2, true));
  EXPECT_EQ(copy.getNumControlPoints(), 5);
  EXPECT_EQ(copy.getDegree(), 2);
}

TEST(KBSplineTest, DerivativeMatchesTheCurve) {
  const std::vector<KVector4> points = {KVector4(0, 0, 0, 0), KVector4(1, 3, -1, 2), KVector4(2, -1, 0, 1),
                                        KVector4(4, 2, 2, 0), KVector4(5, 0, 1, 3)};
  const KBSpline<KVector4> spline(points, 3, false, true);
  // A central difference with step 1e-3 should match getDerivative to within 2e-2.
  const float h = 1e-3f;
  for (const float t : {0.2f, 0.45f, 0.7f}) {
    const KVector4 a = spline.getPosition(t - h), b = spline.getPosition(t + h);
    const KVector4 d = spline.getDerivative(t);
    EXPECT_NEAR((b.x - a.x) / (2 * h), d.x, 2e-2f);
    EXPECT_NEAR((b.y - a.y) / (2 * h), d.y, 2e-2f);
    EXPECT_NEAR((b.w - a.w) / (2 * h), d.w, 2e-2f);
  }
}

TEST(KBSplineTest, ArcLengthAndTime) {
  const std::vector<KVector2> line = {KVector2(0, 0), KVector2(1, 0), KVector2(2, 0)};
  const KBSpline<KVector2> straight(line, 1, false, true);
  // A degree-1 line through three points 1 apart is 2 long.
  EXPECT_NEAR(straight.getLength(0.0f, 1.0f), 2.0f, 1e-4f);
  EXPECT_NEAR(straight.getLength(0.25f, 0.75f), 1.0f, 1e-4f);
  // A reversed range gives length 0.
  EXPECT_EQ(straight.getLength(0.5f, 0.2f), 0.0f);
  // getTime turns an arc length into a parameter: 1 of the 2 units is reached at 0.5.
  EXPECT_NEAR(straight.getTime(1.0f), 0.5f, 0.001f);
  EXPECT_NEAR(straight.getTime(0.5f), 0.25f, 0.001f);
  // Lengths beyond the ends clamp to 1 and 0, and NaN gives 0.
  EXPECT_EQ(straight.getTime(5.0f), 1.0f);
  EXPECT_EQ(straight.getTime(-1.0f), 0.0f);
  EXPECT_EQ(straight.getTime(std::nanf("")), 0.0f);

  // A curved path: the arc length found for the parameter comes back from getLength.
  const KBSpline<KVector3> curve(kBezier, 3, false, true);
  const float total = curve.getLength(0.0f, 1.0f);
  // The curve is longer than the straight chord between its end points.
  EXPECT_GT(total, kBezier[0].Distance(kBezier[3]));
  for (const float fraction : {0.1f, 0.5f, 0.9f}) {
    const float t = curve.getTime(fraction * total);
    // Finding t for a length and measuring back must agree within 0.0011.
    EXPECT_NEAR(curve.getLength(0.0f, t), fraction * total, 0.0011f);
  }
}

TEST(KBSplineTest, BadArgumentsGiveAnEmptySpline) {
  const std::vector<KVector3> one = {KVector3(1, 2, 3)};
  // One point cannot carry a degree-1 curve, so the spline is empty and reads -1, the zero vector
  // and length 0.
  const KBSpline<KVector3> tooFew(one, 1, false, true);
  EXPECT_EQ(tooFew.getNumControlPoints(), -1);
  EXPECT_EQ(tooFew.getPosition(0.5f), KVector3());
  EXPECT_EQ(tooFew.getLength(0.0f, 1.0f), 0.0f);
  // Four points allow degree 3 at most, and degree 0 is rejected too.
  const KBSpline<KVector3> degreeTooHigh(kBezier, 4, false, true);
  EXPECT_EQ(degreeTooHigh.getNumControlPoints(), -1);
  const KBSpline<KVector3> degreeZero(kBezier, 0, false, true);
  EXPECT_EQ(degreeZero.getNumControlPoints(), -1);
  const KBSpline<KVector3> empty;
  EXPECT_EQ(empty.getDerivative(0.3f), KVector3());
  // The empty spline's getTime returns 1 for a length of 1, not 0.
  EXPECT_EQ(empty.getTime(1.0f), 1.0f);
}
