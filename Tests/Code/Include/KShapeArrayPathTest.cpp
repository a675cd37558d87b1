#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeOpsTestSupport.h"

using shapetest::Chain;
using shapetest::ExpectChain;
using shapetest::B;
using shapetest::L;
using shapetest::M;
using shapetest::Pt;

namespace {

KShapeArray Poly(std::initializer_list<KVector2> pts, bool closed) {
  KShapeArray a;
  for (const KVector2& p : pts) a.Add(p);
  a.SetClosed(closed);
  return a;
}

KShapeEffectDashDotData Dashes(float dash, float space) {
  KShapeEffectDashDotData d;
  d.lineType = 1;
  d.scale = 1.0f;
  d.dashes[0] = dash;
  d.spaces[0] = space;
  return d;
}

}  // namespace

TEST(KShapeArrayPathTest, DashPatterns) {
  const KShapeArray line = Poly({{0, 0}, {1, 0}}, false);
  std::unique_ptr<KShape> dashed(line.DashDotOf(Dashes(0.25f, 0.25f), 1.0f));
  ExpectChain(dashed.get(), {{0, 0, M, false}, {0.25f, 0, L, false}, {0.5f, 0, M, false}, {0.75f, 0, L, false}});

  KShapeEffectDashDotData solid = Dashes(0.25f, 0.25f);
  solid.lineType = 0;
  std::unique_ptr<KShape> same(line.DashDotOf(solid, 1.0f));
  ExpectChain(same.get(), {{0, 0, M, false}, {1, 0, L, false}});

  // A dash left unfinished at a corner carries on along the next segment, and a closed contour
  // gives open dashes.
  const KShapeArray square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  std::unique_ptr<KShape> corner(square.DashDotOf(Dashes(1.5f, 1.0f), 1.0f));
  ExpectChain(corner.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 0.5f, L, false}, {0.5f, 1, M, false},
                             {0, 1, L, false}, {0, 0, L, false}});
  EXPECT_FALSE(corner->IsClosed(true));

  // The custom pattern runs through its count of pairs; the scale argument multiplies the record's.
  KShapeEffectDashDotData custom = Dashes(0.125f, 0.125f);
  custom.lineType = 3;
  custom.count = 2;
  custom.dashes[1] = 0.25f;
  custom.spaces[1] = 0.25f;
  custom.scale = 0.5f;
  const KShapeArray longLine = Poly({{0, 0}, {1.5f, 0}}, false);
  std::unique_ptr<KShape> pattern(longLine.DashDotOf(custom, 2.0f));
  ExpectChain(pattern.get(), {{0, 0, M, false}, {0.125f, 0, L, false}, {0.25f, 0, M, false}, {0.5f, 0, L, false},
                              {0.75f, 0, M, false}, {0.875f, 0, L, false}, {1.0f, 0, M, false}, {1.25f, 0, L, false}});

  // Dotted: dots of 0.01 (times the scale) and the first space.
  KShapeEffectDashDotData dots = Dashes(5.0f, 0.3f);
  dots.lineType = 2;
  std::unique_ptr<KShape> dotted(line.DashDotOf(dots, 1.0f));
  ExpectChain(dotted.get(), {{0, 0, M, false}, {0.01f, 0, L, false}, {0.31f, 0, M, false}, {0.32f, 0, L, false},
                             {0.62f, 0, M, false}, {0.63f, 0, L, false}, {0.93f, 0, M, false}, {0.94f, 0, L, false}});
}

