// The morph specification: starting layouts, spatial and keyframe interpolation, saving and
// loading, and the edits the viewer makes with their history replayed on another keyframe.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KSpecificationMorph.h"
#include "MW_Control.h"
#include "MW_ControlInfo.h"

namespace {

// Flattens the source point (point[0]) of every point on every curve, curves in list order and
// points along each curve.
std::vector<KVector2> Sources(const KSpecification& s) {
  std::vector<KVector2> out;
  for (MW_Control* c = s.FirstCurve(); c; c = KSpecification::NextCurve(c))
    for (MW_ControlPoint* p = c->FirstPoint(); p; p = MW_Control::NextPoint(p)) out.push_back(p->point[0]);
  return out;
}

// Same walk as Sources, taking the destination point[1].
std::vector<KVector2> Destinations(const KSpecification& s) {
  std::vector<KVector2> out;
  for (MW_Control* c = s.FirstCurve(); c; c = KSpecification::NextCurve(c))
    for (MW_ControlPoint* p = c->FirstPoint(); p; p = MW_Control::NextPoint(p)) out.push_back(p->point[1]);
  return out;
}

// Types of the history items in logged order; the tests use them to see which edit each call
// recorded.
std::vector<int> HistoryTypes(const KSpecification& s) {
  std::vector<int> out;
  for (KHistoryItem* i = s.history.FirstItem(); i; i = KHistory::NextItem(i)) out.push_back(i->type);
  return out;
}

// One curve from (0.1, 0.5) to (0.9, 0.5) whose destinations are raised by 0.2.
KSpecificationMorph* Raised() {
  auto* s = new KSpecificationMorph();
  auto* c = new MW_Control();
  c->AddLast(new MW_ControlPoint(KVector2(0.1f, 0.5f), KVector2(0.1f, 0.7f), 1));
  c->AddLast(new MW_ControlPoint(KVector2(0.9f, 0.5f), KVector2(0.9f, 0.7f), 1));
  s->AddLast(c);
  // A subdivision count that differs from a fresh specification's 0 lets the copies and blends
  // show whether they carry it.
  s->subdivisions = 7;
  return s;
}

}  // namespace

