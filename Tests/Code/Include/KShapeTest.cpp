/*
 * Unit tests for KShape, a doubly linked chain of KShapePoint records whose type (move, line,
 * conic or Bezier) and close flag split the chain into contours, while the shape keeps first, last
 * and per-type counts in step with it. The tests build chains point by point, through the builder
 * calls or through the helpers Build and Chain. They then check copying, curve flattening, contour
 * streaming, B-spline sampling, adding shapes reversed, moved or transformed, hit tests, measures
 * and fitting. Cubic and Quadratic evaluate reference Bezier curves, so that flattened samples can
 * be compared by position with ExpectNear.
 */
#include "KShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KShapeArray.h"
#include "KShapeTestSupport.h"

using shapetest::Build;
using shapetest::Chain;
using shapetest::ExpectConsistent;
using shapetest::Pt;

namespace {

// Control polygon of the one cubic the flatten tests share: it starts at (0,0), has controls (1,2)
// and (3,2), and ends at (4,0).
const KVector2 kP0(0, 0), kC1(1, 2), kC2(3, 2), kE(4, 0);

// Bernstein form of the shared cubic. At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125,
// which gives (0.375+1.125+0.5, 0.75+0.75) = (2, 1.5).
KVector2 Cubic(float t) {
  const float u = 1.0f - t;
  return kP0 * (u * u * u) + kC1 * (3 * t * u * u) + kC2 * (3 * t * t * u) + kE * (t * t * t);
}

// Quadratic Bezier from a through control c to e. For (0,0), (1,2), (2,0) at t = 0.5 this gives
// 0.5*(1,2) + 0.25*(2,0) = (1,1).
KVector2 Quadratic(const KVector2& a, const KVector2& c, const KVector2& e, float t) {
  const float u = 1.0f - t;
  return a * (u * u) + c * (2 * t * u) + e * (t * t);
}

// Absolute tolerance per component. The default of 1e-5 covers float rounding for the coordinates
// used here, which stay below about 30.
void ExpectNear(const KVector2& a, const KVector2& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

}  // namespace

// All three copy constructors (plain, offset and matrix) carry type, close and winding over, but
// start the copy unlinked.
TEST(KShapePointTest, CopiesTakeEveryFieldButTheLinks) {
  KShapePoint a(1.0f, 2.0f, SPT_Conic, true);
  a.winding = SWM_Subtract;
  KShapePoint linked(KVector2(5, 5), SPT_Line, false);
  a.next = a.prev = &linked;
  KMatrix4 m;
  // The expected (12,26) for (1,2) is (1*2+10, 2*3+20), so the point is scaled first and moved
  // afterwards.
  m.Move(10, 20, 30).Scale(2, 3, 4);
  // The offset copy adds (0.5, -1) to (1,2), which gives (1.5, 1).
  const KShapePoint copies[] = {KShapePoint(a), KShapePoint(a, 0.5f, -1.0f), KShapePoint(a, m)};
  const KVector2 positions[] = {KVector2(1, 2), KVector2(1.5f, 1), KVector2(12, 26)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectNear(copies[i].GetPosition(), positions[i]);
    EXPECT_EQ(copies[i].type, SPT_Conic);
    EXPECT_TRUE(copies[i].close);
    EXPECT_EQ(copies[i].winding, SWM_Subtract);
    EXPECT_EQ(copies[i].prev, nullptr);
    EXPECT_EQ(copies[i].next, nullptr);
  }
  // The point that a's links aim at keeps its default winding, so copying reads the source without
  // writing through prev or next.
  EXPECT_EQ(linked.winding, SWM_Rule);
}

TEST(KShapeTest, BuildingKeepsLinksCountsAndFlags) {
  KShape s;
  s.MoveTo(KVector2(0, 0));
  s.LineTo(KVector2(1, 0));
  // The true argument sets close on this point; with one contour that ends closed, IsClosed(false)
  // holds.
  s.LineTo(KVector2(1, 1), true);
  EXPECT_EQ(s.GetCount(), 3);
  EXPECT_TRUE(s.IsClosed(false));
  EXPECT_TRUE(s.IsFlat());
  // BezierTo appends three SPT_Bezier points and ConicTo appends two SPT_Conic points, so the
  // counts reach 3 and 2 and the shape stops being flat.
  s.BezierTo(KVector2(2, 0), KVector2(3, 0), KVector2(4, 0));
  s.ConicTo(KVector2(5, 1), KVector2(6, 0), true);
  // The first flag makes the point a move that starts a new contour; the second sets close, as the
  // expected chain shows.
  s.To(KVector2(7, 7), true, false);
  s.To(KVector2(8, 8), false, true);
  EXPECT_EQ(s.bezierCount, 3);
  EXPECT_EQ(s.conicCount, 2);
  EXPECT_FALSE(s.IsFlat());
  EXPECT_EQ(Chain(s), (std::vector<Pt>{{0, 0, SPT_Move, false},
                                       {1, 0, SPT_Line, false},
                                       {1, 1, SPT_Line, true},
                                       {2, 0, SPT_Bezier, false},
                                       {3, 0, SPT_Bezier, false},
                                       {4, 0, SPT_Bezier, false},
                                       {5, 1, SPT_Conic, false},
                                       {6, 0, SPT_Conic, true},
                                       {7, 7, SPT_Move, false},
                                       {8, 8, SPT_Line, true}}));
  ExpectConsistent(s);
  // Points made by the builder calls carry SWM_Rule.
  for (const KShapePoint* p = s.first; p; p = p->next) EXPECT_EQ(p->winding, SWM_Rule);
  // A null point is ignored: the count stays 10.
  s.AddPoint(nullptr);
  EXPECT_EQ(s.GetCount(), 10);

  s.fillOverride = true;
  s.fillColor = KColor(1, 0, 0, 1);
  // Clear removes the points and resets the counts (ExpectConsistent checks both), but the fill
  // and pen fields stay as they are.
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  ExpectConsistent(s);
  EXPECT_TRUE(s.fillOverride);  // the properties stay
  s.Close();                    // nothing to close
  EXPECT_TRUE(s.IsEmpty());
}

// IsClosed(false) needs every contour to end on a close flag, while IsClosed(true) looks at the
// last contour only. An empty shape is neither.
TEST(KShapeTest, IsClosedByContour) {
  struct Case {
    std::vector<Pt> chain;
    bool all, lastOnly;
  };
  const Case cases[] = {
      {{}, false, false},
      {{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {2, 0, SPT_Move, false}, {3, 0, SPT_Line, true}},
       false,
       true},
      {{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, true}, {2, 0, SPT_Move, false}, {3, 0, SPT_Line, true}}, true, true},
      {{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, true}, {2, 0, SPT_Move, false}, {3, 0, SPT_Line, false}},
       false,
       false},
  };
  for (const Case& c : cases) {
    KShape s;
    Build(s, c.chain);
    // The chain size streamed here names the failing case.
    EXPECT_EQ(s.IsClosed(false), c.all) << c.chain.size();
    EXPECT_EQ(s.IsClosed(true), c.lastOnly) << c.chain.size();
  }
}

