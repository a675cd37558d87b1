/*
 * Exercises KShapeArray3, a polyline in 3D built from a KShape, a KShapeArray or Add calls, whose
 * SampleCurve fills the points, params and tangents from a B-spline. BuildFrames then makes one 4
 * x 4 frame per vertex. ExpectFrameOn checks each frame for three orthonormal axes with the vertex
 * in the fourth column. The tests use BuildFrames(true) for the parallel-transport checks and
 * BuildFrames(false) for the Frenet ones. AdaptFrames scales and turns frames that already exist
 * by a KShapeShapingData taper and twist read at each vertex, so the calls run in the order
 * sample, build, adapt.
 */
#include "KShapeArray3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KLookUpTable.h"
#include "KShape.h"
#include "KShapeArray.h"

namespace {

void ExpectNear(const KVector3& a, const KVector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Reads column c of the row-major m: the axes are columns 0 to 2 and the position is column 3,
// taken from m[3], m[7] and m[11].
KVector3 Column(const KMatrix4& m, int c) { return KVector3(m.m[c], m.m[4 + c], m.m[8 + c]); }

// Unit axes at right angles, and the origin on the vertex.
void ExpectFrameOn(const KMatrix4& f, const KVector3& origin) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Column(f, c).Length(), 1.0f, 1e-5f) << c;
  // Here * between vectors is the dot product, so 0 means the axes are at right angles.
  EXPECT_NEAR(Column(f, 0) * Column(f, 1), 0.0f, 1e-5f);
  EXPECT_NEAR(Column(f, 1) * Column(f, 2), 0.0f, 1e-5f);
  EXPECT_NEAR(Column(f, 0) * Column(f, 2), 0.0f, 1e-5f);
  ExpectNear(Column(f, 3), origin);
  // The bottom row must stay 0, 0, 0, 1 (m[12] and m[15] are checked), which keeps the frame
  // affine.
  EXPECT_EQ(f.m[12], 0.0f);
  EXPECT_EQ(f.m[15], 1.0f);
}

// Four control points at degree 3, shared by the sampling, frame and shaping tests.
const KBSpline<KVector3> kCurve({KVector3(0, 0, 0), KVector3(1, 2, 0), KVector3(3, 2, 1), KVector3(4, 0, 2)}, 3,
                                false, true);

}  // namespace

TEST(KShapeArray3Test, BuiltFromShapesAndArrays) {
  KShape s;
  s.MoveTo(KVector2(1, 2));
  s.BezierTo(KVector2(3, 4), KVector2(5, 6), KVector2(7, 8), true);
  // MoveTo plus one cubic gives four vertices: the start, both control points and the end point
  // (7, 8).
  const KShapeArray3 fromShape(&s);
  EXPECT_EQ(fromShape.GetCount(), 4);
  EXPECT_FALSE(fromShape.IsClosed());
  ExpectNear(fromShape.GetVector(3), KVector3(7, 8, 0));

  KShapeArray a(&s);
  const KShapeArray3 fromArray(&a);
  // The same shape read through KShapeArray comes out closed; nothing has been sampled or built
  // yet, so tangents and frames stay empty.
  EXPECT_TRUE(fromArray.IsClosed());
  EXPECT_EQ(fromArray.GetCount(), 4);
  EXPECT_TRUE(fromArray.tangents.empty());
  EXPECT_TRUE(fromArray.frames.empty());
  // A null shape gives an empty path.
  EXPECT_EQ(KShapeArray3(static_cast<const KShape*>(nullptr)).GetCount(), 0);
}

TEST(KShapeArray3Test, LengthAndTransform) {
  KShapeArray3 p;
  p.Add(KVector3(0, 0, 0));
  p.Add(KVector3(3, 4, 0));
  p.Add(KVector3(3, 4, 12));
  // Open length: |(3, 4, 0)| = 5 plus |(0, 0, 12)| = 12 makes 17.
  EXPECT_FLOAT_EQ(p.Length(), 17.0f);
  // The vertex after the last wraps to vertex 0 even while the path is open.
  ExpectNear(p.GetVectorNext(2), KVector3(0, 0, 0));
  p.closed = true;
  // Closing adds the edge back to the origin, sqrt(9 + 16 + 144) = 13, so the length becomes 30.
  EXPECT_FLOAT_EQ(p.Length(), 30.0f);
  EXPECT_EQ(KShapeArray3().Length(), 0.0f);

  KMatrix4 m;
  m.Move(1, 2, 3);
  p.Transform(m);
  // The move by (1, 2, 3) takes (3, 4, 12) to (4, 6, 15).
  ExpectNear(p.GetVector(2), KVector3(4, 6, 15));
}

