// The morph curve controls: hit tests, the sides each mode edits, rotation, sizing, limits,
// saved tables, and the warp segments a curve turns into.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KFrustum.h"
#include "MW_Control.h"
#include "MW_ControlInfo.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// An info with only the edit mode set. The mode decides which side a point's operations touch:
// source point[0], destination point[1], or both.
MW_ControlInfo Mode(int mode) {
  MW_ControlInfo info;
  info.mode = mode;
  return info;
}

// Select is called through KControl so the pair counts as selected. The tests show that Move and
// Constrain leave unselected pairs alone.
MW_ControlPoint SelectedPair(KVector2 s, KVector2 d) {
  MW_ControlPoint p(s, d, 1);
  p.KControl::Select(nullptr);
  return p;
}

MW_Control* Curve(std::initializer_list<std::pair<KVector2, KVector2>> pairs, bool curved) {
  auto* c = new MW_Control();
  c->curved = curved;
  for (const auto& p : pairs) c->AddLast(new MW_ControlPoint(p.first, p.second, 1));
  return c;
}

// Walks the segments built by the last SetWarpData, through the static NextSegment, until it
// returns null.
int SegmentCount(const MW_Control& c) {
  int n = 0;
  for (MW_WarpData* w = c.FirstSegment(); w; w = MW_Control::NextSegment(w)) ++n;
  return n;
}

}  // namespace

TEST(MW_ControlPoint, HitTestIsASquareAroundTheEditedSide) {
  // near is 0.009 off on both axes, so it lies 0.0127 away yet is hit. far is 0.011 off on x alone
  // and is missed. The test is therefore a square of half-width 0.01, not a circle.
  MW_ControlPoint near(KVector2(0.509f, 0.491f), KVector2(0.509f, 0.491f), 1);
  MW_ControlPoint far(KVector2(0.511f, 0.5f), KVector2(0.511f, 0.5f), 1);
  KVector2 at(0.5f, 0.5f);
  bool was = false;
  EXPECT_TRUE(near.HitTest(nullptr, at, 0.01f, was));
  EXPECT_FALSE(was);
  EXPECT_FALSE(far.HitTest(nullptr, at, 0.01f, was));
  // Mode 3 tests the destination only: a source under the mouse is not hit.
  MW_ControlPoint split(KVector2(0.5f, 0.5f), KVector2(0.9f, 0.9f), 1);
  MW_ControlInfo dest = Mode(3), src = Mode(1);
  // Mode 3 tests point[1] at (0.9, 0.9), far from the mouse. Mode 1 tests point[0] at (0.5, 0.5).
  EXPECT_FALSE(split.HitTest(&dest, at, 0.01f, was));
  EXPECT_TRUE(split.HitTest(&src, at, 0.01f, was));
  split.KControl::Select(nullptr);
  EXPECT_TRUE(split.HitTest(&src, at, 0.01f, was));
  // was comes back true only once the pair had been selected before the hit.
  EXPECT_TRUE(was);
}

TEST(MW_ControlPoint, EachModeMovesRotatesAndSizesItsSides) {
  struct Case {
    int mode;
    bool source, destination;
  } const cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {3, false, true}, {4, false, true}};
  const KVector2 s0(0.2f, 0.3f), d0(0.6f, 0.7f);
  for (const Case& c : cases) {
    MW_ControlInfo info = Mode(c.mode);
    KVector2 delta(0.1f, -0.1f), center(0.5f, 0.5f), sizeBy(1.0f, 0.0f), turn(1.0f, 0.0f);
    MW_ControlPoint moved = SelectedPair(s0, d0);
    moved.Move(&info, delta);
    EXPECT_EQ(moved.point[0], c.source ? s0 + delta : s0) << c.mode;
    EXPECT_EQ(moved.point[1], c.destination ? d0 + delta : d0) << c.mode;
    MW_ControlPoint sized = SelectedPair(s0, d0);
    // The factor is 2 about (0.5, 0.5). Destination x goes 0.6 to 0.5 + 2 * 0.1 = 0.7, and source
    // x goes 0.2 to 0.5 - 2 * 0.3 = -0.1.
    sized.Size(&info, center, sizeBy);  // factor 2
    EXPECT_NEAR(sized.point[1].x, c.destination ? 0.7f : 0.6f, 1e-6f) << c.mode;
    EXPECT_NEAR(sized.point[0].x, c.source ? -0.1f : 0.2f, 1e-6f) << c.mode;
    // One unit to the right turns by pi about the centre.
    MW_ControlPoint turned = SelectedPair(s0, d0);
    turned.Rotate(&info, center, turn);
    // A turn by pi about (0.5, 0.5) reflects through it: (0.2, 0.3) becomes (0.8, 0.7) and (0.6,
    // 0.7) becomes (0.4, 0.3).
    const KVector2 expectS = c.source ? KVector2(0.8f, 0.7f) : s0, expectD = c.destination ? KVector2(0.4f, 0.3f) : d0;
    EXPECT_NEAR(turned.point[0].x, expectS.x, 1e-5f) << c.mode;
    EXPECT_NEAR(turned.point[0].y, expectS.y, 1e-5f) << c.mode;
    EXPECT_NEAR(turned.point[1].x, expectD.x, 1e-5f) << c.mode;
    EXPECT_NEAR(turned.point[1].y, expectD.y, 1e-5f) << c.mode;
  }
  // Unselected pairs stay where they are.
  MW_ControlPoint idle(s0, d0, 1);
  KVector2 delta(0.1f, 0.1f);
  // With no info and no selection, the destination must not move.
  idle.Move(nullptr, delta);
  EXPECT_EQ(idle.point[1], d0);
}