TEST(KShapeTest, PropertiesTravelWithCopiesAndStyles) {
  KShape src;
  src.fillOverride = true;
  src.fillColor = KColor(0.1f, 0.2f, 0.3f, 0.4f);
  src.penColor = KColor(0.5f, 0.6f, 0.7f, 0.8f);
  shapetest::AddSquare(src, 0, 0, 1);
  src.first->winding = SWM_NonZero;

  // CopyOf returns a new shape that the caller owns. It has its own points, windings and the fill
  // and pen properties.
  KShape* copy = src.CopyOf();
  EXPECT_EQ(Chain(*copy), Chain(src));
  EXPECT_EQ(copy->first->winding, SWM_NonZero);
  EXPECT_TRUE(copy->fillOverride);
  EXPECT_FALSE(copy->penOverride);
  EXPECT_EQ(copy->penColor.b, 0.7f);
  copy->first->x = 9;  // a deep copy
  EXPECT_EQ(src.first->x, 0);
  delete copy;

  // The pointer constructor copies properties only, never points. With null the fill colour's
  // alpha is 0.
  KShape plain(nullptr), inherits(&src);
  EXPECT_FALSE(plain.fillOverride);
  EXPECT_EQ(plain.fillColor.a, 0.0f);
  EXPECT_TRUE(inherits.fillOverride);
  EXPECT_TRUE(inherits.IsEmpty());
  plain.CopyProperties(&src);
  EXPECT_EQ(plain.fillColor.g, 0.2f);

  KStyle style;
  style.pen.color = KColor(1, 1, 1, 1);
  // Only overridden properties are written into the style, so fill takes src's colour and the pen
  // keeps white.
  src.UpdateStyle(style);
  EXPECT_EQ(style.fill.color.r, 0.1f);
  EXPECT_EQ(style.pen.color.r, 1.0f);  // not overridden
}