TEST(KShapeArray3Test, SampleCurveParameters) {
  struct Case {
    int n;
    KRange range;
    bool onGrid;
    std::vector<float> params;
  };
  // Off the grid, 4 steps split 0.25..0.75 into steps of 0.125, giving 5 params. On the grid the
  // start 0.3 is followed by the quarter marks 0.5 and 0.75 and then the end, which here repeats
  // 0.75. For 0.5..0.9 the end 0.9 follows the mark 0.75, and a negative count gives nothing.
  const Case cases[] = {
      {4, KRange(0.25f, 0.75f), false, {0.25f, 0.375f, 0.5f, 0.625f, 0.75f}},
      {4, KRange(0.3f, 0.75f), true, {0.3f, 0.5f, 0.75f, 0.75f}},
      {4, KRange(0.5f, 0.9f), true, {0.5f, 0.75f, 0.9f}},
      {-1, KRange(0.0f, 1.0f), false, {}},
      // No steps: one sample at the start, not a step of infinity.
      {0, KRange(0.2f, 0.6f), false, {0.2f}},
      {0, KRange(0.2f, 0.6f), true, {0.6f}},
      // A grid step below the parameter's precision ends instead of spinning.
      {1 << 30, KRange(0.5f, 0.5f), true, {0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    KShapeArray3 p;
    // A leftover vertex; the counts below require SampleCurve to replace it instead of appending
    // to it.
    p.Add(KVector3(9, 9, 9));
    p.SampleCurve(&kCurve, c.n, c.range, c.onGrid);
    ASSERT_EQ(p.params.size(), c.params.size()) << c.n << " " << c.range.low;
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_FLOAT_EQ(p.params[i], c.params[i]) << i;
    ASSERT_EQ(p.GetCount(), int(c.params.size()));
    ASSERT_EQ(p.tangents.size(), c.params.size());
    for (size_t i = 0; i < c.params.size(); ++i) {
      ExpectNear(p.GetVector(int(i)), kCurve.getPosition(p.params[i]));
      // Each tangent is the normalised derivative at the same param as its point.
      ExpectNear(p.GetTangent(int(i)), kCurve.getDerivative(p.params[i]).Normalize());
    }
  }
}

TEST(KShapeArray3Test, ParallelTransportFrames) {
  KShapeArray3 p;
  p.SampleCurve(&kCurve, 12, KRange(0.0f, 1.0f), false);
  p.BuildFrames(true);
  // 12 steps over 0..1 give 13 vertices, one frame each.
  ASSERT_EQ(p.frames.size(), 13u);
  for (int i = 0; i < p.GetCount(); ++i) {
    SCOPED_TRACE(i);
    ExpectFrameOn(p.GetFrame(i), p.GetVector(i));
  }

  // On a plane curve with an inflection the frames never turn about the plane's normal: their
  // second axis stays on it all along, where Frenet frames would flip.
  const KBSpline<KVector3> wave({KVector3(0, 0, 0), KVector3(1, 2, 0), KVector3(3, -2, 0), KVector3(4, 0, 0)}, 3,
                                false, true);
  KShapeArray3 w;
  w.SampleCurve(&wave, 16, KRange(0.0f, 1.0f), false);
  w.BuildFrames(true);
  // The wave lies in z = 0, so the first frame's second axis must be +z or -z.
  const KVector3 normal = Column(w.GetFrame(0), 1);
  EXPECT_NEAR(std::fabs(normal.z), 1.0f, 1e-6f);
  for (int i = 0; i < w.GetCount(); ++i) {
    SCOPED_TRACE(i);
    ExpectFrameOn(w.GetFrame(i), w.GetVector(i));
    // Every later frame keeps that same second axis within 1e-4.
    ExpectNear(Column(w.GetFrame(i), 1), normal, 1e-4f);
  }
}

TEST(KShapeArray3Test, TwoVertexPathFramesSitOnBothVertices) {
  KShapeArray3 p;
  p.Add(KVector3(1, 0, 0));
  p.Add(KVector3(1, 0, 5));
  // Called directly on two vertices from Add, with no tangents from SampleCurve.
  p.BuildFramesPTF();
  ASSERT_EQ(p.frames.size(), 2u);
  ExpectFrameOn(p.GetFrame(0), KVector3(1, 0, 0));
  ExpectFrameOn(p.GetFrame(1), KVector3(1, 0, 5));
  // Both frames share their axes, and the third axis follows the segment along +z.
  for (int c = 0; c < 3; ++c) ExpectNear(Column(p.GetFrame(1), c), Column(p.GetFrame(0), c));
  ExpectNear(Column(p.GetFrame(0), 2), KVector3(0, 0, 1));
  // The swept tube between them has the path's length.
  EXPECT_FLOAT_EQ(Column(p.GetFrame(0), 3).Distance(Column(p.GetFrame(1), 3)), p.Length());
}

TEST(KShapeArray3Test, FramesOfShortOrUnsampledPaths) {
  KShapeArray3 p;
  // An empty path builds no frames.
  p.BuildFrames(true);
  EXPECT_TRUE(p.frames.empty());
  p.Add(KVector3(2, 3, 4));
  p.BuildFrames(true);
  ASSERT_EQ(p.frames.size(), 1u);
  // The Frenet choice still sets a frame on a single vertex.
  p.BuildFrames(false);
  ExpectFrameOn(p.GetFrame(0), KVector3(2, 3, 4));

  // Without tangents the frames are carried along unturned, onto every vertex.
  p.Add(KVector3(3, 3, 4));
  p.Add(KVector3(3, 4, 4));
  p.Add(KVector3(3, 4, 6));
  p.BuildFrames(true);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectFrameOn(p.GetFrame(i), p.GetVector(i));
    for (int c = 0; c < 3; ++c) ExpectNear(Column(p.GetFrame(i), c), Column(p.GetFrame(0), c));
  }
}

TEST(KShapeArray3Test, FrenetFrames) {
  KShapeArray3 p;
  p.Add(KVector3(0, 0, 0));
  p.Add(KVector3(1, 0, 0));
  p.Add(KVector3(1, 1, 0));
  p.Add(KVector3(1, 1, 1));
  p.BuildFrames(false);
  ASSERT_EQ(p.frames.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectFrameOn(p.GetFrame(i), p.GetVector(i));
  }
  // The third axis is the first segment's direction, (1, 0, 0).
  ExpectNear(Column(p.GetFrame(0), 2), KVector3(1, 0, 0));
  ExpectNear(Column(p.GetFrame(0), 1), KVector3(0, 0, 1));  // T x (C - A) of the first bend
  // The last two vertices share the last three points.
  for (int c = 0; c < 3; ++c) ExpectNear(Column(p.GetFrame(3), c), Column(p.GetFrame(2), c));

  // Collinear points take the axis the tangent leans on least.
  KShapeArray3 straight;
  for (int i = 0; i < 3; ++i) straight.Add(KVector3(0, 0, float(i)));
  straight.BuildFramesFrenet();
  for (int i = 0; i < 3; ++i) ExpectFrameOn(straight.GetFrame(i), straight.GetVector(i));
  // Along +z the tangent leans least on y, and z cross y gives (-1, 0, 0) as the second axis.
  ExpectNear(Column(straight.GetFrame(0), 1), KVector3(0, 0, 1).Cross(KVector3(0, 1, 0)));

  KShapeArray3 two;
  two.Add(KVector3(0, 0, 0));
  two.Add(KVector3(0, 0, 2));
  two.BuildFramesFrenet();
  ExpectFrameOn(two.GetFrame(0), KVector3(0, 0, 0));
  ExpectFrameOn(two.GetFrame(1), KVector3(0, 0, 2));
  // The last of two vertices takes the segment's direction +z as its third axis.
  ExpectNear(Column(two.GetFrame(1), 2), KVector3(0, 0, 1));
}

TEST(KShapeArray3Test, AdaptFramesTapersAndTwists) {
  KShapeArray3 p;
  p.SampleCurve(&kCurve, 4, KRange(0.0f, 1.0f), false);
  p.BuildFrames(true);
  // The unshaped frames, kept to compare against after each AdaptFrames call.
  const std::vector<KMatrix4> plain = p.frames;

  KShapeShapingData data;
  data.taperType = 1;
  data.taperMinimum = 0.5f;
  data.taperMaximum = 1.5f;
  data.twistType = 1;
  data.twistStart = 0.0f;
  data.twistEnd = float(M_PI);
  // Scale 2 multiplies the taper and 0.25 is added to every twist angle, as s and r below show.
  p.AdaptFrames(data, 2.0f, 0.25f);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float f = p.params[i];
    // Linear taper from 0.5 to 1.5, times the scale: s = 1 at param 0, 2 at 0.5 and 3 at 1.
    const float s = (1.0f * f + 0.5f) * 2.0f;
    // Twist from 0 to pi plus the 0.25 offset, in radians: at param 0.5, r = pi / 2 + 0.25.
    const float r = float(M_PI) * f + 0.25f;
    // Axis x turns by r about the frame's own z axis and is scaled by s.
    const KVector3 x = (Column(plain[i], 0) * std::cos(r) + Column(plain[i], 1) * std::sin(r)) * s;
    ExpectNear(Column(p.GetFrame(i), 0), x, 1e-4f);
    // The z axis is only scaled, never turned, since the twist is about it.
    ExpectNear(Column(p.GetFrame(i), 2), Column(plain[i], 2) * s, 1e-4f);
    // The origin stays on the vertex; shaping changes the axes only.
    ExpectNear(Column(p.GetFrame(i), 3), p.GetVector(i));
  }

  // Custom curves: none (or one without entries) keeps full strength, never a NaN.
  KLookUpTable empty(nullptr);
  for (KLookUpTable* curve : {static_cast<KLookUpTable*>(nullptr), &empty}) {
    p.frames = plain;
    KShapeShapingData custom;
    custom.taperType = 3;
    custom.taperMinimum = 0.0f;
    custom.taperMaximum = 3.0f;
    custom.taperCurve = curve;
    p.AdaptFrames(custom, 1.0f, 0.0f);
    // With no usable curve the taper stays at its maximum of 3, so z is three times as long.
    for (int i = 0; i < 5; ++i) ExpectNear(Column(p.GetFrame(i), 2), Column(plain[i], 2) * 3.0f, 1e-4f);
  }

  // A table read at the relative position: a ramp from 0 to 1 scales the ends by 0 and 1.
  KLookUpTable ramp(nullptr);
  ramp.SetCount(65536);
  // Entry i holds i, a ramp over the whole 16-bit range.
  for (int i = 0; i < 65536; ++i) ramp.table[i] = static_cast<unsigned short>(i);
  p.frames = plain;
  KShapeShapingData relative;
  relative.taperType = 3;
  relative.taperCurve = &ramp;
  relative.taperRelative = true;
  p.AdaptFrames(relative, 1.0f, 0.0f);
  // With 5 vertices, frames 0, 2 and 4 sit at relative positions 0, 0.5 and 1, so their z axes
  // shrink to lengths 0, 0.5 and 1.
  EXPECT_NEAR(Column(p.GetFrame(0), 2).Length(), 0.0f, 1e-6f);
  EXPECT_NEAR(Column(p.GetFrame(2), 2).Length(), 0.5f, 1e-4f);
  EXPECT_NEAR(Column(p.GetFrame(4), 2).Length(), 1.0f, 1e-4f);

  // A one-vertex path reads position 0.
  KShapeArray3 one;
  one.Add(KVector3(1, 1, 1));
  one.BuildFrames(false);
  KShapeShapingData linear;
  linear.taperType = 1;
  linear.taperRelative = true;
  linear.taperMinimum = 2.0f;
  linear.taperMaximum = 4.0f;
  one.AdaptFrames(linear, 1.0f, 0.0f);
  // Position 0 picks the minimum of 2, and m[0] must stay finite, which rules out a NaN from the
  // single vertex's zero span.
  EXPECT_FLOAT_EQ(Column(one.GetFrame(0), 0).Length(), 2.0f);
  EXPECT_TRUE(std::isfinite(one.GetFrame(0).m[0]));
}

TEST(KShapeArray3Test, ShapingDefaults) {
  const KShapeShapingData d;
  EXPECT_EQ(d.degree, 3);
  EXPECT_TRUE(d.parallel);
  EXPECT_EQ(d.subdivision, 0);
  EXPECT_EQ(d.segments, 20);
  EXPECT_EQ(d.taperType, 0);
  EXPECT_EQ(d.taperMinimum, 0.0f);
  EXPECT_EQ(d.taperMaximum, 1.0f);
  EXPECT_EQ(d.twistEnd, 360.0f);
  EXPECT_EQ(d.taperCurve, nullptr);
  EXPECT_FALSE(d.twistRelative);

  // Neutral shaping leaves the frames as they were.
  KShapeArray3 p;
  p.SampleCurve(&kCurve, 3, KRange(0.0f, 1.0f), false);
  p.BuildFrames(true);
  const std::vector<KMatrix4> before = p.frames;
  // Default shaping with scale 1 and offset 0 must leave all 16 entries of every frame within
  // 1e-6.
  p.AdaptFrames(d, 1.0f, 0.0f);
  for (size_t i = 0; i < before.size(); ++i)
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(p.frames[i].m[k], before[i].m[k], 1e-6f);
}