TEST(MW_ControlPoint, RotationWorksInAspectCorrectedUnits) {
  MW_ControlInfo info;
  info.aspect = 0.5f;
  MW_ControlPoint p = SelectedPair(KVector2(0.5f, 0.5f), KVector2(0.6f, 0.5f));
  // Half a unit to the right is half of the pi that one unit gives: a quarter turn.
  KVector2 center(0.5f, 0.5f), quarter(0.5f, 0.0f);
  p.Rotate(&info, center, quarter);
  // A quarter turn of (0.1, 0) in units where y is divided by the aspect: 0.1 up, times 0.5.
  EXPECT_NEAR(std::fabs(p.point[1].y - 0.5f), 0.05f, 1e-6f);
  // x returns to the centre's 0.5. Taking the absolute offset in y leaves the direction of the
  // turn open.
  EXPECT_NEAR(p.point[1].x, 0.5f, 1e-6f);
  (void)kPi;
}

TEST(MW_ControlPoint, ConstrainKeepsTheMovedPointInsideTheImage) {
  MW_ControlInfo info = Mode(3);
  MW_ControlPoint p = SelectedPair(KVector2(0.0f, 0.0f), KVector2(0.9f, 0.1f));
  KVector2 delta(0.3f, -0.2f);
  // In mode 3 the destination (0.9, 0.1) plus (0.3, -0.2) would reach (1.2, -0.1), so delta is cut
  // to (0.1, -0.1) and lands on (1, 0). Only the selected pair returns true.
  EXPECT_TRUE(p.Constrain(&info, delta));
  EXPECT_NEAR(delta.x, 0.1f, 1e-6f);
  EXPECT_NEAR(delta.y, -0.1f, 1e-6f);
  MW_ControlPoint idle(KVector2(), KVector2(0.9f, 0.1f), 1);
  EXPECT_FALSE(idle.Constrain(&info, delta));
}

TEST(MW_ControlPoint, CopyActsOnSelectedPairsWhateverTheMode) {
  MW_ControlInfo info = Mode(4);
  MW_ControlPoint p = SelectedPair(KVector2(0.1f, 0.2f), KVector2(0.7f, 0.8f));
  // Copies source to destination on a selected pair, even though mode 4 otherwise edits only the
  // destination.
  p.Copy(&info, 0, 1);
  EXPECT_EQ(p.point[1], KVector2(0.1f, 0.2f));
  p.Copy(&info, 5, -1);  // sides that do not exist change nothing
  EXPECT_EQ(p.point[0], KVector2(0.1f, 0.2f));
}

TEST(MW_ControlPoint, LoadedTablesReadMistypedAndNonFiniteValuesAsZero) {
  Dovado::ScriptVal t = Dovado::ScriptVal::NewTable();
  t.FindKey("Flags") = Dovado::ScriptVal(1);
  t.FindKey("Type") = Dovado::ScriptVal("square");
  t.FindKey("X0") = Dovado::ScriptVal(std::numeric_limits<double>::quiet_NaN());
  t.FindKey("Y0") = Dovado::ScriptVal(1e300);
  t.FindKey("X1") = Dovado::ScriptVal(true);
  t.FindKey("Y1") = Dovado::ScriptVal(0.25);
  // Flags 1 reads as selected. The string Type, NaN X0, the out-of-float-range Y0 of 1e300 and the
  // boolean X1 all read as 0, so only Y1 = 0.25 survives.
  const MW_ControlPoint p(t);
  EXPECT_TRUE(p.Selected());
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.point[0], KVector2(0.0f, 0.0f));
  EXPECT_EQ(p.point[1], KVector2(0.0f, 0.25f));
}