// A pen of thickness 0.001 with a tiny pattern scale asks for dashes of 1e-9: far below what a
// float position along a unit segment can resolve. The dashes are capped at a bounded number of
// points per contour instead of looping without end.
TEST(KShapeArrayPathTest, TinyDashesFinishWithBoundedPoints) {
  const KShapeArray line = Poly({{0, 0}, {1, 0}, {1, 1}}, false);
  KShapeEffectDashDotData d = Dashes(0.01f, 0.01f);
  d.scale = 1e-4f;
  std::unique_ptr<KShape> dashed(line.DashDotOf(d, 1e-3f));  // dash length 0.01 * 1e-7 = 1e-9
  ASSERT_NE(dashed, nullptr);
  EXPECT_GT(dashed->GetCount(), 1000);
  EXPECT_LE(dashed->GetCount(), KShapeArray::kMaxPoints + 4);
  for (const KShapePoint* p = dashed->first; p; p = p->next) {
    ASSERT_TRUE(std::isfinite(p->x) && std::isfinite(p->y));
    ASSERT_LE(p->x, 1.0f + 1e-5f);
    ASSERT_LE(p->y, 1.0f + 1e-5f);
  }

  // A scale that is not a number leaves the contour as it is.
  std::unique_ptr<KShape> same(line.DashDotOf(Dashes(0.1f, 0.1f), std::nanf("")));
  ExpectChain(same.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}});
}

TEST(KShapeArrayPathTest, KillByLengthAndAngle) {
  KShapeEffectKillData byLength;
  byLength.byLength = true;
  byLength.lengthMinimum = 0.0f;
  byLength.lengthMaximum = 10.0f;
  const KShapeArray open = Poly({{0, 0}, {1, 0}, {1, 1}}, false);
  const KShapeArray closed = Poly({{0, 0}, {1, 0}, {1, 1}}, true);
  std::unique_ptr<KShape> keptOpen(open.KillOf(byLength));
  ExpectChain(keptOpen.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}});
  std::unique_ptr<KShape> keptClosed(closed.KillOf(byLength));
  ExpectChain(keptClosed.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, true}});

  // Only the closing diagonal is longer than 1.2: dropping it opens the contour.
  byLength.lengthMaximum = 1.2f;
  std::unique_ptr<KShape> cut(closed.KillOf(byLength));
  ExpectChain(cut.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}});

  // The direction is measured from a segment's end back to its start: the segment heading +x
  // points back at pi, the one heading +y at -pi/2, i.e. 3pi/2.
  KShapeEffectKillData byAngle;
  byAngle.byAngle = true;
  byAngle.angleMinimum = 3.0f;
  byAngle.angleMaximum = 3.3f;
  std::unique_ptr<KShape> horizontal(open.KillOf(byAngle));
  ExpectChain(horizontal.get(), {{0, 0, M, false}, {1, 0, L, false}});
  // A range across 0 (offset pushes the maximum past a full turn).
  byAngle.angleMinimum = 4.5f;
  byAngle.angleMaximum = 5.0f;
  byAngle.angleOffset = 1.5f;  // 6.0 .. 6.5, i.e. 6.0 .. 0.217
  std::unique_ptr<KShape> none(open.KillOf(byAngle));
  EXPECT_TRUE(none->IsEmpty());
  byAngle.angleOffset = -0.2f;  // 4.3 .. 4.8 holds 3pi/2
  std::unique_ptr<KShape> vertical(open.KillOf(byAngle));
  ExpectChain(vertical.get(), {{1, 0, M, false}, {1, 1, L, false}});
}

TEST(KShapeArrayPathTest, OffsetStart) {
  const KShapeArray square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  std::unique_ptr<KShape> moved(square.OffsetStartOf(0.375f));
  ExpectChain(moved.get(), {{1, 0.5f, M, false}, {1, 1, L, false}, {0, 1, L, false}, {0, 0, L, false},
                            {0, 0, L, false}, {1, 0, L, true}});
  // A start on a vertex appears twice at the beginning; negative starts count from the end.
  std::unique_ptr<KShape> onVertex(square.OffsetStartOf(-0.75f));
  ExpectChain(onVertex.get(), {{1, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 1, L, false},
                               {0, 0, L, false}, {0, 0, L, true}});
  // Whole turns, open contours and starts that are not numbers leave the contour as it is.
  for (const float start : {0.0f, 2.0f, -1.0f, std::nanf("")}) {
    std::unique_ptr<KShape> same(square.OffsetStartOf(start));
    ExpectChain(same.get(), {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 1, L, true}});
  }
  const KShapeArray open = Poly({{0, 0}, {1, 0}}, false);
  std::unique_ptr<KShape> openSame(open.OffsetStartOf(0.5f));
  ExpectChain(openSame.get(), {{0, 0, M, false}, {1, 0, L, false}});
}