TEST(KShapeTest, FlattenReplacesCurvesBySamples) {
  KShape s;
  s.MoveTo(kP0);
  s.BezierTo(kC1, kC2, kE, true);
  s.last->winding = SWM_Subtract;
  // With 4 steps the three Bezier points become 4 line samples at t = 1/4 to 1, so there are 1+4 =
  // 5 points. The samples get SWM_Rule, not the curve end's SWM_Subtract, and only the last one
  // inherits the close flag.
  KShape* flat = s.FlattenOf(4);
  ASSERT_EQ(flat->GetCount(), 5);
  EXPECT_TRUE(flat->IsFlat());
  ExpectConsistent(*flat);
  EXPECT_EQ(flat->first->type, SPT_Move);
  int k = 1;
  for (const KShapePoint* p = flat->first->next; p; p = p->next, ++k) {
    EXPECT_EQ(p->type, SPT_Line);
    EXPECT_EQ(p->winding, SWM_Rule);
    EXPECT_EQ(p->close, k == 4);
    ExpectNear(p->GetPosition(), Cubic(k / 4.0f));
  }
  delete flat;

  // No steps: the curve and its end point vanish, the close flag passes to the point before.
  flat = s.FlattenOf(0);
  EXPECT_EQ(Chain(*flat), (std::vector<Pt>{{0, 0, SPT_Move, true}}));
  delete flat;

  KShape c;
  c.MoveTo(KVector2(0, 0));
  c.ConicTo(KVector2(1, 2), KVector2(2, 0));
  c.LineTo(KVector2(3, 0));
  // The conic with 2 steps gives 2 samples, plus the move and the line, 4 points. The first
  // sample, at t = 0.5, is (1,1).
  flat = c.FlattenOf(2);
  ASSERT_EQ(flat->GetCount(), 4);
  ExpectNear(flat->first->next->GetPosition(), Quadratic(KVector2(0, 0), KVector2(1, 2), KVector2(2, 0), 0.5f));
  ExpectNear(flat->last->GetPosition(), KVector2(3, 0));
  delete flat;

  // A flat shape comes out as a plain copy.
  KShape square;
  shapetest::AddSquare(square, 0, 0, 1);
  flat = square.FlattenOf(8);
  EXPECT_EQ(Chain(*flat), Chain(square));
  delete flat;
}

// After the line only two of a cubic's three points follow. Flattening keeps the move and the line
// and drops the incomplete curve, leaving 2 points.
TEST(KShapeTest, FlattenToleratesAChainCutShortInsideACurve) {
  KShape s;
  s.MoveTo(KVector2(0, 0));
  s.LineTo(KVector2(1, 0));
  s.AddPoint(new KShapePoint(2, 0, SPT_Bezier, false));
  s.AddPoint(new KShapePoint(3, 0, SPT_Bezier, false));
  KShape* flat = s.FlattenOf(4);
  EXPECT_EQ(flat->GetCount(), 2);
  delete flat;
}