TEST(MW_Control, SavedCurvesLoadPointsByIndexAndSkipEntriesOfOtherKinds) {
  MW_Control* c = Curve({{KVector2(0.1f, 0.1f), KVector2(0.2f, 0.2f)}, {KVector2(0.3f, 0.3f), KVector2(0.4f, 0.4f)}},
                        false);
  Dovado::ScriptVal saved;
  c->Save(saved);
  delete c;
  // Reading with a default of true shows that Save wrote Curved as a real boolean false.
  EXPECT_FALSE(saved.FindKey("Curved").GetBool(true));
  const MW_Control loaded(saved);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_FALSE(loaded.curved);
  EXPECT_EQ(loaded.LastPoint()->point[1], KVector2(0.4f, 0.4f));

  Dovado::ScriptVal odd = Dovado::ScriptVal::NewTable();
  odd.FindKey("Curved") = Dovado::ScriptVal(3);  // not a boolean: absent, so curved
  Dovado::ScriptVal& points = odd.FindKey("Controls_Morph");
  // Saved points are keyed from 1, so key 2 is the second pair. Key 1 holds a string and is
  // skipped, leaving one point at (0.3, 0.3).
  points.FindKey(int64_t(2)) = saved.FindKey("Controls_Morph").FindKey(int64_t(2));
  points.FindKey(int64_t(1)) = Dovado::ScriptVal("not a point");
  const MW_Control partial(odd);
  EXPECT_TRUE(partial.curved);
  ASSERT_EQ(partial.Count(), 1);
  EXPECT_EQ(partial.FirstPoint()->point[0], KVector2(0.3f, 0.3f));
}

TEST(MW_Control, RemovingEverySelectedPointLeavesAnEmptyCurve) {
  MW_Control* c = Curve({{KVector2(), KVector2()}, {KVector2(1, 1), KVector2(1, 1)}}, true);
  c->Select(nullptr);
  EXPECT_TRUE(c->AllSelected(nullptr));
  // With everything selected, RemoveItem removes both points. AllSelected still holds on the empty
  // curve.
  c->RemoveItem(nullptr);
  EXPECT_EQ(c->Count(), 0);
  EXPECT_TRUE(c->AllSelected(nullptr));
  delete c;
}

TEST(MW_Control, WarpSegmentsOfEachKindOfCurve) {
  // One point: a point segment with weight 1.
  MW_Control* one = Curve({{KVector2(0.2f, 0.2f), KVector2(0.3f, 0.2f)}}, true);
  // SetWarpData takes samples per span and the frame aspect.
  one->SetWarpData(4, 1.0f);
  ASSERT_EQ(SegmentCount(*one), 1);
  // A single point becomes one degenerate segment, a point segment, with weight 1.
  EXPECT_TRUE(one->FirstSegment()->degenerate);
  EXPECT_EQ(one->FirstSegment()->weight, 1.0f);
  delete one;
  // Two points are one straight segment even when curved.
  MW_Control* two = Curve({{KVector2(0, 0), KVector2(0, 0)}, {KVector2(1, 0), KVector2(1, 0)}}, true);
  two->SetWarpData(20, 1.0f);
  EXPECT_EQ(SegmentCount(*two), 1);
  EXPECT_FLOAT_EQ(two->FirstSegment()->weight, 1.0f);
  delete two;
  // Curved with three points: samples per span; a count below 1 still gives one per span.
  for (const int samples : {5, 1, 0, -7}) {
    MW_Control* three = Curve({{KVector2(0, 0), KVector2(0, 0)},
                               {KVector2(0.5f, 0.5f), KVector2(0.5f, 0.5f)},
                               {KVector2(1, 0), KVector2(1, 0)}},
                              true);
    three->SetWarpData(samples, 1.0f);
    // Three points make two spans, each cut into max(samples, 1) pieces. That gives 10 segments
    // for 5 and 2 for 1, 0 and -7, and the weights always sum to 1.
    EXPECT_EQ(SegmentCount(*three), 2 * std::max(samples, 1)) << samples;
    float sum = 0.0f;
    for (MW_WarpData* w = three->FirstSegment(); w; w = MW_Control::NextSegment(w)) sum += w->weight;
    EXPECT_NEAR(sum, 1.0f, 1e-5f) << samples;
    delete three;
  }
  // A zero-length destination span inside a longer curve: weight 1 before the division, and a
  // pure translation.
  MW_Control* kinked = Curve({{KVector2(0, 0), KVector2(0, 0)},
                              {KVector2(0.5f, 0), KVector2(0.5f, 0)},
                              {KVector2(0.6f, 0), KVector2(0.5f, 0)}},
                             false);
  kinked->SetWarpData(4, 1.0f);
  const MW_WarpData* kink = MW_Control::NextSegment(kinked->FirstSegment());
  ASSERT_TRUE(kink->degenerate);
  // The destination spans are 0.5 and 0 long. The kink's weight of 1 divided by that total of 0.5
  // gives 2.
  EXPECT_FLOAT_EQ(kink->weight, 1.0f / 0.5f);
  KVector2 source;
  float d = 0.0f;
  // The shift is the span's start offset, (0.5, 0) - (0.5, 0) = 0, so (0.7, 0.1) maps to itself;
  // the end's 0.1 offset would have given 0.8.
  kink->GetWarpData(KVector2(0.7f, 0.1f), source, d);
  EXPECT_NEAR(source.x, 0.7f, 1e-6f);
  EXPECT_NEAR(source.y, 0.1f, 1e-6f);
  delete kinked;
}

