/*
 * Checks the path operations of KShape, KShapeList and KShapeGroup: dashing, zig-zag, smoothing,
 * start offset, closing and opening contours, duplicating, write-on, and the rectangle and segment
 * presets. Coloured builds shapes whose fill override and colour must come through every
 * operation, and ExpectProperties checks them on each result. Shape-level operations work contour
 * by contour. The list and group levels keep styles and matrix, and spread write-on over whole
 * shapes and lists. The group level can also shift and wrap a range into a second list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"
#include "KShapeOpsTestSupport.h"

using shapetest::Build;
using shapetest::Chain;
using shapetest::ExpectChain;
using shapetest::B;
using shapetest::L;
using shapetest::M;
using shapetest::ExpectConsistent;
using shapetest::Pt;

namespace {

// Sets the fill override and colour before building the points, so every result has something
// besides points to carry over.
std::unique_ptr<KShape> Coloured(const std::vector<Pt>& pts) {
  auto s = std::make_unique<KShape>();
  s->fillOverride = true;
  s->fillColor = KColor(0.25f, 0.5f, 0.75f, 1.0f);
  Build(*s, pts);
  return s;
}

void ExpectProperties(const KShape* s) {
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->fillOverride);
  EXPECT_EQ(s->fillColor.g, 0.5f);
}

// Two unit lines one above the other.
const std::vector<Pt> kTwoLines = {{0, 0, M, false}, {1, 0, L, false}, {0, 1, M, false}, {1, 1, L, false}};

// A dash pattern with one dash and one space; lineType is set to 1 and the other record fields
// keep their defaults.
KShapeEffectDashDotData Dashes(float dash, float space) {
  KShapeEffectDashDotData d;
  d.lineType = 1;
  d.dashes[0] = dash;
  d.spaces[0] = space;
  return d;
}

}  // namespace

TEST(KShapePathTest, ShapeLevelWorksContourByContourAndKeepsProperties) {
  const auto s = Coloured(kTwoLines);
  // With scale 1, each unit line gives a dash from 0 to 0.5, skips 0.25, and starts the next dash
  // at 0.75, cut off at the end at 1.
  std::unique_ptr<KShape> dashed(s->DashDotOf(Dashes(0.5f, 0.25f), 1.0f));
  ExpectProperties(dashed.get());
  ExpectConsistent(*dashed);
  // The pattern starts again on every contour.
  ExpectChain(dashed.get(), {{0, 0, M, false}, {0.5f, 0, L, false}, {0.75f, 0, M, false}, {1, 0, L, false},
                             {0, 1, M, false}, {0.5f, 1, L, false}, {0.75f, 1, M, false}, {1, 1, L, false}});

  // Curves are flattened with the record's precision before dashing.
  const auto curve = Coloured({{0, 0, M, false}, {0.25f, 0, B, false}, {0.75f, 0, B, false}, {1, 0, B, false}});
  // A dash of 10 covers the whole unit curve in one piece, so the count shows only the flattening:
  // the move plus 4 steps.
  KShapeEffectDashDotData solidDashes = Dashes(10.0f, 1.0f);
  solidDashes.curvePrecision = 4;
  std::unique_ptr<KShape> flat(curve->DashDotOf(solidDashes, 1.0f));
  EXPECT_TRUE(flat->IsFlat());
  EXPECT_EQ(flat->GetCount(), 5);
  ExpectProperties(flat.get());

  // Operations that do not flatten see control points as vertices.
  std::unique_ptr<KShape> zig(curve->ZigZagOf(SZZ_BySegment, 0.1f, 1, 0.0f));
  EXPECT_EQ(zig->GetCount(), 4);  // one per segment, plus the end

  // An empty shape gives an empty shape with the properties.
  const auto empty = Coloured({});
  std::unique_ptr<KShape> none(empty->SmoothOf(1.0f, 1.0f));
  EXPECT_TRUE(none->IsEmpty());
  ExpectProperties(none.get());
}

// SmoothCount must predict exactly how many points SmoothOf returns, both for each case shape and
// summed over a group.
TEST(KShapePathTest, SmoothCountIsThePointsSmoothingMakes) {
  const struct {
    const char* what;
    std::vector<Pt> chain;
  } cases[] = {
      {"empty", {}},
      {"two open contours", {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 3, M, false}, {1, 3, L, false}}},
      {"a closed contour whose closing point repeats the first, and repeats within",
       {{0, 0, M, false}, {1, 0, L, false}, {1, 0, L, false}, {1, 1, L, false}, {0, 0, L, true}}},
      {"control points count as vertices",
       {{0, 0, M, false}, {1, 0, L, false}, {1, 0.5f, B, false}, {0.5f, 1, B, false}, {0, 1, B, true}}},
      {"a degenerate contour ends the smoothing",
       {{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, true}, {3, 3, M, false}, {3, 3, L, false},
        {5, 5, M, false}, {6, 5, L, false}, {6, 6, L, false}}},
  };
  KShapeGroup group;
  int64_t total = 0;
  // Each case's shape goes into its own list, so the group total spans several lists.
  for (const auto& c : cases) {
    auto s = Coloured(c.chain);
    std::unique_ptr<KShape> smoothed(s->SmoothOf(1.0f, 1.0f));
    EXPECT_EQ(s->SmoothCount(), smoothed->GetCount()) << c.what;
    total += smoothed->GetCount();
    group.Add(new KShapeList(), false);
    group.lists.back()->AddLast(s.release());
  }
  // A group counts every shape of every list.
  EXPECT_EQ(group.SmoothCount(), total);
}

TEST(KShapePathTest, OffsetStartCopiesWhenNothingMoves) {
  const std::vector<Pt> curved = {{0, 0, M, false}, {1, 0, L, false}, {1, 0.5f, B, false}, {0.5f, 1, B, false},
                                  {0, 1, B, true}};
  const auto closed = Coloured(curved);
  // An offset of 0 returns the chain unchanged, curves included.
  std::unique_ptr<KShape> zero(closed->OffsetStartOf(0.0f));
  EXPECT_EQ(Chain(*zero), curved);
  ExpectProperties(zero.get());
  const auto open = Coloured({{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, false}, {2, 2, M, false},
                              {3, 2, L, false}, {3, 3, L, true}});
  // With offset 0.5, this shape, an open contour followed by a closed all-line contour, comes back
  // point for point.
  std::unique_ptr<KShape> withOpen(open->OffsetStartOf(0.5f));
  EXPECT_EQ(Chain(*withOpen), Chain(*open));
  // A closed curved contour is flattened with 16 steps and its start moved.
  std::unique_ptr<KShape> moved(closed->OffsetStartOf(0.5f));
  EXPECT_TRUE(moved->IsFlat());
  EXPECT_EQ(moved->GetCount(), 2 + 16 + 2);
  EXPECT_TRUE(moved->IsClosed(false));
}

// The input has a closed contour at points 0 to 2 and an open one at points 3 and 4, so only
// indices 2 and 4 can carry a close flag.
TEST(KShapePathTest, CloseOpenAndDuplicate) {
  const auto s = Coloured({{0, 0, M, false}, {1, 0, L, false}, {1, 1, L, true}, {2, 2, M, false}, {3, 2, L, false}});
  struct Case {
    int mode;
    bool first, second;
  };
  // Mode 0 keeps the flags, 1 closes both, 2 opens both, 3 toggles each, and 7 behaves as 0. No
  // mode adds or removes points.
  for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}, Case{3, false, true},
                        Case{7, true, false}}) {
    SCOPED_TRACE(c.mode);
    std::unique_ptr<KShape> r(s->CloseOpenOf(c.mode));
    const std::vector<Pt> got = Chain(*r);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2].close, c.first);
    EXPECT_EQ(got[4].close, c.second);
    EXPECT_FALSE(got[0].close || got[1].close || got[3].close);
    ExpectProperties(r.get());
  }
  // Default duplicate data gives no copies, only an empty shape that keeps the properties.
  std::unique_ptr<KShape> dup(s->DuplicateOf(KShapeEffectDuplicateData()));
  EXPECT_TRUE(dup->IsEmpty());
  ExpectProperties(dup.get());
}

TEST(KShapePathTest, WriteOnSpreadsOverContours) {
  const auto s = Coloured(kTwoLines);
  KShapeEffectWriteOnData d;
  d.range = KRange(0.25f, 0.75f);
  d.level = 0;
  // Level 0 treats both unit lines as one path of length 2. The range 0.25 .. 0.75 then covers 0.5
  // .. 1.5: the second half of the first line and the first half of the second.
  std::unique_ptr<KShape> spread(s->WriteOnOf(d));
  ExpectChain(spread.get(), {{0.5f, 0, M, false}, {1, 0, L, false}, {0, 1, M, false}, {0.5f, 1, L, false}});
  d.level = 2;
  // Level 2 applies the range to each contour on its own.
  std::unique_ptr<KShape> each(s->WriteOnOf(d));
  ExpectChain(each.get(), {{0.25f, 0, M, false}, {0.75f, 0, L, false}, {0.25f, 1, M, false}, {0.75f, 1, L, false}});

  // An empty range keeps only the properties; the whole range copies, curves and all.
  d.range = KRange(0.6f, 0.4f);
  std::unique_ptr<KShape> nothing(s->WriteOnOf(d));
  EXPECT_TRUE(nothing->IsEmpty());
  ExpectProperties(nothing.get());
  const auto curve = Coloured({{0, 0, M, false}, {0.25f, 0, B, false}, {0.75f, 0, B, false}, {1, 0, B, false}});
  d.range = KRange(0.0f, 1.0f);
  std::unique_ptr<KShape> whole(curve->WriteOnOf(d));
  EXPECT_EQ(Chain(*whole), Chain(*curve));
}

TEST(KShapePathTest, ListAndGroupLevels) {
  auto list = std::make_unique<KShapeList>();
  // A non-default thickness and matrix entry show whether the list-level results keep them.
  list->styles[0].pen.thickness = 0.5f;
  list->matrix.m[3] = 7.0f;
  list->AddLast(Coloured({{0, 0, M, false}, {1, 0, L, false}}).release());
  list->AddLast(Coloured({{0, 1, M, false}, {1, 1, L, false}}).release());

  // The list level dashes with scale 1 and keeps the styles and matrix.
  KShapeEffectDashDotData d = Dashes(0.5f, 0.25f);
  // Each shape is dashed on its own, so the first shape repeats the shape-level pattern.
  std::unique_ptr<KShapeList> dashed(list->DashDotOf(d));
  EXPECT_EQ(dashed->styles[0].pen.thickness, 0.5f);
  EXPECT_EQ(dashed->matrix.m[3], 7.0f);
  ASSERT_EQ(dashed->Count(), 2);
  ExpectChain(dashed->GetFirst(), {{0, 0, M, false}, {0.5f, 0, L, false}, {0.75f, 0, M, false}, {1, 0, L, false}});

  // The list level spreads a global write-on over its shapes.
  KShapeEffectWriteOnData w;
  w.range = KRange(0.25f, 0.75f);
  // The two unit-line shapes form one length of 2, so the range keeps 0.5 .. 1 of the first and 0
  // .. 0.5 of the second.
  std::unique_ptr<KShapeList> written(list->WriteOnOf(w));
  ExpectChain(written->GetFirst(), {{0.5f, 0, M, false}, {1, 0, L, false}});
  ExpectChain(static_cast<KShape*>(written->GetFirst()->next), {{0, 1, M, false}, {0.5f, 1, L, false}});

  // The group level does the same over lists, one list per input list.
  KShapeGroup group;
  auto second = std::make_unique<KShapeList>();
  second->AddLast(Coloured({{0, 5, M, false}, {1, 5, L, false}}).release());
  auto first = std::make_unique<KShapeList>();
  first->AddLast(Coloured({{0, 4, M, false}, {1, 4, L, false}}).release());
  group.Add(first.release(), false);
  group.Add(second.release(), false);
  // The lists are taken in the order added, so the list at y 4 comes first and gets 0.5 .. 1.
  std::unique_ptr<KShapeGroup> spread(group.WriteOnOf(w));
  ASSERT_EQ(spread->GetCount(), 2);
  ExpectChain(spread->Get(0)->GetFirst(), {{0.5f, 4, M, false}, {1, 4, L, false}});
  ExpectChain(spread->Get(1)->GetFirst(), {{0, 5, M, false}, {0.5f, 5, L, false}});

  // Default duplicate data keeps one list per input list, each with an empty shape that still has
  // the properties.
  std::unique_ptr<KShapeGroup> dup(group.DuplicateOf(KShapeEffectDuplicateData()));
  ASSERT_EQ(dup->GetCount(), 2);
  EXPECT_TRUE(dup->Get(1)->GetFirst()->IsEmpty());
  ExpectProperties(dup->Get(1)->GetFirst());
}

TEST(KShapePathTest, GroupWriteOnShiftsAndWraps) {
  KShapeGroup group(Coloured({{0, 0, M, false}, {1, 0, L, false}}).release(), false);
  KShapeEffectWriteOnData w;
  w.range = KRange(0.5f, 1.0f);
  w.shift = 0.25f;
  // Shift 0.25 turns 0.5 .. 1 into 0.75 .. 1.25. The part past 1 wraps to 0 .. 0.25 and comes out
  // as a second list.
  std::unique_ptr<KShapeGroup> wrapped(group.WriteOnOf(w));
  ASSERT_EQ(wrapped->GetCount(), 2);
  ExpectChain(wrapped->Get(0)->GetFirst(), {{0.75f, 0, M, false}, {1, 0, L, false}});
  ExpectChain(wrapped->Get(1)->GetFirst(), {{0, 0, M, false}, {0.25f, 0, L, false}});

  // Starts beyond a turn are wrapped back by whole turns.
  w.range = KRange(0.0f, 0.25f);
  w.shift = -1.75f;
  // The shifted range -1.75 .. -1.5 is moved up by two whole turns to 0.25 .. 0.5.
  std::unique_ptr<KShapeGroup> back(group.WriteOnOf(w));
  ASSERT_EQ(back->GetCount(), 1);
  ExpectChain(back->Get(0)->GetFirst(), {{0.25f, 0, M, false}, {0.5f, 0, L, false}});

  // Without wrap the shifted range is clipped by the contour.
  w.wrap = false;
  w.range = KRange(0.5f, 1.0f);
  w.shift = 0.25f;
  // The range 0.75 .. 1.25 is cut at the contour's end at 1, leaving a single list.
  std::unique_ptr<KShapeGroup> clipped(group.WriteOnOf(w));
  ASSERT_EQ(clipped->GetCount(), 1);
  ExpectChain(clipped->Get(0)->GetFirst(), {{0.75f, 0, M, false}, {1, 0, L, false}});
}

TEST(KShapePathTest, PresetsAppendNewContours) {
  KShape s;
  s.MoveTo(KVector2(5, 5));
  s.LineTo(KVector2(6, 5));
  // A 2 by 1 rectangle preset is centred on the origin: its four points start at -1, -0.5 and
  // close at -1, 0.5.
  s.AddShape(SPR_Rectangle, KVector2(2, 1), 4, 0.0f);
  // AddRectangle over 0 .. 1 starts at 0, 0 and closes at 0, 1.
  s.AddRectangle(0, 1, 0, 1, 0.0f, 4);
  // AddSegment's four points run from 1, 0 and close at 0, 0.
  s.AddSegment(0.0f, 1.0f, 1.0f, 0.0f, 2);
  ExpectConsistent(s);
  const std::vector<Pt> got = Chain(s);
  // Each preset appends four points after the two existing ones and closes on its last, giving 14
  // points in all.
  ASSERT_EQ(got.size(), 2u + 4 + 4 + 4);
  EXPECT_EQ(got[2], (Pt{-1, -0.5f, M, false}));
  EXPECT_EQ(got[5], (Pt{-1, 0.5f, L, true}));
  EXPECT_EQ(got[6], (Pt{0, 0, M, false}));
  EXPECT_EQ(got[9], (Pt{0, 1, L, true}));
  EXPECT_EQ(got[10], (Pt{1, 0, M, false}));
  EXPECT_EQ(got[13], (Pt{0, 0, L, true}));
}