// EachFlatContour has to report the same contours, in the same order and with the same closed
// flags, as reading FlattenOf's result one KShapeArray at a time.
TEST(KShapeTest, FlatContoursAreTheContoursOfTheFlattenedShape) {
  const struct {
    const char* what;
    std::vector<Pt> chain;
    int steps;
  } cases[] = {
      {"a closed cubic", {{0, 0, SPT_Move, false}, {1, 2, SPT_Bezier, false}, {3, 2, SPT_Bezier, false},
                          {4, 0, SPT_Bezier, true}}, 4},
      {"a cubic back to the start, closed, then an open conic contour",
       {{0, 0, SPT_Move, false}, {4, 0, SPT_Line, false}, {4, 4, SPT_Bezier, false}, {0, 4, SPT_Bezier, false},
        {0, 0, SPT_Bezier, true}, {5, 5, SPT_Move, false}, {6, 7, SPT_Conic, false}, {7, 5, SPT_Conic, false},
        {8, 5, SPT_Line, false}},
       3},
      {"no steps: the close passes to the point before the curve",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {1, 2, SPT_Bezier, false}, {3, 2, SPT_Bezier, false},
        {4, 0, SPT_Bezier, true}, {5, 5, SPT_Move, false}, {6, 5, SPT_Line, false}},
       0},
      {"repeats and a line after a closed contour",
       {{0, 0, SPT_Move, false}, {0, 0, SPT_Line, false}, {2, 0, SPT_Line, true}, {5, 5, SPT_Line, false},
        {6, 5, SPT_Line, false}},
       2},
      {"a degenerate contour ends the contours",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {3, 3, SPT_Move, false}, {3, 3, SPT_Line, false},
        {5, 5, SPT_Move, false}, {6, 5, SPT_Line, false}},
       2},
      {"a lone move first ends them at once",
       {{9, 9, SPT_Move, false}, {0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}},
       2},
      {"a chain cut short inside a curve",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {2, 1, SPT_Bezier, false}, {3, 0, SPT_Bezier, false}}, 4},
  };
  // Each contour as its x, y pairs and then 1 when closed.
  const auto flatten = [](const KShapeArray& a) {
    std::vector<float> xy;
    // Interleaves x and y so that whole contours compare with a single vector equality.
    for (const KVector2& v : a.points) xy.insert(xy.end(), {v.x, v.y});
    xy.push_back(a.closed ? 1.0f : 0.0f);
    return xy;
  };
  for (const auto& c : cases) {
    KShape s;
    Build(s, c.chain);
    std::vector<std::vector<float>> expected, streamed;
    // unique_ptr owns the flattened shape, and every returned KShapeArray is freed per loop pass.
    const std::unique_ptr<KShape> flat(s.FlattenOf(c.steps));
    // GetFirstShapeArray returns the contour at the cursor and the loop stops at its first null.
    // As the degenerate and lone-move cases show, that null can come before the chain ends.
    KShapePoint* cursor = flat->first;
    while (const std::unique_ptr<KShapeArray> a{GetFirstShapeArray(cursor)}) expected.push_back(flatten(*a));
    // The callback gets each contour by reference, so it copies the values out rather than keeping
    // the array.
    s.EachFlatContour(c.steps, [&](const KShapeArray& a) { streamed.push_back(flatten(a)); });
    EXPECT_EQ(streamed, expected) << c.what;
  }
}

// The direct builders with 7 steps have to produce exactly the chain that building the curves and
// calling FlattenOf(7) gives.
TEST(KShapeTest, FlatCurvesMatchTheFlattenedCurves) {
  KShape curves;
  curves.MoveTo(kP0);
  curves.BezierTo(kC1, kC2, kE);
  curves.ConicTo(KVector2(5, 3), KVector2(6, 0), true);
  KShape* flattened = curves.FlattenOf(7);

  KShape direct;
  direct.MoveTo(kP0);
  direct.FlatBezierTo(kC1, kC2, kE, 7, false);
  direct.FlatConicTo(KVector2(5, 3), KVector2(6, 0), 7, true);
  EXPECT_EQ(Chain(direct), Chain(*flattened));
  delete flattened;

  // Without a current point the curve starts at the origin; no steps add nothing but the close.
  KShape empty;
  // With no current point the conic starts at the origin. Its 2 samples, at t = 0.5 and 1, are
  // (1,1) and (2,0), so the first point is not a move.
  empty.FlatConicTo(KVector2(1, 2), KVector2(2, 0), 2, false);
  ASSERT_EQ(empty.GetCount(), 2);
  ExpectNear(empty.first->GetPosition(), KVector2(1, 1));
  // Zero steps adds no sample; only the close flag lands on the existing last point.
  empty.FlatBezierTo(KVector2(1, 1), KVector2(2, 2), KVector2(3, 3), 0, true);
  EXPECT_EQ(empty.GetCount(), 2);
  EXPECT_TRUE(empty.last->close);
}