TEST(MW_Control, WarpCoordinatesDivideYByTheAspect) {
  MW_Control* c = Curve({{KVector2(0.2f, 0.5f), KVector2(0.2f, 0.5f)}}, true);
  c->SetWarpData(4, 0.5f);
  // y = 0.5 divided by the aspect 0.5 gives 1.
  EXPECT_FLOAT_EQ(c->FirstSegment()->a.y, 1.0f);
  c->SetWarpData(4, 0.0f);  // no aspect to divide by: taken as 1
  EXPECT_FLOAT_EQ(c->FirstSegment()->a.y, 0.5f);
  delete c;
}

TEST(MW_WarpData, LinePairMapsTheDestinationSegmentOntoTheSource) {
  // The first pair runs up the y axis and the second along x. The mapping turns the x run onto the
  // y run, so x = 0.5 on it goes to y = 0.5.
  const MW_WarpData w(KVector2(0, 0), KVector2(0, 1), KVector2(0, 0), KVector2(1, 0));
  KVector2 s;
  float d = 0.0f;
  w.GetWarpData(KVector2(0.5f, 0.0f), s, d);
  EXPECT_NEAR(s.x, 0.0f, 1e-6f);
  EXPECT_NEAR(s.y, 0.5f, 1e-6f);
  EXPECT_EQ(d, 0.0f);
  w.GetWarpData(KVector2(0.5f, 0.2f), s, d);  // beside the segment: rotated with it
  // 0.2 off the segment turns with it to (-0.2, 0.5), and d is that perpendicular distance.
  EXPECT_NEAR(s.x, -0.2f, 1e-6f);
  EXPECT_NEAR(s.y, 0.5f, 1e-6f);
  EXPECT_NEAR(d, 0.2f, 1e-6f);
  w.GetWarpData(KVector2(2.0f, 0.0f), s, d);  // past the end: distance from the end point
  // (2, 0) lies 1 past the end point (1, 0), so d is 1 rather than the distance to the line.
  EXPECT_NEAR(d, 1.0f, 1e-6f);
}

TEST(KFrustum, APointIsInsideOnlyStrictlyWithinEveryPlane) {
  KFrustum f;
  // Six axis planes with offset -1 bound the box from -1 to 1 on each axis.
  const float offsets[6] = {-1, -1, -1, -1, -1, -1};
  const KVector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (int i = 0; i < 6; ++i) f.planes[i] = {normals[i], offsets[i]};
  EXPECT_TRUE(f.IsInside(KVector3(0.5f, 0.5f, 0.0f)));
  // (1, 0, 0) lies on the x = 1 plane itself, which is not strictly inside.
  EXPECT_FALSE(f.IsInside(KVector3(1.0f, 0.0f, 0.0f)));
  // The pair is rejected because (0, 2, 0) lies beyond the y = 1 plane.
  EXPECT_FALSE(f.IsInside(KVector3(0.0f, 0.0f, 0.0f), KVector3(0.0f, 2.0f, 0.0f)));
}