TEST(KSpecificationMorph, StartingLayouts) {
  // The third argument 1 lays single points on a 2 × 2 layout: four corners row by row, each
  // logged as a history item of type 0.
  const KSpecificationMorph points(2, 2, 1);
  EXPECT_EQ(points.specificationType, 0);
  EXPECT_EQ(Sources(points),
            (std::vector<KVector2>{KVector2(0, 0), KVector2(1, 0), KVector2(0, 1), KVector2(1, 1)}));
  EXPECT_EQ(HistoryTypes(points), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(points.frame);
  EXPECT_EQ(points.subdivisions, 0);

  // The third argument 2 lays two-point segments along y 0. There are three of length 0.25
  // starting 0.375 apart, at 0, 0.375 and 0.75, so the last ends at 1.
  const KSpecificationMorph segments(3, 1, 2);
  ASSERT_EQ(segments.Count(), 3);
  const float starts[3] = {0.0f, 0.375f, 0.75f};
  int i = 0;
  for (MW_Control* c = segments.FirstCurve(); c; c = KSpecification::NextCurve(c), ++i) {
    ASSERT_EQ(c->Count(), 2);
    EXPECT_FLOAT_EQ(c->FirstPoint()->point[0].x, starts[i]);
    EXPECT_FLOAT_EQ(c->LastPoint()->point[0].x - c->FirstPoint()->point[0].x, 0.25f);
    EXPECT_EQ(c->FirstPoint()->point[0].y, 0.0f);
  }
  // No rows, an unknown third argument and a negative count each give no curves.
  for (const auto& none : {KSpecificationMorph(3, 0, 1), KSpecificationMorph(3, 3, 5), KSpecificationMorph(-2, 3, 1)})
    EXPECT_EQ(none.Count(), 0);
}

TEST(KSpecificationMorph, SpacialInterpolation) {
  std::unique_ptr<KSpecificationMorph> s(Raised());
  s->FirstCurve()->curved = false;
  s->FirstCurve()->FirstPoint()->KControl::Select(nullptr);
  // (0, 1) keeps sources and destinations. The copy keeps curved and subdivisions but drops the
  // selection, sets frame and starts with no history.
  std::unique_ptr<KSpecification> same(s->SpacialInterpolate(0.0f, 1.0f));
  EXPECT_EQ(Sources(*same), Sources(*s));
  EXPECT_EQ(Destinations(*same), Destinations(*s));
  EXPECT_FALSE(same->FirstCurve()->curved);
  EXPECT_FALSE(same->FirstCurve()->FirstPoint()->Selected());
  EXPECT_EQ(same->subdivisions, 7);
  EXPECT_TRUE(same->frame);
  EXPECT_TRUE(same->history.Empty());
  // Halfway between source y 0.5 and destination y 0.7, both ends land at 0.6.
  std::unique_ptr<KSpecification> half(s->SpacialInterpolate(0.5f, 0.5f));
  for (const KVector2& p : Sources(*half)) EXPECT_FLOAT_EQ(p.y, 0.6f);
  EXPECT_EQ(Sources(*half), Destinations(*half));
}

TEST(KSpecificationMorph, KeyframeBlendTakesTheReceiversSettings) {
  std::unique_ptr<KSpecificationMorph> a(Raised()), b(Raised());
  b->FirstCurve()->FirstPoint()->point[1] = KVector2(0.3f, 0.9f);
  a->history.Add(0, KVector2(), 0, 0);
  // The first destination blends (0.1, 0.7) and (0.3, 0.9) at 0.5 to (0.2, 0.8); frame,
  // subdivisions and history come from a, the receiver.
  std::unique_ptr<KSpecification> mid(static_cast<KSpecification*>(a->InterpolateWith(b.get(), 0.5f)));
  EXPECT_NEAR(mid->FirstCurve()->FirstPoint()->point[1].x, 0.2f, 1e-6f);
  EXPECT_NEAR(mid->FirstCurve()->FirstPoint()->point[1].y, 0.8f, 1e-6f);
  EXPECT_FALSE(mid->frame);
  EXPECT_EQ(mid->subdivisions, 7);
  EXPECT_EQ(HistoryTypes(*mid), (std::vector<int>{0}));
}

TEST(KSpecificationMorph, SavingKeepsCurvesAndFlagsButNotTheHistory) {
  KSpecificationMorph s(2, 2, 1);
  s.flags = 1;
  s.FirstCurve()->curved = false;
  Dovado::ScriptVal saved;
  s.Save(saved);
  // Save writes Version 1 beside the curves; loading back restores flags, sources and curved, but
  // no history.
  EXPECT_EQ(saved.FindKey("Version").GetInt(), 1);
  const KSpecificationMorph loaded(saved);
  EXPECT_EQ(loaded.flags, 1u);
  EXPECT_EQ(Sources(loaded), Sources(s));
  EXPECT_FALSE(loaded.FirstCurve()->curved);
  EXPECT_TRUE(loaded.history.Empty());
  // Curves load by index; entries that are not tables, and a list that is not a table, are absent.
  Dovado::ScriptVal odd = Dovado::ScriptVal::NewTable();
  odd.FindKey("Flags") = Dovado::ScriptVal("yes");
  Dovado::ScriptVal& curves = odd.FindKey("Controls_Specification");
  // Curve 4 of the saved 2 × 2 layout is the corner (1, 1). Placed at key 2, it is the only curve
  // loaded, since key 1 holds the number 7; the string Flags reads as 0.
  curves.FindKey(int64_t(2)) = saved.FindKey("Controls_Specification").FindKey(int64_t(4));
  curves.FindKey(int64_t(1)) = Dovado::ScriptVal(7);
  const KSpecificationMorph partial(odd);
  EXPECT_EQ(partial.flags, 0u);
  EXPECT_EQ(Sources(partial), (std::vector<KVector2>{KVector2(1, 1)}));
  Dovado::ScriptVal notATable = Dovado::ScriptVal::NewTable();
  notATable.FindKey("Controls_Specification") = Dovado::ScriptVal(2.5);
  // A curve list stored as a number loads as no curves.
  EXPECT_EQ(KSpecificationMorph(notATable).Count(), 0);
}

TEST(KSpecificationMorph, AddingOnAnUnselectedSpecificationStartsASelectedCurve) {
  KSpecificationMorph s;
  KVector2 p(0.4f, 0.4f);
  // With no info and nothing selected, adding starts a new curve whose one point is selected,
  // logged as type 0.
  EXPECT_TRUE(s.AddItem(nullptr, &p, 1));
  ASSERT_EQ(s.Count(), 1);
  EXPECT_TRUE(s.FirstCurve()->FirstPoint()->Selected());
  EXPECT_EQ(HistoryTypes(s), (std::vector<int>{0}));
}

TEST(KSpecificationMorph, AddingExtendsTheNearestSelectedEndAndReplaysOnAnotherKeyframe) {
  std::unique_ptr<KSpecificationMorph> s(Raised()), other(Raised());
  other->FirstCurve()->FirstPoint()->point[1] = KVector2(0.1f, 0.2f);
  MW_ControlInfo info;  // destination side
  KVector2 at(0.95f, 0.7f), box0(0.8f, 0.6f), box1(1.0f, 0.8f);
  // The box (0.8, 0.6) to (1.0, 0.8) holds only the last destination, (0.9, 0.7), so that end is
  // the one extended.
  ASSERT_TRUE(s->Select(&info, box0, box1));  // the last pair, by its destination
  ASSERT_TRUE(s->AddItem(&info, &at, 1));
  MW_Control* c = s->FirstCurve();
  ASSERT_EQ(c->Count(), 3);
  // The new pair keeps the end pair's offset: destination (0.95, 0.7) minus the 0.2 rise gives
  // source (0.95, 0.5). Adding at the end logs type 2.
  EXPECT_NEAR(c->LastPoint()->point[1].x, 0.95f, 1e-6f);
  EXPECT_NEAR(c->LastPoint()->point[0].x, 0.95f, 1e-6f);
  EXPECT_NEAR(c->LastPoint()->point[0].y, 0.5f, 1e-6f);
  EXPECT_EQ(HistoryTypes(*s), (std::vector<int>{2}));
  // Source side: the nearer end is the first pair.
  MW_ControlInfo sourceSide;
  sourceSide.mode = 1;
  KVector2 all0(0, 0), all1(1, 1), before(0.0f, 0.5f);
  // Everything is selected on the source side. (0, 0.5) is nearer the first source, (0.1, 0.5),
  // than the last, (0.95, 0.5), so the pair goes before the first and is logged as type 1.
  s->Select(&sourceSide, all0, all1);
  ASSERT_TRUE(s->AddItem(&sourceSide, &before, 1));
  EXPECT_EQ(c->Count(), 4);
  EXPECT_NEAR(c->FirstPoint()->point[0].x, 0.0f, 1e-6f);
  EXPECT_EQ(HistoryTypes(*s), (std::vector<int>{2, 1}));

  // Replaying both items on other rebuilds the two pairs from other's own points. Its first pair
  // drops by 0.3, so the new first destination is (0, 0.5 − 0.3) = (0, 0.2). Replaying logs
  // nothing.
  other->ApplyHistory(&info, &s->history);
  MW_Control* o = other->FirstCurve();
  ASSERT_EQ(o->Count(), 4);
  EXPECT_NEAR(o->LastPoint()->point[1].x, 0.95f, 1e-6f);
  EXPECT_NEAR(o->FirstPoint()->point[1].x, 0.0f, 1e-6f);
  EXPECT_NEAR(o->FirstPoint()->point[1].y, 0.2f, 1e-6f);
  EXPECT_TRUE(other->history.Empty());
}

TEST(KSpecificationMorph, RemovingRecordsWholeCurvesAndSinglePointsAndReplays) {
  KSpecificationMorph s(2, 1, 2);  // two segments
  MW_Control* first = s.FirstCurve();
  first->Select(nullptr);                                           // the whole first curve
  KSpecification::NextCurve(first)->LastPoint()->KControl::Select(nullptr);  // one point of the second
  // other is an unselected copy with no history, so only the replay can change it.
  std::unique_ptr<KSpecification> other(static_cast<KSpecification*>(s.Copy()));
  other->history.Clear();
  other->Deselect(nullptr);
  s.history.Clear();
  EXPECT_TRUE(s.RemoveItem(nullptr));
  // Removal logs type 3 for the whole first curve and type 4 for the single point, leaving one
  // curve with one point.
  EXPECT_EQ(HistoryTypes(s), (std::vector<int>{3, 4}));
  ASSERT_EQ(s.Count(), 1);
  EXPECT_EQ(s.FirstCurve()->Count(), 1);
  other->ApplyHistory(nullptr, &s.history);
  EXPECT_EQ(Sources(*other), Sources(s));
  // Items naming curves or points that do not exist change nothing.
  KHistory stray;
  stray.Add(1, KVector2(0.1f, 0.1f), 9, 0);
  stray.Add(3, KVector2(), 9, 0);
  stray.Add(4, KVector2(), 0, 9);
  stray.Add(42, KVector2(), 0, 0);
  // Index 9 names no curve or point of the one remaining curve, and 42 is no type the replay acts
  // on, so other is unchanged.
  other->ApplyHistory(nullptr, &stray);
  EXPECT_EQ(Sources(*other), Sources(s));
}
