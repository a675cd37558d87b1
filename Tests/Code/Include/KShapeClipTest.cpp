/*
 * Tests the clipping-based KShape effects: boolean combination with shape groups, offsets,
 * replicated rings and pen outlines with joins, ends and dashes. Contours splits a result through
 * KShapeArrayList and measures each contour's shoelace area, bounds, closed flag and vertex count,
 * so results are checked by area and box rather than by exact points. Coloured, Offset and Pen
 * build inputs with every other field left at its default. Coloured's override flags let the tests
 * confirm that each effect carries the pen and fill properties over to its result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArrayList.h"
#include "KShapeClipper.h"
#include "KShapeEffectOutlineData.h"
#include "KShapeGroup.h"
#include "KShapeOpsTestSupport.h"

using shapetest::AddSquare;
using shapetest::Build;
using shapetest::Chain;
using shapetest::ExpectChain;
using shapetest::B;
using shapetest::L;
using shapetest::M;
using shapetest::ExpectConsistent;
using shapetest::Pt;

namespace {

// Per contour: the signed area (positive counter-clockwise with y up), the bounding box and
// whether it is closed.
struct Contour {
  double area;
  KVector2 min, max;
  bool closed;
  // Number of vertices in the contour.
  int count;
};

std::vector<Contour> Contours(const KShape* s) {
  std::vector<Contour> out;
  const KShapeArrayList list(s);
  for (const KListItem* item = list.First(); item; item = item->next) {
    const auto* a = static_cast<const KShapeArray*>(item);
    Contour c{0.0, {}, {}, a->closed, a->GetCount()};
    a->BoundingRectangle(c.min, c.max);
    for (int i = 0; i < a->GetCount(); ++i) {
      const KVector2& p = a->points[i];
      const KVector2& q = a->points[a->IndexNext(i)];
      // Shoelace term for the edge from p to the vertex IndexNext gives, summed in double. For the
      // unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 0.5, 0.5 and 0, for an area of 1.
      c.area += 0.5 * (double(p.x) * q.y - double(q.x) * p.y);
    }
    out.push_back(c);
  }
  return out;
}

double TotalArea(const KShape* s) {
  double total = 0.0;
  // Absolute values are summed, so holes add to the total instead of cancelling it.
  for (const Contour& c : Contours(s)) total += std::fabs(c.area);
  return total;
}

void ExpectBox(const Contour& c, float x0, float y0, float x1, float y1, float tol = 1e-4f) {
  EXPECT_NEAR(c.min.x, x0, tol);
  EXPECT_NEAR(c.min.y, y0, tol);
  EXPECT_NEAR(c.max.x, x1, tol);
  EXPECT_NEAR(c.max.y, y1, tol);
}

std::unique_ptr<KShape> Coloured() {
  auto s = std::make_unique<KShape>();
  // The overrides and the red pen are markers that the effect tests look for in each result.
  s->fillOverride = s->penOverride = true;
  s->penColor = KColor(1, 0, 0, 1);
  return s;
}

KShapeEffectOffsetData Offset(float offset, int join, int precision = 8) {
  KShapeEffectOffsetData d;
  d.offset = offset;
  d.joinType = join;
  d.joinPrecision = precision;
  return d;
}

KShapeEffectOutlineData Pen(float thickness, int method, int join, int end, float roundness = 1.0f) {
  KShapeEffectOutlineData d;
  d.pen.thickness = thickness;
  d.pen.thicknessBias = 0.0f;
  d.pen.outlineMethod = method;
  d.pen.joinType = join;
  d.pen.endType = end;
  d.pen.endRoundness = roundness;
  return d;
}

}  // namespace

TEST(KShapeClipTest, BooleanCombinesEachSubjectWithTheWholeClipGroup) {
  // Two overlapping squares of the same turning sense in one shape, against an empty clip group.
  KShape two;
  AddSquare(two, 0, 0, 2);
  AddSquare(two, 1, 1, 2);
  KShapeGroup empty;
  KShapeEffectBooleanData d;
  // Type 1 against an empty clip group merges the two 2 by 2 squares, which overlap in a 1 by 1
  // region. Fill type 1 counts that overlap once, giving 4 + 4 - 1 = 7 in a single contour.
  d.type = 1;
  d.clip = &empty;
  d.fillType = 1;
  std::unique_ptr<KShape> merged(two.BooleanOf(d));
  ASSERT_EQ(Contours(merged.get()).size(), 1u);
  EXPECT_NEAR(TotalArea(merged.get()), 7.0, 1e-6);
  EXPECT_TRUE(merged->IsClosed(false));
  // Even-odd filling drops the region covered twice, leaving 8 - 2 = 6.
  d.fillType = 0;
  std::unique_ptr<KShape> evenOdd(two.BooleanOf(d));
  EXPECT_NEAR(TotalArea(evenOdd.get()), 6.0, 1e-6);

  // Each subject shape meets every clip shape of every list.
  auto subjects = std::make_unique<KShapeList>();
  subjects->AddLast(new KShape());
  AddSquare(*subjects->GetFirst(), 0, 0, 2);
  auto* second = new KShape();
  AddSquare(*second, 10, 0, 2);
  subjects->AddLast(second);
  KShapeGroup subjectGroup(subjects.release(), false);
  KShapeGroup clip;
  for (const float x : {1.0f, 11.0f}) {
    auto* l = new KShapeList();
    l->AddLast(new KShape());
    AddSquare(*l->GetFirst(), x, 0, 2);
    clip.Add(l, false);
  }
  struct Case {
    int type;
    double first, second;
  };
  // Each subject overlaps its near clip square by 1 by 2 = 2. That gives 2 for types 0, 2 and 9;
  // 10 = 4 + 8 - 2 for type 1, which also takes in the far clip square; and 8 = 4 + 8 - 2 * 2 for
  // type 3.
  for (const Case& c : {Case{0, 2, 2}, Case{1, 10, 10}, Case{2, 2, 2}, Case{3, 8, 8}, Case{9, 2, 2}}) {
    SCOPED_TRACE(c.type);
    d.type = c.type;
    d.clip = &clip;
    std::unique_ptr<KShapeGroup> r(subjectGroup.BooleanOf(d));
    // The result group holds one list with one shape per subject, in subject order.
    ASSERT_EQ(r->GetCount(), 1);
    ASSERT_EQ(r->Get(0)->Count(), 2);
    const KShape* a = r->Get(0)->GetFirst();
    EXPECT_NEAR(TotalArea(a), c.first, 1e-6);
    EXPECT_NEAR(TotalArea(static_cast<const KShape*>(a->next)), c.second, 1e-6);
  }
}

TEST(KShapeClipTest, BadCoordinatesNeverReachTheLibrary) {
  // A vertex that is not a number is left out; one far away is clamped; nothing throws.
  KShape s;
  // The NaN vertex is left out, and the remaining four points bound the unit square of area 1.
  Build(s, {{0, 0, M, false}, {1, 0, L, false}, {std::nanf(""), 5, L, false}, {1, 1, L, false}, {0, 1, L, true}});
  KShapeGroup empty;
  KShapeEffectBooleanData d;
  d.type = 1;
  d.clip = &empty;
  std::unique_ptr<KShape> r(s.BooleanOf(d));
  EXPECT_NEAR(TotalArea(r.get()), 1.0, 1e-6);

  KShape far;
  Build(far, {{0, 0, M, false}, {1e30f, 0, L, false}, {0, 1, L, true}});
  std::unique_ptr<KShape> clamped(far.BooleanOf(d));
  const std::vector<Contour> c = Contours(clamped.get());
  ASSERT_EQ(c.size(), 1u);
  // The 1e30 x is clamped, so the result's max x is kClipperCoordinateLimit divided by 1e6, the
  // scale between shape and library coordinates.
  EXPECT_FLOAT_EQ(c[0].max.x, kClipperCoordinateLimit / 1e6f);
  std::unique_ptr<KShape> grown(far.OffsetOf(Offset(0.5f, 0)));
  // Offsetting the clamped shape must still give only finite coordinates.
  for (const KShapePoint* p = grown->first; p; p = p->next) EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));

  // An offset that is not a finite number leaves the shape as it is.
  KShape square;
  AddSquare(square, 0, 0, 1);
  for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    // NaN and infinite offsets return the same point chain as the source.
    std::unique_ptr<KShape> same(square.OffsetOf(Offset(bad, 2)));
    EXPECT_EQ(Chain(*same), Chain(square));
  }
}

TEST(KShapeClipTest, OffsetsOfClosedAndOpenShapes) {
  auto square = Coloured();
  AddSquare(*square, 0, 0, 1);
  // Join 0 with offset 0.1 on the unit square keeps 4 corners and moves each side out by 0.1,
  // giving a box from -0.1 to 1.1; the source's pen and fill properties come along.
  std::unique_ptr<KShape> grown(square->OffsetOf(Offset(0.1f, 0)));
  std::vector<Contour> c = Contours(grown.get());
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(c[0].closed);
  EXPECT_EQ(c[0].count, 4);
  ExpectBox(c[0], -0.1f, -0.1f, 1.1f, 1.1f);
  EXPECT_TRUE(grown->fillOverride && grown->penOverride);
  EXPECT_EQ(grown->penColor.r, 1.0f);

  // Round joins put arcs on the corners; a negative offset shrinks.
  std::unique_ptr<KShape> rounded(square->OffsetOf(Offset(0.1f, 2)));
  EXPECT_GT(rounded->GetCount(), 8);
  // The expected area is the square, plus four 1 by 0.1 side strips (0.4), plus four quarter
  // circles of radius 0.1 that make one full circle, pi * 0.01.
  EXPECT_NEAR(TotalArea(rounded.get()), 1.0 + 0.4 + M_PI * 0.01, 1e-3);
  std::unique_ptr<KShape> shrunk(square->OffsetOf(Offset(-0.1f, 0)));
  ExpectBox(Contours(shrunk.get())[0], 0.1f, 0.1f, 0.9f, 0.9f);

  // An offset of 0 is an exact copy, curves included.
  auto curved = Coloured();
  Build(*curved, {{0, 0, M, false}, {1, 0, B, false}, {1, 1, B, false}, {0, 1, B, true}});
  // Offset 0 returns the chain unchanged, so Bezier points are not flattened.
  std::unique_ptr<KShape> same(curved->OffsetOf(Offset(0.0f, 0)));
  EXPECT_EQ(Chain(*same), Chain(*curved));

  // Open shapes are offset contour by contour, to the right of travel.
  auto open = Coloured();
  Build(*open, {{0, 0, M, false}, {1, 0, L, false}});
  std::unique_ptr<KShape> side(open->OffsetOf(Offset(0.1f, 0)));
  // For the segment from (0,0) to (1,0), the right of travel with y up is -y, so both points move
  // to y = -0.1 and the result stays open.
  ExpectChain(side.get(), {{0, -0.1f, M, false}, {1, -0.1f, L, false}});
  EXPECT_TRUE(side->penOverride);
}

TEST(KShapeClipTest, ReplicateAddsInnerThenOuterRings) {
  auto square = Coloured();
  AddSquare(*square, 0, 0, 1);
  KShapeEffectReplicateData d;
  d.keepOriginal = true;
  d.number = 2;
  d.sides = 0;
  d.offset = 0.1f;
  // With keepOriginal, 2 copies, sides 0 and 0.1 per step, the original comes first, then an inner
  // ring before an outer one at each step. The lows 0, 0.1, -0.1, 0.2 and -0.2 give highs of 1,
  // 0.9, 1.1, 0.8 and 1.2.
  std::unique_ptr<KShape> r(square->ReplicateOf(d));
  EXPECT_TRUE(r->penOverride);
  const std::vector<Contour> c = Contours(r.get());
  ASSERT_EQ(c.size(), 5u);
  const float lows[] = {0.0f, 0.1f, -0.1f, 0.2f, -0.2f};
  for (int i = 0; i < 5; ++i) ExpectBox(c[i], lows[i], lows[i], 1 - lows[i], 1 - lows[i]);
  d.keepOriginal = false;
  // Sides 2 without the original gives 2 contours, the second reaching 0.2 outside the square.
  d.sides = 2;
  std::unique_ptr<KShape> outside(square->ReplicateOf(d));
  ASSERT_EQ(Contours(outside.get()).size(), 2u);
  ExpectBox(Contours(outside.get())[1], -0.2f, -0.2f, 1.2f, 1.2f);
  d.number = 0;
  // Zero copies gives an empty shape that still carries the pen override.
  std::unique_ptr<KShape> none(square->ReplicateOf(d));
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_TRUE(none->penOverride);
}

TEST(KShapeClipTest, OutlinesContourByContour) {
  auto segment = Coloured();
  Build(*segment, {{0, 0, M, false}, {1, 0, L, false}});
  // With pen method 1, thickness 0.2 and end 0, the segment becomes a closed rectangle 0.1 to each
  // side, and every point is marked as non-zero winding.
  std::unique_ptr<KShape> box(segment->OutlineOf(Pen(0.2f, 1, 0, 0)));
  ExpectChain(box.get(), {{0, -0.1f, M, false}, {1, -0.1f, L, false}, {1, 0.1f, L, false}, {0, 0.1f, L, true}});
  EXPECT_TRUE(box->penOverride);
  for (const KShapePoint* p = box->first; p; p = p->next) EXPECT_EQ(p->winding, SWM_NonZero);

  // Round ends: half circles of radius 0.1 with round steps - 1 points each.
  std::unique_ptr<KShape> capsule(segment->OutlineOf(Pen(0.2f, 1, 0, 1, 1.0f)));
  // The 4 rectangle corners plus 7 arc points on each end give 18.
  EXPECT_EQ(capsule->GetCount(), 4 + 2 * 7);
  KVector2 min, max;
  capsule->Boundary(min, max);
  EXPECT_NEAR(min.x, -0.1f, 1e-6f);
  EXPECT_NEAR(max.x, 1.1f, 1e-6f);
  for (const KShapePoint* p = capsule->first; p; p = p->next) {
    const KVector2 v = p->GetPosition();
    // Every outline point must lie the half thickness 0.1 from its nearest point on the segment (x
    // clamped to 0..1), on the straight sides and on the arcs alike.
    const KVector2 nearest(std::clamp(v.x, 0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(v.Distance(nearest), 0.1f, 1e-6f);
  }
  // Square ends reach the half width beyond both ends; rounded squares lie in between.
  std::unique_ptr<KShape> square(segment->OutlineOf(Pen(0.2f, 1, 0, 1, 0.0f)));
  // Square ends make a box 1 + 2 * 0.1 long and 0.2 wide, with area 0.24.
  EXPECT_NEAR(TotalArea(square.get()), 1.2 * 0.2, 1e-6);
  std::unique_ptr<KShape> rounded(segment->OutlineOf(Pen(0.2f, 1, 0, 1, 0.5f)));
  // Roundness 0.5 must give an area between that of the capsule and that of the square-ended box.
  EXPECT_GT(TotalArea(rounded.get()), TotalArea(capsule.get()));
  EXPECT_LT(TotalArea(rounded.get()), TotalArea(square.get()));

  // A closed square gives the outer ring forward and the inner ring reversed.
  auto closed = Coloured();
  AddSquare(*closed, 0, 0, 1);
  std::unique_ptr<KShape> ring(closed->OutlineOf(Pen(0.2f, 1, 0, 0)));
  const std::vector<Contour> c = Contours(ring.get());
  ASSERT_EQ(c.size(), 2u);
  ExpectBox(c[0], -0.1f, -0.1f, 1.1f, 1.1f);
  // The inner offsets of a left turn overlap instead of meeting in a join, so the inner ring
  // reaches the path at the corners.
  ExpectBox(c[1], 0.0f, 0.0f, 1.0f, 1.0f);
  // The area signs are opposite, so the inner ring runs the other way and cuts a hole.
  EXPECT_LT(c[0].area * c[1].area, 0.0);

  // A miter farther out than the limit times the thickness is left out; round joins follow an arc.
  auto sharp = Coloured();
  Build(*sharp, {{0, 0, M, false}, {1, 0, L, false}, {0, 0.05f, L, false}});
  // The path doubles back sharply at (1,0), so the far miter is dropped: the outline has 8 points
  // and stays short of x = 1.1.
  std::unique_ptr<KShape> cut(sharp->OutlineOf(Pen(0.2f, 1, 0, 0)));
  EXPECT_EQ(cut->GetCount(), 8);
  KVector2 low, high;
  cut->Boundary(low, high);
  EXPECT_LT(high.x, 1.1f);
  auto bend = Coloured();
  Build(*bend, {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}});
  std::unique_ptr<KShape> miter(bend->OutlineOf(Pen(0.2f, 1, 0, 0)));
  EXPECT_EQ(miter->GetCount(), 9);
  // Join type 2 on the right-angle bend adds 3 arc points to the 8, giving 11.
  std::unique_ptr<KShape> arc(bend->OutlineOf(Pen(0.2f, 1, 2, 0)));
  EXPECT_EQ(arc->GetCount(), 8 + 3);

  // Nothing to stroke: the properties only.
  for (const float thickness : {0.0f, -1.0f, std::nanf("")}) {
    // Zero, negative and NaN thickness each give an empty shape that still has the pen override
    // set.
    std::unique_ptr<KShape> none(segment->OutlineOf(Pen(thickness, 1, 0, 0)));
    EXPECT_TRUE(none->IsEmpty());
    EXPECT_TRUE(none->penOverride);
  }
}

TEST(KShapeClipTest, OutlineContoursScanLikeTheOutlineShape) {
  // Paths: open and closed, with curves, several contours, a repeated point and a NaN vertex.
  const std::vector<std::vector<Pt>> paths = {
      {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0.2f, 0.6f, L, false}},
      {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 1, L, true}, {2, 2, M, false}, {3, 2.5f, L, false}},
      {{0, 0, M, false}, {1, 0, L, false}, {1, 0.5f, B, false}, {0.5f, 1, B, false}, {0, 1, B, true}},
      {{0, 0, M, false}, {0.5f, 0.5f, L, false}, {0.5f, 0.5f, L, false}, {1, 0, L, false}, {0.5f, -0.8f, L, false}},
      {{0, 0, M, false}, {1, 0, L, false}, {std::nanf(""), 1, L, false}, {0, 1, L, true}},
  };
  struct PenCase {
    int join, end;
    float roundness;
    int winding;
    int dashes;
  } pens[] = {{0, 0, 1.0f, 2, 0}, {1, 1, 1.0f, 2, 0}, {2, 1, 0.5f, 1, 0}, {0, 1, 0.0f, 0, 0}, {2, 0, 1.0f, 2, 1}};
  for (size_t i = 0; i < paths.size(); ++i) {
    for (const PenCase& pc : pens) {
      SCOPED_TRACE("path " + std::to_string(i) + ", join " + std::to_string(pc.join) + ", end " +
                   std::to_string(pc.end) + ", dashes " + std::to_string(pc.dashes));
      auto s = Coloured();
      Build(*s, paths[i]);
      KShapeEffectOutlineData d = Pen(0.15f, 1, pc.join, pc.end, pc.roundness);
      d.curvePrecision = 6;
      d.pen.outlineWinding = pc.winding;
      d.pen.dash.lineType = pc.dashes;
      d.pen.dash.scale = 0.5f;
      KShapeArrayList contours;
      // For pen method 1, OutlineContoursOf fills the list. Converting those contours and
      // converting the OutlineOf shape with the same arguments must give identical edge tables,
      // point for point and index for index.
      ASSERT_TRUE(s->OutlineContoursOf(d, contours));
      const std::unique_ptr<KShape> outline(s->OutlineOf(d));
      ShapeEdgeTables fromContours, fromShape;
      ASSERT_EQ(contours.ConvertTo(fromContours, ShapeWindingMode(pc.winding), 3.5f, -2.5f, 80.0f, 64.0f), STS_Made);
      ASSERT_EQ(outline->ConvertTo(fromShape, 3.5f, -2.5f, 80.0f, 64.0f, 6), STS_Made);
      ASSERT_EQ(fromContours.count, fromShape.count);
      ASSERT_GT(fromShape.count, 0);
      for (int k = 0; k < fromShape.count; ++k) {
        const ShapeArrayPoint &a = fromContours.points[k], &b = fromShape.points[k];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.row == b.row && a.winding == b.winding) << k;
        const ShapeArrayPointIndex &ia = fromContours.indices[k], &ib = fromShape.indices[k];
        ASSERT_TRUE(ia.row == ib.row && ia.point == ib.point && ia.previous == ib.previous && ia.next == ib.next)
            << k;
      }
    }
  }
  // The polygon method has no contours of its own.
  KShapeArrayList none;
  auto square = Coloured();
  AddSquare(*square, 0, 0, 1);
  // Pen method 0 goes through polygon offsets, so it returns false and leaves the list empty.
  EXPECT_FALSE(square->OutlineContoursOf(Pen(0.2f, 0, 0, 0), none));
  EXPECT_TRUE(none.Empty());
}

TEST(KShapeClipTest, OutlinesThroughPolygonOffsets) {
  KShape closed;
  AddSquare(closed, 0, 0, 1);
  std::unique_ptr<KShape> ring(closed.OutlineOf(Pen(0.2f, 0, 0, 0)));
  const std::vector<Contour> c = Contours(ring.get());
  ASSERT_EQ(c.size(), 2u);
  ExpectBox(c[0], -0.1f, -0.1f, 1.1f, 1.1f);
  // With method 0 the inner ring is inset to 0.1..0.9 and runs opposite to the outer ring at
  // -0.1..1.1, unlike method 1, whose inner ring reached the path.
  ExpectBox(c[1], 0.1f, 0.1f, 0.9f, 0.9f);
  EXPECT_LT(c[0].area * c[1].area, 0.0);

  KShape open;
  Build(open, {{0, 0, M, false}, {1, 0, L, false}});
  std::unique_ptr<KShape> butt(open.OutlineOf(Pen(0.2f, 0, 0, 0)));
  // Butt ends on a unit segment give 1 * 0.2; square ends add 0.1 at each end, so 1.2 * 0.2 =
  // 0.24.
  EXPECT_NEAR(TotalArea(butt.get()), 0.2, 1e-5);
  std::unique_ptr<KShape> squareEnds(open.OutlineOf(Pen(0.2f, 0, 0, 1, 0.0f)));
  EXPECT_NEAR(TotalArea(squareEnds.get()), 0.24, 1e-5);
  for (const KShapePoint* p = butt->first; p; p = p->next) EXPECT_EQ(p->winding, SWM_NonZero);

  // An outline winding of 0 leaves the points' own modes.
  KShapeEffectOutlineData keep = Pen(0.2f, 0, 0, 0);
  keep.pen.outlineWinding = 0;
  std::unique_ptr<KShape> plain(open.OutlineOf(keep));
  // The Pen default gave SWM_NonZero above; with 0 the points keep SWM_Rule.
  for (const KShapePoint* p = plain->first; p; p = p->next) EXPECT_EQ(p->winding, SWM_Rule);
}

TEST(KShapeClipTest, DashedOutlinesScaleWithThePen) {
  KShape open;
  Build(open, {{0, 0, M, false}, {1, 0, L, false}});
  KShapeEffectOutlineData d = Pen(0.2f, 1, 0, 0);
  d.pen.dash.lineType = 1;
  d.pen.dash.scale = 1.0f;
  d.pen.dash.dashes[0] = 1.0f;
  d.pen.dash.spaces[0] = 1.0f;
  // Dash 1 and space 1, scaled by the 0.2 thickness, make 0.2-long dashes with 0.2 gaps. The
  // dashes cover x from 0 to 0.2, 0.4 to 0.6 and 0.8 to 1.0, each 0.2 tall.
  std::unique_ptr<KShape> dashed(open.OutlineOf(d));
  ExpectConsistent(*dashed);
  const std::vector<Contour> c = Contours(dashed.get());
  ASSERT_EQ(c.size(), 3u);
  ExpectBox(c[0], 0.0f, -0.1f, 0.2f, 0.1f);
  ExpectBox(c[1], 0.4f, -0.1f, 0.6f, 0.1f);
  ExpectBox(c[2], 0.8f, -0.1f, 1.0f, 0.1f);
}