TEST(KShapeTest, FlatBSpline) {
  const KVector2 pts[4] = {KVector2(0, 0), KVector2(1, 1), KVector2(2, 0), KVector2(3, 1)};
  KShape polygon;
  // With null knots the expected chain is the control polygon itself, a move and three lines, even
  // with 10 steps.
  polygon.FlatBSplineTo(pts, 4, nullptr, 3, nullptr, 10, false);
  EXPECT_EQ(Chain(polygon), (std::vector<Pt>{{0, 0, SPT_Move, false},
                                             {1, 1, SPT_Line, false},
                                             {2, 0, SPT_Line, false},
                                             {3, 1, SPT_Line, false}}));

  // Order 3 on clamped knots is the quadratic Bezier curve of the three points.
  const float knots[6] = {0, 0, 0, 1, 1, 1};
  // Three points of order 3 take 3+3 = 6 knots. Clamping both ends makes the curve pass through
  // pts[0] and pts[2].
  KShape quad;
  quad.FlatBSplineTo(pts, 3, knots, 3, nullptr, 4, true);
  // The move at pts[0] plus 4 samples at t = 1/4 to 1 gives 5 points.
  ASSERT_EQ(quad.GetCount(), 5);
  int k = 1;
  for (const KShapePoint* p = quad.first->next; p; p = p->next, ++k) {
    ExpectNear(p->GetPosition(), Quadratic(pts[0], pts[1], pts[2], k / 4.0f));
  }
  EXPECT_TRUE(quad.last->close);

  // Rational: weight cos 45 degrees on the corner makes an exact quarter circle.
  const KVector2 arc[3] = {KVector2(1, 0), KVector2(1, 1), KVector2(0, 1)};
  // sqrt(0.5) is cos 45 degrees, the weight that turns the quadratic through (1,0), (1,1), (0,1)
  // into an exact quarter of the unit circle.
  const float weights[3] = {1.0f, std::sqrt(0.5f), 1.0f};
  KShape circle;
  // 8 steps gives the start plus 8 samples, 9 points, and each is checked at distance 1 from the
  // origin.
  circle.FlatBSplineTo(arc, 3, knots, 3, weights, 8, false);
  ASSERT_EQ(circle.GetCount(), 9);
  for (const KShapePoint* p = circle.first; p; p = p->next) EXPECT_NEAR(p->GetPosition().Length(), 1.0f, 1e-5f);
  ExpectNear(circle.last->GetPosition(), KVector2(0, 1));

  KShape none;
  // A null point array or a count of 0 adds nothing.
  none.FlatBSplineTo(nullptr, 3, knots, 3, nullptr, 4, false);
  none.FlatBSplineTo(pts, 0, knots, 3, nullptr, 4, false);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(KShapeTest, AddShapeReversed) {
  struct Case {
    std::vector<Pt> src, expected;
  };
  const Case cases[] = {
      // An open contour comes back closed.
      {{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {2, 0, SPT_Line, false}},
       {{2, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {0, 0, SPT_Line, true}}},
      // Two closed contours, each reversed in place of the other.
      {{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {1, 1, SPT_Line, true},
        {5, 5, SPT_Move, false}, {6, 5, SPT_Line, true}},
       {{6, 5, SPT_Move, false}, {5, 5, SPT_Line, true},
        {1, 1, SPT_Move, false}, {1, 0, SPT_Line, false}, {0, 0, SPT_Line, true}}},
      // A curve keeps its control points' types, in the order flattening reads them.
      {{{0, 0, SPT_Move, false}, {1, 2, SPT_Bezier, false}, {3, 2, SPT_Bezier, false}, {4, 0, SPT_Bezier, false}},
       {{4, 0, SPT_Move, false}, {3, 2, SPT_Bezier, false}, {1, 2, SPT_Bezier, false}, {0, 0, SPT_Line, true}}},
  };
  for (const Case& c : cases) {
    KShape src, dst;
    Build(src, c.src);
    // The arguments are the source, reverse, the winding mode and take. Reversing walks the
    // contours last to first, puts a move at each old end and closes each reversed contour.
    dst.AddShape(&src, true, SWM_Keep, false);
    EXPECT_EQ(Chain(dst), c.expected);
    ExpectConsistent(dst);
    EXPECT_EQ(Chain(src), c.src);
  }

  // The reversed cubic still flattens into the same curve, walked backwards.
  KShape src, rev;
  // Reversed with SWM_Subtract, the cubic's points all take that winding. Flattening then samples
  // from (4,0) backwards, so the first sample is Cubic(0.75) and the last is kP0.
  Build(src, cases[2].src);
  rev.AddShape(&src, true, SWM_Subtract, false);
  for (const KShapePoint* p = rev.first; p; p = p->next) EXPECT_EQ(p->winding, SWM_Subtract);
  KShape* flat = rev.FlattenOf(4);
  ASSERT_EQ(flat->GetCount(), 5);
  ExpectNear(flat->first->next->GetPosition(), Cubic(0.75f));
  ExpectNear(flat->last->GetPosition(), kP0);
  delete flat;
}

TEST(KShapeTest, AddShapeMovesOrCopies) {
  KShape dst, src;
  dst.MoveTo(KVector2(-1, -1));
  src.MoveTo(KVector2(0, 0));
  src.BezierTo(KVector2(1, 1), KVector2(2, 1), KVector2(3, 0));
  src.first->winding = SWM_Subtract;
  const KShapePoint* taken = src.first;
  // With take set the source's points are relinked, not copied. src ends empty and consistent, and
  // dst holds 1+4 = 5 points with src's counts added.
  dst.AddShape(&src, false, SWM_Keep, true);
  EXPECT_TRUE(src.IsEmpty());
  ExpectConsistent(src);
  EXPECT_EQ(dst.GetCount(), 5);
  EXPECT_EQ(dst.bezierCount, 3);
  // dst's move is followed directly by src's original first point.
  EXPECT_EQ(dst.first->next, taken);  // the very same points
  EXPECT_EQ(taken->winding, SWM_Subtract);
  ExpectConsistent(dst);

  // Into an empty shape the chain becomes the shape's chain; a mode goes onto every point.
  KShape empty;
  // A mode other than SWM_Keep overwrites the winding of every added point, here all 5.
  empty.AddShape(&dst, false, SWM_NonZero, true);
  EXPECT_EQ(empty.GetCount(), 5);
  for (const KShapePoint* p = empty.first; p; p = p->next) EXPECT_EQ(p->winding, SWM_NonZero);
  ExpectConsistent(empty);

  // Copies are independent and keep the source's windings under SWM_Keep.
  KShape copy;
  copy.AddShape(&empty, false, SWM_Keep, false);
  EXPECT_EQ(Chain(copy), Chain(empty));
  EXPECT_NE(copy.first, empty.first);
  EXPECT_EQ(copy.first->winding, SWM_NonZero);
  // Adding a shape to itself copies only the points present at the call. It gives 10, not an
  // endless loop, and the copies take SWM_Rule.
  copy.AddShape(&copy, false, SWM_Rule, false);  // onto itself: doubles once
  EXPECT_EQ(copy.GetCount(), 10);
  EXPECT_EQ(copy.last->winding, SWM_Rule);
  copy.AddShape(&copy, false, SWM_Keep, true);  // taking over its own chain changes nothing
  EXPECT_EQ(copy.GetCount(), 10);
  ExpectConsistent(copy);

  KShape none;
  // A null source or an empty one, whether copied, reversed or taken, adds nothing.
  copy.AddShape(nullptr, false, SWM_Keep, false);
  copy.AddShape(&none, true, SWM_Keep, false);
  copy.AddShape(&none, false, SWM_Keep, true);
  EXPECT_EQ(copy.GetCount(), 10);
}

TEST(KShapeTest, AddShapeMovedOrTransformed) {
  KShape src;
  shapetest::AddSquare(src, 0, 0, 2);
  src.first->winding = SWM_Subtract;

  KShape moved;
  // The offset overload puts the mode last. The square's corner (2,2) moves by (10,20) to (12,22),
  // keeping the source's windings and close flag.
  moved.AddShape(&src, 10.0f, 20.0f, false, SWM_Keep);
  EXPECT_EQ(moved.first->winding, SWM_Subtract);
  ExpectNear(moved.first->next->next->GetPosition(), KVector2(12, 22));
  EXPECT_TRUE(moved.last->close);

  KMatrix4 m;
  m.Move(1, 0, 0).Scale(3, 3, 1);
  KShape placed;
  // The matrix overload returns the bounds of the added points. The 0..2 square, scaled by 3 and
  // moved by 1 in x, spans x 1..7 and y 0..6.
  const KImageRegion r = placed.AddShape(&src, m, false, SWM_NonZero);
  EXPECT_EQ(placed.GetCount(), 4);
  EXPECT_EQ(placed.first->winding, SWM_NonZero);
  EXPECT_DOUBLE_EQ(r.left, 1.0);
  EXPECT_DOUBLE_EQ(r.right, 7.0);
  EXPECT_DOUBLE_EQ(r.top, 0.0);
  EXPECT_DOUBLE_EQ(r.bottom, 6.0);
  // A null source returns an empty region.
  const KImageRegion none = placed.AddShape(nullptr, m, false, SWM_Keep);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(KShapeTest, InsideTestsEveryContourOnItsOwn) {
  KShape square;
  square.MoveTo(KVector2(0, 0));
  square.LineTo(KVector2(1, 0));
  square.LineTo(KVector2(1, 1));
  square.LineTo(KVector2(0, 1));  // open: the closing edge still counts
  EXPECT_TRUE(square.Inside(KVector2(0.5f, 0.5f)));
  EXPECT_FALSE(square.Inside(KVector2(1.5f, 0.5f)));
  square.Close();
  EXPECT_TRUE(square.Inside(KVector2(0.5f, 0.5f)));
  EXPECT_FALSE(square.Inside(KVector2(1.5f, 0.5f)));

  // A point in a hole is inside: the outer contour alone contains it.
  KShape ring;
  shapetest::AddSquare(ring, 0, 0, 4);
  shapetest::AddSquare(ring, 1, 1, 2);
  EXPECT_TRUE(ring.Inside(KVector2(2, 2)));
  EXPECT_TRUE(ring.Inside(KVector2(0.5f, 0.5f)));
  EXPECT_FALSE(ring.Inside(KVector2(5, 2)));

  // Curves are flattened first: a circle of four cubic arcs.
  KShape circle;
  // The usual cubic constant for a quarter circle, so the four arcs run close to the unit circle.
  const float k = 0.5522847f;
  circle.MoveTo(KVector2(1, 0));
  circle.BezierTo(KVector2(1, k), KVector2(k, 1), KVector2(0, 1));
  circle.BezierTo(KVector2(-k, 1), KVector2(-1, k), KVector2(-1, 0));
  circle.BezierTo(KVector2(-1, -k), KVector2(-k, -1), KVector2(0, -1));
  circle.BezierTo(KVector2(k, -1), KVector2(1, -k), KVector2(1, 0), true);
  // (0.69,0.69) lies at distance 0.976 from the centre, inside the circle. (0.72,0.72) lies at
  // 1.018, outside the circle but inside the control polygon.
  EXPECT_TRUE(circle.Inside(KVector2(0.69f, 0.69f)));
  EXPECT_FALSE(circle.Inside(KVector2(0.72f, 0.72f)));  // inside the control polygon only
  // An empty shape contains no point.
  EXPECT_FALSE(KShape().Inside(KVector2(0, 0)));
}

TEST(KShapeTest, LengthCountsLineSegmentsOnly) {
  KShape square;
  shapetest::AddSquare(square, 0, 0, 1);
  EXPECT_FLOAT_EQ(square.Length(), 3.0f);  // the closing edge is not counted

  KShape fromOrigin;
  // Without a current point the line runs from the origin, a 3-4-5 segment. The Bezier adds
  // nothing, and (13,10) to (13,12) adds 2, for 7 in all.
  fromOrigin.LineTo(KVector2(3, 4));
  fromOrigin.MoveTo(KVector2(10, 10));
  fromOrigin.BezierTo(KVector2(11, 10), KVector2(12, 10), KVector2(13, 10));
  fromOrigin.LineTo(KVector2(13, 12));
  EXPECT_FLOAT_EQ(fromOrigin.Length(), 7.0f);
  EXPECT_EQ(KShape().Length(), 0.0f);
}

// Boundary widens min and max over every point, control points included, so the bounds reach
// (-1,-3) and (2,5). The curve itself stays inside those bounds.
TEST(KShapeTest, BoundaryIncludesControlPoints) {
  KShape s;
  s.MoveTo(KVector2(0, 0));
  s.BezierTo(KVector2(-1, 5), KVector2(2, -3), KVector2(1, 0));
  KVector2 min(100, 100), max(-100, -100);
  s.Boundary(min, max);
  ExpectNear(min, KVector2(-1, -3));
  ExpectNear(max, KVector2(2, 5));
  KVector2 keepMin(7, 7), keepMax(8, 8);
  // An empty shape leaves min and max as passed in.
  KShape().Boundary(keepMin, keepMax);
  ExpectNear(keepMin, KVector2(7, 7));
  ExpectNear(keepMax, KVector2(8, 8));
}

TEST(KShapeTest, CleanDropsRepeatedPoints) {
  KShape s;
  Build(s, {{0, 0, SPT_Move, false}, {0, 0, SPT_Line, false}, {1, 0, SPT_Line, false}, {1, 0, SPT_Line, true}});
  s.fillOverride = true;
  // CleanOf returns a new shape that the caller owns and that keeps properties such as
  // fillOverride.
  KShape* clean = s.CleanOf();
  // The dropped duplicate carried the close flag: the cleaned contour is open.
  EXPECT_EQ(Chain(*clean), (std::vector<Pt>{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}}));
  EXPECT_TRUE(clean->fillOverride);
  delete clean;

  // Within float epsilon counts as the same; each point is compared with its source neighbour.
  KShape near;
  // Float epsilon is about 1.19e-7. 1e-7 differs from 0 by less, and 2e-7 differs from its
  // neighbour 1e-7 by less, so both are dropped, even though 2e-7 and 0 differ by more than
  // epsilon.
  Build(near, {{0, 0, SPT_Move, false}, {1e-7f, 0, SPT_Line, false}, {2e-7f, 0, SPT_Line, false}, {1, 0, SPT_Line, false}});
  near.Clean();
  EXPECT_EQ(Chain(near), (std::vector<Pt>{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}}));
  ExpectConsistent(near);
  KShape empty;
  empty.Clean();
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(KShapeTest, TransformFitAndCenter) {
  KShape s;
  shapetest::AddSquare(s, 1, 1, 2);  // (1,1)-(3,3)
  KMatrix4 m;
  m.Move(1, 2, 0).RotZ(float(M_PI / 2));
  s.Transform(m);
  ExpectNear(s.first->GetPosition(), KVector2(0, 3));  // (1,1) turned to (-1,1), then moved

  KShape flat;
  flat.MoveTo(KVector2(0, 5));
  flat.LineTo(KVector2(2, 5));
  KVector2 min, max;
  flat.Boundary(min, max);
  // The last argument false means no aspect is kept; x maps 0..2 onto 10..20.
  flat.FitSourceTo(min, max, KVector2(10, 10), KVector2(20, 20), false);
  // A zero-height source counts as 1e-6 high: every point lands on the target's lower edge.
  ExpectNear(flat.first->GetPosition(), KVector2(10, 10));
  ExpectNear(flat.last->GetPosition(), KVector2(20, 10));

  KShape box;
  shapetest::AddSquare(box, 0, 0, 1);
  box.LineTo(KVector2(2, 1));  // box (0,0)-(2,1)
  // With the aspect kept, the 2 by 1 box scales by min(1/2, 1/1) = 0.5 into (0,0)-(1,0.5).
  box.FitTo(KVector2(0, 0), KVector2(1, 1), true);
  box.Boundary(min, max);
  ExpectNear(min, KVector2(0, 0));
  ExpectNear(max, KVector2(1, 0.5f));
  // Center moves the box's middle (0.5,0.25) to (5,5), giving 4.5..5.5 by 4.75..5.25.
  box.Center(KVector2(5, 5));
  box.Boundary(min, max);
  ExpectNear(min, KVector2(4.5f, 4.75f));
  ExpectNear(max, KVector2(5.5f, 5.25f));

  KShape empty;
  // Fitting or centring an empty shape adds no point.
  empty.FitTo(KVector2(0, 0), KVector2(1, 1), false);
  empty.Center(KVector2(1, 1));
  EXPECT_TRUE(empty.IsEmpty());
}
