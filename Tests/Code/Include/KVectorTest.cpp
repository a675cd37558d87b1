/*
 * Unit tests pin down how the 2-D and 3-D vectors, the 4 x 4 and 3 x 3 matrices and
 * KTransformation behave, each expectation worked out by hand or rebuilt from simpler operations
 * inside the test. The ExpectNear overloads compare component by component within a tolerance. Rot
 * builds a single-axis rotation that the rotation-order test chains to predict a combined result.
 * The matrix tests fix two opposite conventions: KMatrix4 treats points as columns, so the last
 * appended operation acts first, while KMatrix3 treats them as rows, so the first appended acts
 * first. Several tests also check that degenerate input leaves the target unchanged or falls back
 * to the identity.
 */
#include "KVector.h"

#include <gtest/gtest.h>

#include "KRandom.h"

namespace {

// Single precision, so angles compare against float results; EXPECT_FLOAT_EQ allows only a few
// units in the last place.
constexpr float kPi = 3.14159265358979323846f;

// The default 1e-5 suits unit-sized values; tests with larger coordinates or projective division
// pass a looser tolerance.
void ExpectNear(const KVector2& a, const KVector2& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

void ExpectNear(const KVector3& a, const KVector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Walks all 16 stored entries in storage order; the streamed index names the entry that differs.
void ExpectNear(const KMatrix4& a, const KMatrix4& b, float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "entry " << i;
}

void ExpectNear(const KMatrix3& a, const KMatrix3& b, float tol = 1e-5f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "entry " << i;
}

// Any axis other than 0, 1 or 2 returns the default matrix, which the other tests treat as the
// identity.
KMatrix4 Rot(int axis, float a) {
  KMatrix4 m;
  if (axis == 0) m.RotX(a);
  if (axis == 1) m.RotY(a);
  if (axis == 2) m.RotZ(a);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- KVector2

TEST(KVector2Test, AnglesFollowTheSignOfY) {
  // A zero vector reports -pi/2, the same angle as (0, -3), so the angle alone cannot tell the two
  // apart.
  EXPECT_FLOAT_EQ(KVector2(0, 0).Angle(), -kPi / 2);
  // Straight left gives -pi, not +pi.
  EXPECT_FLOAT_EQ(KVector2(-1, 0).Angle(), -kPi);
  EXPECT_FLOAT_EQ(KVector2(0, 3).Angle(), kPi / 2);
  EXPECT_FLOAT_EQ(KVector2(0, -3).Angle(), -kPi / 2);
  EXPECT_FLOAT_EQ(KVector2(1, 1).Angle(), kPi / 4);
  // The two-argument form measures the direction from this vector to the other: (1, 3) - (1, 1) =
  // (0, 2), which is pi/2.
  EXPECT_FLOAT_EQ(KVector2(1, 1).Angle(KVector2(1, 3)), kPi / 2);
  // Rounding may push a normalised x past 1; the angle must stay a number.
  EXPECT_FALSE(std::isnan(KVector2(3.0e-20f, 1e-30f).Angle()));

  // Starts at -1 so the test can see that the length is written even for the zero vector.
  float len = -1.0f;
  EXPECT_EQ(KVector2(0, 0).AngleLength(len), 0.0f);
  EXPECT_EQ(len, 0.0f);
  EXPECT_FLOAT_EQ(KVector2(0, -2).AngleLength(len), -kPi / 2);
  EXPECT_FLOAT_EQ(len, 2.0f);
  // (1, 4) - (1, 1) = (0, 3), giving angle pi/2 and length 3.
  EXPECT_FLOAT_EQ(KVector2(1, 1).AngleLength(KVector2(1, 4), len), kPi / 2);
  EXPECT_FLOAT_EQ(len, 3.0f);
}

TEST(KVector2Test, LengthOperations) {
  KVector2 zero;
  // A zero vector has no direction, so SetLength points it along +x; it changes the vector in
  // place and also returns the result.
  EXPECT_EQ(zero.SetLength(2.0f), KVector2(2, 0));
  EXPECT_EQ(zero, KVector2(2, 0));
  KVector2 v(3, 4);
  // (3, 4) has length 5, so scaling to 10 doubles each component.
  ExpectNear(v.SetLength(10.0f), KVector2(6, 8));
  EXPECT_EQ(KVector2().Normalize(), KVector2());
  ExpectNear(KVector2(0, 5).Normalize(), KVector2(0, 1));
  // Ortho turns a quarter turn counter-clockwise, (x, y) to (-y, x); with true the result is
  // divided by the length 5.
  ExpectNear(KVector2(3, 4).Ortho(false), KVector2(-4, 3));
  ExpectNear(KVector2(3, 4).Ortho(true), KVector2(-0.8f, 0.6f));
  KVector2 byAngle;
  ExpectNear(byAngle.SetByAngle(kPi / 2, 2.0f), KVector2(0, 2));
  EXPECT_FLOAT_EQ(KVector2(1, 1).Distance(KVector2(4, 5)), 5.0f);
  // * is the dot product, 3 + 8 = 11; ^ is the 2-D cross product, 1·1 - 0·0 = 1.
  EXPECT_FLOAT_EQ(KVector2(1, 2) * KVector2(3, 4), 11.0f);
  EXPECT_FLOAT_EQ(KVector2(1, 0) ^ KVector2(0, 1), 1.0f);
}

TEST(KVector2Test, OrientationIsCounterClockwise) {
  const KVector2 a(0, 0), b(1, 0), c(0, 1);
  // True only for a counter-clockwise turn from a to b to c; swapping b and c, or a collinear c,
  // gives false.
  EXPECT_TRUE(a.Orientation(b, c));
  EXPECT_FALSE(a.Orientation(c, b));
  EXPECT_FALSE(a.Orientation(b, KVector2(2, 0)));  // collinear
  EXPECT_TRUE(KVector2::Orientation(a, b, c));
}

TEST(KVector2Test, CornerNormalAndOffset) {
  const KVector2 p(0, 0), a(1, 0), b(0, 1);
  // The corner moved by d away from both edges lies at distance d from each.
  ExpectNear(p.Offset(a, b, 0.5f), KVector2(0.5f, 0.5f));
  // Unnormalised, the normal is (-1, -1); normalised, each component is 1/sqrt(2).
  ExpectNear(p.Normal(a, b, false), KVector2(-1, -1));
  ExpectNear(p.Normal(a, b, true), KVector2(-0.70710678f, -0.70710678f));
  // With the edges in opposite directions the corner lies on a straight line, and the offset moves
  // it straight across by 0.5.
  ExpectNear(p.Offset(KVector2(1, 0), KVector2(-1, 0), 0.5f), KVector2(0, 0.5f));
  // A spike has no crossing to move to.
  EXPECT_EQ(p.Offset(KVector2(1, 0), KVector2(2, 0), 0.5f), p);
}

TEST(KVector2Test, IntersectTestsOnlyTheFirstSegment) {
  const KVector2 a1(0, 0), a2(2, 0);
  KVector2 out(-9, -9);
  // The vertical line x = 1 crosses the segment from (0, 0) to (2, 0) at its middle.
  EXPECT_TRUE(a1.Intersect(a2, KVector2(1, -1), KVector2(1, 1), out, true));
  ExpectNear(out, KVector2(1, 0));
  // Ends of the first segment are rejected with segmentsOnly, accepted without.
  EXPECT_FALSE(a1.Intersect(a2, KVector2(0, -1), KVector2(0, 1), out, true));
  EXPECT_FALSE(a1.Intersect(a2, KVector2(2, -1), KVector2(2, 1), out, true));
  // Without segmentsOnly, the end at x = 2 counts and out becomes (2, 0).
  EXPECT_TRUE(a1.Intersect(a2, KVector2(2, -1), KVector2(2, 1), out, false));
  ExpectNear(out, KVector2(2, 0));
  // The second segment counts as an infinite line.
  EXPECT_TRUE(a1.Intersect(a2, KVector2(1, 5), KVector2(1, 6), out, true));
  ExpectNear(out, KVector2(1, 0));
  // Parallel lines leave out untouched.
  out.Set(-9, -9);
  // Lines y = 0 and y = 1 never meet, so the call returns false and out keeps (-9, -9).
  EXPECT_FALSE(a1.Intersect(a2, KVector2(0, 1), KVector2(2, 1), out, false));
  EXPECT_EQ(out, KVector2(-9, -9));
}

TEST(KVector2Test, InPolygonCountsEdgesAsInside) {
  // Clockwise in a y-up frame, the winding the inside test expects.
  const KVector2 square[4] = {KVector2(0, 0), KVector2(0, 1), KVector2(1, 1), KVector2(1, 0)};
  // The square is listed (0,0), (0,1), (1,1), (1,0).
  EXPECT_TRUE(KVector2(0.5f, 0.5f).InPolygon(square, 4));
  // A point on an edge counts as inside, and so does a corner (next line).
  EXPECT_TRUE(KVector2(0.0f, 0.5f).InPolygon(square, 4));
  EXPECT_TRUE(KVector2(1.0f, 1.0f).InPolygon(square, 4));
  EXPECT_FALSE(KVector2(1.5f, 0.5f).InPolygon(square, 4));
  EXPECT_FALSE(KVector2(0.5f, -0.1f).InPolygon(square, 4));
}

TEST(KVector2Test, CatmullRomPassesThroughTheInnerPoints) {
  const KVector2 p0(0, 0), p1(1, 1), p2(2, 0), p3(3, 1);
  // At t = 0 and t = 1 the spline returns p1 and p2; the member and static forms agree.
  ExpectNear(p0.CatmullRom(p1, p2, p3, 0.0f), p1);
  ExpectNear(p0.CatmullRom(p1, p2, p3, 1.0f), p2);
  // With this symmetric zigzag the midpoint is the average of p1 and p2.
  ExpectNear(KVector2::CatmullRom(p0, p1, p2, p3, 0.5f), KVector2(1.5f, 0.5f));
  const KVector3 q0(0, 0, 0), q1(1, 1, 1), q2(2, 0, 2), q3(3, 1, 3);
  ExpectNear(q0.CatmullRom(q1, q2, q3, 0.5f), KVector3(1.5f, 0.5f, 1.5f));
}

// ---------------------------------------------------------------- KVector3

TEST(KVector3Test, Arithmetic) {
  KVector3 v(1, 2, 3);
  // A scalar += adds to each component, so (1, 2, 3) becomes (2, 3, 4).
  v += 1.0f;  // adds to every component
  EXPECT_EQ(v, KVector3(2, 3, 4));
  // For 3-D vectors ^ is the cross product, x × y = z; Cross keeps the same order, so y × x = -z.
  EXPECT_EQ(KVector3(1, 0, 0) ^ KVector3(0, 1, 0), KVector3(0, 0, 1));
  EXPECT_EQ(KVector3(0, 1, 0).Cross(KVector3(1, 0, 0)), KVector3(0, 0, -1));
  // Dot product: 4 + 10 + 18 = 32.
  EXPECT_FLOAT_EQ(KVector3(1, 2, 3) * KVector3(4, 5, 6), 32.0f);
  // Differences (1, 2, 3) square to 1 + 4 + 9 = 14.
  EXPECT_FLOAT_EQ(KVector3(1, 2, 3).DistanceSquared(KVector3(2, 4, 6)), 14.0f);
  EXPECT_EQ(KVector3(KVector2(1, 2)), KVector3(1, 2, 0));
  const float raw[3] = {4, 5, 6};
  EXPECT_EQ(KVector3(raw), KVector3(4, 5, 6));
  EXPECT_EQ(KVector3().Normalize(), KVector3());
  KVector3 w(7, 8, 9);
  // operator[] returns a writable reference; the other two components stay put.
  w[1] = -1.0f;
  EXPECT_EQ(w[0], 7.0f);
  EXPECT_EQ(w[1], -1.0f);
  EXPECT_EQ(w[2], 9.0f);
}

TEST(KVector3Test, LengthSelective) {
  const KVector3 v(3, -4, 12);
  const struct {
    int mask;
    float length;
  } cases[] = {{1, 5.0f}, {2, std::sqrt(160.0f)}, {3, std::sqrt(153.0f)}, {4, 3.0f}, {5, 4.0f},
               {6, 12.0f}, {0, 13.0f}, {7, 13.0f}};
  // The mask is a code, not a set of bits: 1 keeps x and y (9 + 16 = 25, length 5), 2 keeps y and
  // z, 3 keeps x and z (9 + 144 = 153), 4, 5 and 6 keep only x, y or z, and 0 and 7 keep all three
  // (length 13).
  for (const auto& c : cases) EXPECT_FLOAT_EQ(v.LengthSelective(c.mask), c.length) << "mask " << c.mask;
  // Mask 1 drops z, so the 95-unit z gap is ignored: the (3, 4) difference gives 5.
  EXPECT_FLOAT_EQ(KVector3(1, 1, 1).DistanceSelective(KVector3(4, 5, 100), 1), 5.0f);
}

TEST(KVector3Test, CutZ) {
  // From (0, 0, 1) toward (2, 4, -1), z reaches 0 halfway, at (1, 2, 0).
  ExpectNear(KVector3(0, 0, 1).CutZ(KVector3(2, 4, -1)), KVector3(1, 2, 0));
  // When both points share z, the segment never crosses z = 0 and the caller's vector comes back
  // unchanged.
  EXPECT_EQ(KVector3(1, 2, 3).CutZ(KVector3(5, 6, 3)), KVector3(1, 2, 3));
}

TEST(KVector3Test, RandomizeDrawsXThenYThenZ) {
  // Reseeding replays the same sequence, so the expected draws are taken first and then the seed
  // is reset before the call under test.
  KRandomSeed(42);
  const float x = KRandom(1.0f), y = KRandom(2.0f), z = KRandom(3.0f);
  KRandomSeed(42);
  const KVector3 v(-1, 2, -3);
  // Each draw's range is the absolute value of that component, drawn in x, y, z order; the result
  // is a new vector and v is left unchanged.
  EXPECT_EQ(v.RandomizePos(), KVector3(x, y, z));
  EXPECT_EQ(v, KVector3(-1, 2, -3));

  KRandomSeed(7);
  const float a = KRandom(-1.0f, 1.0f), b = KRandom(-2.0f, 2.0f), c = KRandom(-3.0f, 3.0f);
  KRandomSeed(7);
  // RandomizeNegPos draws each component from -|c| to |c|, again in x, y, z order.
  EXPECT_EQ(v.RandomizeNegPos(), KVector3(a, b, c));
}

// ---------------------------------------------------------------- KMatrix4

TEST(KMatrix4Test, PointsAreColumnVectorsAndTheLastAppendActsFirst) {
  KMatrix4 m;
  // The rotation is appended last yet acts first: (1, 0, 0) turns to (0, 1, 0), then moves to (1,
  // 1, 0).
  m.Move(1, 0, 0).RotZ(kPi / 2);
  ExpectNear(m * KVector3(1, 0, 0), KVector3(1, 1, 0));
  ExpectNear(m.TransformPoint(KVector3(1, 0, 0)), KVector3(1, 1, 0));
  KVector3 out;
  m.TransformPoint(out, KVector3(0, 1, 0));
  // (0, 1, 0) turns to (-1, 0, 0), then moves to the origin.
  ExpectNear(out, KVector3(0, 0, 0));
  ExpectNear(m * KVector2(1, 0), KVector2(1, 1));

  // Translate, rotate, scale in call order: scaled first, then rotated, then moved.
  KMatrix4 trs;
  // (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0) and moves to (10, 2, 0).
  trs.Move(10, 0, 0).RotZ(kPi / 2).Scale(2, 1, 1);
  ExpectNear(trs * KVector3(1, 0, 0), KVector3(10, 2, 0));

  // The bottom row plays no part for points.
  KMatrix4 p;
  // Entries 12 to 15 form the bottom row, while the translation sits in entries 3, 7 and 11.
  p.m[12] = 5.0f;
  p.m[15] = 3.0f;
  ExpectNear(p * KVector3(1, 2, 3), KVector3(1, 2, 3));
  const KVector4 full = p * KVector4(1, 2, 3, 1);
  // A full 4-vector does use the bottom row: w = 5·1 + 3·1 = 8.
  EXPECT_FLOAT_EQ(full.w, 8.0f);
}

TEST(KMatrix4Test, RotationOrders) {
  // A single non-zero angle gives the same rotation whatever the order; order 6 appends nothing.
  for (int order = 0; order <= 5; ++order) {
    KMatrix4 m;
    // With only the X angle non-zero, each of the orders 0 to 5 must equal a plain X rotation.
    m.Rotate(0.3f, 0.0f, 0.0f, order);
    ExpectNear(m, Rot(0, 0.3f));
  }
  KMatrix4 none;
  none.Move(1, 2, 3);
  const KMatrix4 before = none;
  // Order 6 appends nothing, so the earlier Move survives unchanged.
  none.Rotate(0.3f, 0.4f, 0.5f, 6);
  ExpectNear(none, before);

  // The axes a point is turned about, first to last, for orders 0 XYZ to 5 ZYX.
  const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const float angles[3] = {0.3f, -0.7f, 1.1f};
  const KVector3 point(0.2f, -1.5f, 0.8f);
  // Each order is checked on one point by turning it about the listed axes one after another.
  for (int order = 0; order <= 5; ++order) {
    KMatrix4 m;
    m.Rotate(KVector3(angles[0], angles[1], angles[2]), order);
    KVector3 expected = point;
    for (int step = 0; step < 3; ++step) {
      const int axis = axes[order][step];
      // Multiplying on the left makes the first axis listed act first.
      expected = Rot(axis, angles[axis]) * expected;
    }
    ExpectNear(m * point, expected);
  }
}

TEST(KMatrix4Test, RotateAxisAndRotateToZ) {
  KMatrix4 m;
  m.RotateAxis(KVector3(0, 0, 1), 0.4f);
  ExpectNear(m, Rot(2, 0.4f));

  KMatrix4 flip;
  // Turning -z onto +z is the same as a half turn about X.
  flip.RotateToZ(KVector3(0, 0, -1));
  KMatrix4 halfTurn;
  halfTurn.RotateAxis(KVector3(1, 0, 0), kPi);
  ExpectNear(flip, halfTurn);
  // A zero vector, and one already along +z, leave the matrix as the identity.
  for (const KVector3& d : {KVector3(0, 0, 0), KVector3(0, 0, 2)}) {
    KMatrix4 unchanged;
    unchanged.RotateToZ(d);
    ExpectNear(unchanged, KMatrix4());
  }
  const KVector3 d(1, -2, 0.5f);
  KMatrix4 toZ;
  toZ.RotateToZ(d);
  // The direction is normalised before checking, since rotation keeps length.
  ExpectNear(toZ * d.Normalize(), KVector3(0, 0, 1));
}

TEST(KMatrix4Test, ScaleShearAndProject) {
  KMatrix4 s;
  // (1, 1, 1) scales to (2, 3, 4), then moves by (1, 2, 3) to (3, 5, 7).
  s.Move(1, 2, 3).Scale(2, 3, 4);
  ExpectNear(s * KVector3(1, 1, 1), KVector3(3, 5, 7));

  KMatrix4 a, b;
  // Changing the third Shear argument from 0 to 5 leaves the result the same.
  a.RotZ(0.3f).Shear(0.2f, 0.5f, 5.0f);
  b.RotZ(0.3f).Shear(0.2f, 0.5f, 0.0f);
  ExpectNear(a, b);
  KMatrix4 sheared;
  sheared.Shear(0.5f, 0.25f, 0.0f);
  ExpectNear(sheared * KVector3(1, 1, 0), KVector3(0.75f, 0.5f, 0));

  KMatrix4 projected, moved;
  // Project(2.5) appends exactly what Move(0, 0, 2.5) does.
  projected.RotX(0.7f).Project(2.5f);
  moved.RotX(0.7f).Move(0, 0, 2.5f);
  ExpectNear(projected, moved);
}

TEST(KMatrix4Test, InverseAndAdjoint) {
  KMatrix4 m;
  // A mix of translation, rotation, uneven scale and shear, checked on both sides of the inverse.
  m.Move(1, -2, 3).Rotate(0.3f, 0.5f, -0.2f, 4).Scale(2, 0.5f, 3).Shear(0.1f, 0.2f, 0);
  ExpectNear(m * m.Inverse(), KMatrix4(), 1e-5f);
  ExpectNear(m.Inverse() * m, KMatrix4(), 1e-5f);
  KMatrix4 scale;
  scale.Scale(2, 4, 8);
  // For diag(2, 4, 8, 1) each diagonal cofactor is the product of the other three: 4·8 = 32, 2·8 =
  // 16, 2·4 = 8, 2·4·8 = 64.
  const KMatrix4 adj = scale.Adjoint();
  EXPECT_FLOAT_EQ(adj.m[0], 32.0f);
  EXPECT_FLOAT_EQ(adj.m[5], 16.0f);
  EXPECT_FLOAT_EQ(adj.m[10], 8.0f);
  EXPECT_FLOAT_EQ(adj.m[15], 64.0f);
}

TEST(KMatrix4Test, MapQuadMapsTheUnitSquareInRowVectorForm) {
  // Four target corners as x, y pairs, matched to the unit-square corners (0,0), (1,0), (0,1),
  // (1,1).
  const float q[8] = {1, 1, 4, 2, 0, 3, 5, 6};
  KMatrix4 m;
  // Entry 3 lies outside the mapping's entries and must keep 42.
  m.m[3] = 42.0f;  // entries the mapping does not own stay as they are
  ASSERT_EQ(m.MapQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]), 1);
  EXPECT_EQ(m.m[3], 42.0f);
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int c = 0; c < 4; ++c) {
    const float u = corners[c][0], v = corners[c][1];
    // Row-vector form: (u, v, 1) times rows 0 to 2 gives X, Y and W, and dividing by W must
    // reproduce each target corner.
    const float X = u * m.m[0] + v * m.m[4] + m.m[8];
    const float Y = u * m.m[1] + v * m.m[5] + m.m[9];
    const float W = u * m.m[2] + v * m.m[6] + m.m[10];
    EXPECT_NEAR(X / W, q[2 * c], 1e-4f) << "corner " << c;
    EXPECT_NEAR(Y / W, q[2 * c + 1], 1e-4f) << "corner " << c;
  }
  KMatrix4 degenerate;
  // Collinear targets return 0 and leave the matrix as the identity.
  EXPECT_EQ(degenerate.MapQuad(0, 0, 1, 1, 2, 2, 3, 3), 0);
  ExpectNear(degenerate, KMatrix4());
}

TEST(KMatrix4Test, FramesAlongAPath) {
  const KVector3 p0(1, 2, 3), p1(1, 2, 5), p2(2, 2, 5);
  KMatrix4 f;
  // p0 to p1 runs along +z, so the tangent column (entries 2, 6, 10) becomes +z and the origin
  // column (3, 7, 11) becomes p0.
  f.FirstFrame(p0, p1, p2);
  const KVector3 X(f.m[0], f.m[4], f.m[8]), B(f.m[1], f.m[5], f.m[9]), T(f.m[2], f.m[6], f.m[10]);
  ExpectNear(T, KVector3(0, 0, 1));
  ExpectNear(KVector3(f.m[3], f.m[7], f.m[11]), p0);
  EXPECT_NEAR(X * B, 0.0f, 1e-6f);
  EXPECT_NEAR(X.Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(B.Length(), 1.0f, 1e-6f);
  // X = T × B: the axes (X, B, T) form a left-handed frame.
  EXPECT_NEAR((X ^ B) * T, -1.0f, 1e-6f);
  // The bottom row stays 0, 0, 0, 1.
  EXPECT_EQ(f.m[12], 0.0f);
  EXPECT_EQ(f.m[15], 1.0f);

  // Collinear points still give a frame across the path.
  KMatrix4 straight;
  // Collinear points give no plane to take a normal from, yet the second axis must still be unit
  // length and across the path.
  straight.FirstFrame(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(2, 0, 0));
  const KVector3 B2(straight.m[1], straight.m[5], straight.m[9]);
  EXPECT_NEAR(B2.Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(B2 * KVector3(1, 0, 0), 0.0f, 1e-6f);

  // Equal tangents only translate.
  KVector3 t1(0, 0, 2), t2(0, 0, 5);
  KMatrix4 next;
  // Equal tangent directions mean no turn, so the frame only moves by p1 - p0.
  next.NextFrame(f, p0, p1, t1, t2);
  KMatrix4 translated = f;
  translated.m[3] += p1.x - p0.x;
  translated.m[7] += p1.y - p0.y;
  translated.m[11] += p1.z - p0.z;
  ExpectNear(next, translated);
  ExpectNear(t1, KVector3(0, 0, 1));  // normalised in place

  // A turning tangent carries the frame's tangent axis along and moves its origin to b.
  KVector3 u1(0, 0, 1), u2(1, 0, 1);
  KMatrix4 turned;
  // The new tangent axis follows u2's direction and the origin moves to p1.
  turned.NextFrame(f, p0, p1, u1, u2);
  ExpectNear(KVector3(turned.m[2], turned.m[6], turned.m[10]), KVector3(1, 0, 1).Normalize());
  ExpectNear(KVector3(turned.m[3], turned.m[7], turned.m[11]), p1);

  KMatrix4 last;
  // LastFrame moves the origin to the end point and keeps the tangent of f.
  last.LastFrame(f, p0, p2);
  ExpectNear(KVector3(last.m[3], last.m[7], last.m[11]), p2);
  ExpectNear(KVector3(last.m[2], last.m[6], last.m[10]), T);
}

// ---------------------------------------------------------------- KMatrix3

TEST(KMatrix3Test, PointsAreRowVectorsAndTheFirstAppendActsFirst) {
  KMatrix3 m;
  m.Move(1, 0);
  m.Rotate(kPi / 2);
  // Applied in call order: (1, 0) moves to (2, 0), then +pi/2 turns it to (0, -2), opposite to the
  // turn KMatrix4::RotZ gives.
  ExpectNear(m * KVector2(1, 0), KVector2(0, -2));

  KMatrix3 s;
  s.Shear(0.5f, 0.25f);
  // (1, 2) maps to (1.5, 2.5).
  ExpectNear(s * KVector2(1, 2), KVector2(1.5f, 2.5f));
  KMatrix3 scaled;
  const KMatrix3 returned = scaled.Scale(2);  // appends return a copy, not the matrix itself
  // This scale reaches only scaled, so returned keeps its doubling alone, while scaled combines
  // both to (2, 6).
  scaled.Scale(1, 3);
  ExpectNear(returned * KVector2(1, 1), KVector2(2, 2));
  ExpectNear(scaled * KVector2(1, 1), KVector2(2, 6));
  KMatrix3 tapered = s;
  // Taper(3, 4) leaves this sheared matrix unchanged.
  tapered.Taper(3, 4);
  ExpectNear(tapered, s);

  const KMatrix3 column(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // A 3-D vector is multiplied by the rows in constructor order: 1 - 3, 4 - 6 and 7 - 9 all give
  // -2.
  ExpectNear(column * KVector3(1, 0, -1), KVector3(-2, -2, -2));
}

TEST(KMatrix3Test, DivisionByW) {
  const KMatrix3 projective(1, 0, 1, 0, 1, 0, 0, 0, 1);
  // Entry 2 feeds x into W: W = 1 + 1 = 2, so (1, 4) divides to (0.5, 2).
  ExpectNear(projective * KVector2(1, 4), KVector2(0.5f, 2.0f));
  // W exactly 0 leaves the point undivided.
  ExpectNear(projective * KVector2(-1, 4), KVector2(-1, 4));
}

TEST(KMatrix3Test, TakenFromAMatrix4ReadsTheStoredEntries) {
  KMatrix4 m4;
  m4.Move(0.2f, 0, 0);
  KMatrix3 m3;
  // Assigning a KMatrix4 copies stored entries, so the translation 0.2 lands in the W column: W =
  // 1 + 0.2 = 1.2 and x becomes 1 / 1.2.
  m3 = m4;
  ExpectNear(m3 * KVector2(1, 0), KVector2(1.0f / 1.2f, 0.0f));
  KMatrix4 r4;
  r4.RotZ(0.3f);
  m3 = r4;
  // The upper-left block acts transposed.
  ExpectNear(m3 * KVector2(1, 0), KVector2(std::cos(0.3f), -std::sin(0.3f)));
}

TEST(KMatrix3Test, InverseFallsBackToTheIdentity) {
  KMatrix3 m;
  m.Rotate(0.4f);
  m.Scale(2, 3);
  // Rotation, uneven scale and move together, checked against the inverse.
  m.Move(5, -1);
  ExpectNear(m * m.Inverse(), KMatrix3());
  // Diagonal determinant 2·3·4 = 24.
  EXPECT_FLOAT_EQ(KMatrix3(2, 0, 0, 0, 3, 0, 0, 0, 4).Determinant(), 24.0f);
  const KMatrix3 singular(1, 2, 3, 2, 4, 6, 1, 1, 1);
  // The second row is twice the first, so the determinant is 0 and Inverse returns the identity.
  ExpectNear(singular.Inverse(), KMatrix3());
  const KMatrix3 tiny(1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f);  // determinant 1e-9
  // A non-zero but tiny determinant also yields the identity.
  ExpectNear(tiny.Inverse(), KMatrix3());
}

TEST(KMatrix3Test, MapSquareQuad) {
  const KVector2 square[4] = {KVector2(0, 0), KVector2(1, 0), KVector2(1, 1), KVector2(0, 1)};
  KMatrix3 identity;
  // The unit square onto itself returns 0 and leaves the identity.
  EXPECT_EQ(identity.MapSquareQuad(square), 0);
  ExpectNear(identity, KMatrix3());

  const KVector2 parallelogram[4] = {KVector2(1, 1), KVector2(3, 1), KVector2(4, 3), KVector2(2, 3)};
  KMatrix3 affine;
  // A parallelogram also returns 0; the corners still map exactly.
  EXPECT_EQ(affine.MapSquareQuad(parallelogram), 0);
  for (int c = 0; c < 4; ++c) ExpectNear(affine * square[c], parallelogram[c]);

  const KVector2 quad[4] = {KVector2(0, 0), KVector2(4, 1), KVector2(5, 6), KVector2(-1, 3)};
  KMatrix3 projective;
  // A general quad needs the projective form and returns 1; the division by W calls for a looser
  // tolerance.
  EXPECT_EQ(projective.MapSquareQuad(quad), 1);
  for (int c = 0; c < 4; ++c) ExpectNear(projective * square[c], quad[c], 1e-4f);
}

TEST(KMatrix3Test, MapPolyMapsCornersOntoCorners) {
  const KVector2 a[4] = {KVector2(10, 10), KVector2(30, 12), KVector2(28, 40), KVector2(8, 35)};
  const KVector2 quad[4] = {KVector2(0, 0), KVector2(4, 1), KVector2(5, 6), KVector2(-1, 3)};
  const KVector2 horizontalFirst[4] = {KVector2(0, 0), KVector2(2, 0), KVector2(2, 1), KVector2(0, 1)};
  const KVector2 verticalFirst[4] = {KVector2(0, 0), KVector2(0, 1), KVector2(2, 1), KVector2(2, 0)};
  // The three targets cover a general quad and rectangles listed with a horizontal or a vertical
  // first edge.
  for (const KVector2* b : {quad, horizontalFirst, verticalFirst}) {
    KMatrix3 m;
    EXPECT_EQ(m.MapPoly(a, b), 1);
    for (int c = 0; c < 4; ++c) ExpectNear(m * a[c], b[c], 1e-4f);
  }

  // Onto a rectangle whose low and high corners are given directly.
  const KVector2 rect[4] = {KVector2(1, 2), KVector2(5, 2), KVector2(5, 4), KVector2(1, 4)};
  KMatrix3 r;
  // The rectangle's corners follow the order low, (high.x, low.y), high, (low.x, high.y).
  EXPECT_EQ(r.MapQuadRect(KVector2(1, 2), KVector2(5, 4), a), 1);
  for (int c = 0; c < 4; ++c) ExpectNear(r * a[c], rect[c], 1e-4f);
}

TEST(KMatrix3Test, FailedMappingsLeaveTheMatrixUnchanged) {
  const KVector2 a[4] = {KVector2(10, 10), KVector2(30, 12), KVector2(28, 40), KVector2(8, 35)};
  KMatrix3 m;
  m.Move(3, 4);
  const KMatrix3 before = m;
  // A rectangle of zero width returns -1 and keeps the earlier Move.
  EXPECT_EQ(m.MapQuadRect(KVector2(1, 1), KVector2(1, 5), a), -1);
  ExpectNear(m, before);
  const KVector2 collapsed[4] = {KVector2(0, 0), KVector2(1, 0), KVector2(2, 0), KVector2(5, 0)};
  // Four collinear points fail as either source or target, each returning -1 without touching m.
  EXPECT_EQ(m.MapSquareQuad(collapsed), -1);
  EXPECT_EQ(m.MapQuadQuad(collapsed, a), -1);
  EXPECT_EQ(m.MapQuadQuad(a, collapsed), -1);
  ExpectNear(m, before);
}

// ---------------------------------------------------------------- KTransformation

TEST(KTransformationTest, MatrixScalesThenRotatesThenMoves) {
  KTransformation t;
  // A default transformation gives the identity.
  ExpectNear(t.GetMatrix(), KMatrix4());
  // Type 1 uses position3D, rotation and scale.
  t.type = 1;
  t.position3D = KVector3(10, 0, 0);
  t.rotation = KVector3(0, 0, kPi / 2);
  t.scale = KVector3(2, 5, 7);
  // (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0) and moves to (10, 2, 0).
  ExpectNear(t.GetMatrix() * KVector3(1, 0, 0), KVector3(10, 2, 0));
  t.scaleLock = true;  // the X scale stands for all three axes
  // With the lock, y also scales by 2: (0, 2, 0) turns to (-2, 0, 0) and moves to (8, 0, 0).
  ExpectNear(t.GetMatrix() * KVector3(0, 1, 0), KVector3(8, 0, 0));
}

TEST(KTransformationTest, TwoDimensionalPositionIsImageRelative) {
  KTransformation t;
  t.position = KVector2(0.75f, 0.75f);
  t.aspect = 2.0f;
  t.position3D = KVector3(100, 100, 100);  // not used by a 2-D transform
  // The origin lands at (0.25, 0.5), not at the stored position, and position3D has no effect.
  ExpectNear(t.GetMatrix() * KVector3(0, 0, 0), KVector3(0.25f, 0.5f, 0));
}

TEST(KTransformationTest, Interpolation) {
  KTransformation t;
  t.type = 1;
  t.position3D = KVector3(1, 2, 3);
  t.rotation = KVector3(0.1f, 0.2f, 0.3f);
  t.scale = KVector3(2, 3, 4);
  t.rotationOrder = 3;
  // Weight 0 gives the identity and weight 1 the full matrix.
  ExpectNear(t.GetMatrixInterpolate(0.0f), KMatrix4());
  ExpectNear(t.GetMatrixInterpolate(1.0f), t.GetMatrix());
  KMatrix4 half;
  // At 0.5, position and rotation halve, and each scale moves halfway from 1: 2 becomes 1.5.
  half.Move(0.5f, 1.0f, 1.5f).Rotate(0.05f, 0.1f, 0.15f, 3).Scale(1.5f, 2.0f, 2.5f);
  ExpectNear(t.GetMatrixInterpolate(0.5f), half);

  KTransformation other;
  other.type = 1;
  other.position3D = KVector3(-1, 0, 1);
  other.rotation = KVector3(0.0f, 0.4f, 0.0f);
  other.scale = KVector3(3, 5, 7);
  other.scaleLock = true;  // ignored: this one's lock decides
  KMatrix4 both;
  // The second transform's weighted part adds to translation and rotation and multiplies scale:
  // 1.5·3 = 4.5.
  both.Move(0.5f - 1.0f, 1.0f, 1.5f + 1.0f)
      .Rotate(0.05f, 0.1f + 0.4f, 0.15f, 3)
      .Scale(1.5f * 3.0f, 2.0f * 5.0f, 2.5f * 7.0f);
  ExpectNear(t.GetMatrixInterpolateDouble(0.5f, 1.0f, other), both, 1e-4f);
  t.scaleLock = true;
  KMatrix4 locked;
  locked.Move(-1, 0, 1).Rotate(0.0f, 0.4f, 0.0f, 3).Scale(3, 3, 3);
  // With t's weight at 0 and its lock on, the X scale 3 of other applies to all three axes.
  ExpectNear(t.GetMatrixInterpolateDouble(0.0f, 1.0f, other), locked);
}