TEST(KShapeArrayPathTest, Resample) {
  const KShapeArray line = Poly({{0, 0}, {1, 0}}, false);
  struct Case {
    const char* what;
    bool keepEnds, keepOriginal;
    float offset, distance;
    std::vector<Pt> want;
  };
  const Case cases[] = {
      {"samples from the offset on", false, false, 0.0f, 0.25f,
       {{0, 0, M, false}, {0.25f, 0, L, false}, {0.5f, 0, L, false}, {0.75f, 0, L, false}}},
      {"keeping the end points adds the last vertex", true, false, 0.0f, 0.25f,
       {{0, 0, M, false}, {0.25f, 0, L, false}, {0.5f, 0, L, false}, {0.75f, 0, L, false}, {1, 0, L, false}}},
      {"an offset shifts every sample", false, false, 0.1f, 0.4f,
       {{0.1f, 0, M, false}, {0.5f, 0, L, false}, {0.9f, 0, L, false}}},
      {"original vertices are kept once", false, true, 0.0f, 0.5f,
       {{0, 0, M, false}, {0.5f, 0, L, false}, {1, 0, L, false}}},
      {"a distance of 0 leaves the contour as it is", false, false, 0.0f, 0.0f, {{0, 0, M, false}, {1, 0, L, false}}},
      {"so does a distance that is not a number", false, false, 0.0f, std::nanf(""),
       {{0, 0, M, false}, {1, 0, L, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KShapeEffectResampleData d;
    d.keepEndPoints = c.keepEnds;
    d.keepOriginalPoints = c.keepOriginal;
    d.offset = c.offset;
    d.distance = c.distance;
    std::unique_ptr<KShape> r(line.ResampleOf(d));
    ExpectChain(r.get(), c.want);
  }

  // Samples run on across corners and round the closing edge of a closed contour.
  const KShapeArray square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  KShapeEffectResampleData d;
  d.distance = 1.5f;
  d.offset = 0.5f;
  std::unique_ptr<KShape> r(square.ResampleOf(d));
  ExpectChain(r.get(), {{0.5f, 0, M, false}, {1, 1, L, false}, {0, 0.5f, L, true}});
}

// A "Distance" of 0.0001 along a long spiral would append millions of samples: the spacing is
// bounded relative to the contour's length and the samples per contour are capped.
TEST(KShapeArrayPathTest, TinyResampleDistanceIsBounded) {
  KShapeArray spiral;
  for (int i = 0; i < 2000; ++i) {
    const float a = 0.05f * float(i);
    spiral.Add(KVector2(std::cos(a), std::sin(a)) * (10.0f * a));
  }
  KShapeEffectResampleData d;
  d.distance = 1e-7f;
  std::unique_ptr<KShape> r(spiral.ResampleOf(d));
  EXPECT_GT(r->GetCount(), 100000);
  EXPECT_LE(r->GetCount(), KShapeArray::kMaxPoints + 1);
  // A huge negative offset cannot be walked up to the contour: the walk stops at the cap.
  d.distance = 0.1f;
  d.offset = -1e30f;
  std::unique_ptr<KShape> far(spiral.ResampleOf(d));
  EXPECT_LE(far->GetCount(), KShapeArray::kMaxPoints + 1);
}

TEST(KShapeArrayPathTest, SmoothGivesOneCubicPerSegment) {
  const KShapeArray open = Poly({{0, 0}, {1, 0}, {2, 1}}, false);
  // Smooth 0: straight segments with the control points at thirds.
  std::unique_ptr<KShape> straight(open.SmoothOf(0.0f, 1.0f));
  ExpectChain(straight.get(), {{0, 0, M, false},
                               {1.0f / 3, 0, B, false},
                               {2.0f / 3, 0, B, false},
                               {1, 0, B, false},
                               {4.0f / 3, 1.0f / 3, B, false},
                               {5.0f / 3, 2.0f / 3, B, false},
                               {2, 1, B, false}});
  // Smooth 1 with curvature 2/3: Catmull-Rom tangents, (Q - A) / 6 at P and (B - P) / 6 at Q; the
  // open ends are continued by reflection.
  std::unique_ptr<KShape> round(open.SmoothOf(1.0f, 2.0f / 3.0f));
  ExpectChain(round.get(), {{0, 0, M, false},
                            {1.0f / 3, 0, B, false},
                            {1 - 2.0f / 6, -1.0f / 6, B, false},
                            {1, 0, B, false},
                            {1 + 2.0f / 6, 1.0f / 6, B, false},
                            {2 - 1.0f / 3, 1 - 1.0f / 3, B, false},
                            {2, 1, B, false}});
  const KShapeArray triangle = Poly({{0, 0}, {1, 0}, {0, 1}}, true);
  std::unique_ptr<KShape> closed(triangle.SmoothOf(0.5f, 1.0f));
  EXPECT_EQ(closed->GetCount(), 10);
  EXPECT_TRUE(closed->IsClosed(false));
  // Two vertices are not smoothed.
  std::unique_ptr<KShape> two(Poly({{0, 0}, {1, 0}}, false).SmoothOf(1.0f, 1.0f));
  ExpectChain(two.get(), {{0, 0, M, false}, {1, 0, L, false}});
  // The counts said before smoothing are the points made.
  EXPECT_EQ(KShapeArray::SmoothCount(3, false), straight->GetCount());
  EXPECT_EQ(KShapeArray::SmoothCount(3, true), closed->GetCount());
  EXPECT_EQ(KShapeArray::SmoothCount(2, false), two->GetCount());
}

TEST(KShapeArrayPathTest, WriteOn) {
  const KShapeArray line = Poly({{0, 0}, {1, 0}}, false);
  std::unique_ptr<KShape> part(line.WriteOnOf(KRange(0.25f, 0.5f)));
  ExpectChain(part.get(), {{0.25f, 0, M, false}, {0.5f, 0, L, false}});
  EXPECT_EQ(line.WriteOnOf(KRange(0.6f, 0.4f)), nullptr);
  EXPECT_EQ(line.WriteOnOf(KRange(1.2f, 1.5f)), nullptr);
  std::unique_ptr<KShape> whole(line.WriteOnOf(KRange(-0.5f, 1.0f)));
  ExpectChain(whole.get(), {{0, 0, M, false}, {1, 0, L, false}});
  // On a closed contour the closing edge takes part and the result is open.
  const KShapeArray square = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  std::unique_ptr<KShape> around(square.WriteOnOf(KRange(0.125f, 0.875f)));
  ExpectChain(around.get(), {{0.5f, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 1, L, false},
                             {0, 0.5f, L, false}});
}

TEST(KShapeArrayPathTest, ZigZag) {
  const KShapeArray line = Poly({{0, 0}, {1, 0}}, false);
  std::unique_ptr<KShape> z(line.ZigZagOf(SZZ_BySegment, 0.1f, 2, 0.0f));
  ExpectChain(z.get(), {{0, 0.1f, M, false}, {0.5f, -0.1f, L, false}, {1, 0.1f, L, false}});
  // At a corner the first point is bent along both segments and keeps the offset's length.
  const KShapeArray corner = Poly({{0, 0}, {1, 0}, {1, 1}}, false);
  std::unique_ptr<KShape> bent(corner.ZigZagOf(SZZ_BySegment, 0.1f, 1, 0.0f));
  const float h = 0.1f / std::sqrt(2.0f);
  ExpectChain(bent.get(), {{0, 0.1f, M, false}, {1 + h, -h, L, false}, {0.9f, 1, L, false}});
  // By distance, no steps, or more steps than a contour may hold: the contour as it is.
  for (const auto& [type, steps] : {std::pair{SZZ_ByDistance, 2}, std::pair{SZZ_BySegment, 0},
                                    std::pair{SZZ_BySegment, KShapeArray::kMaxPoints}}) {
    std::unique_ptr<KShape> same(line.ZigZagOf(type, 0.1f, steps, 0.0f));
    ExpectChain(same.get(), {{0, 0, M, false}, {1, 0, L, false}});
  }
}
