/*
 * Checks KShapeParameter, a reference-counted parameter that wraps one shape group, against the
 * Reuser allocator. The fixture records Reuser's live block count before each test and demands the
 * same count afterwards. Each test must therefore Recycle every parameter it creates, and with it
 * any group that parameter owns. Copy, Use and Recycle are exercised for deep copying and sharing,
 * Save and the table constructor for persistence, and FailAfter for allocation failure.
 */
#include "KShapeParameter.h"

#include <gtest/gtest.h>

#include "KShapeTestSupport.h"

using Dovado::Reuser;
using Dovado::ScriptVal;
using shapetest::Chain;

namespace {

class KShapeParameterTest : public ::testing::Test {
 protected:
  void SetUp() override { blocks = Reuser::LiveBlocks(); }
  void TearDown() override {
    Reuser::FailAfter(-1);
    EXPECT_EQ(Reuser::LiveBlocks(), blocks) << "a parameter leaked or was freed twice";
  }
  // Live Reuser blocks at SetUp, the baseline that TearDown compares against.
  int64_t blocks = 0;
};

// Builds a two-list group: a closed Bezier contour from 1, 0 with penOverride set, and a unit
// square at 5, 5 in a second list.
KShapeGroup* Circles() {
  auto* shape = new KShape();
  shape->MoveTo(KVector2(1, 0));
  shape->BezierTo(KVector2(1, 1), KVector2(0, 1), KVector2(0, 0), true);
  shape->penOverride = true;
  auto* group = new KShapeGroup(shape, false);
  auto* second = new KShapeList();
  auto* square = new KShape();
  shapetest::AddSquare(*square, 5, 5, 1);
  second->AddLast(square);
  group->Add(second, false);
  return group;
}

// Checks exactly what Circles builds: four points per shape, a first x of 1, penOverride, and a
// point inside the square. This lets a copy be shown to survive changes to its source.
void ExpectCircles(const KShapeGroup* g) {
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetCount(), 2);
  const KShape* first = g->Get(0)->GetFirst();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCount(), 4);
  EXPECT_EQ(first->first->x, 1.0f);
  EXPECT_TRUE(first->penOverride);
  EXPECT_EQ(g->Get(1)->GetFirst()->GetCount(), 4);
  EXPECT_TRUE(g->Inside(KVector2(5.5f, 5.5f)));
}

}  // namespace

TEST_F(KShapeParameterTest, HoldsACopyOrTakesTheGroup) {
  KShapeGroup* source = Circles();
  auto* copied = new KShapeParameter(source, true);
  EXPECT_NE(copied->group, source);
  // Changing the source afterwards reaches nothing in the parameter.
  source->Get(0)->GetFirst()->first->x = -7;
  // Clearing the square and removing it from the source's second list must not reach the copy
  // either.
  source->Get(1)->GetFirst()->Clear();
  delete source->Get(1)->RemoveLast();
  ExpectCircles(copied->group);
  EXPECT_EQ(copied->GetRefCount(), 1);

  // Taking the group without copying makes the parameter its owner, so source is never deleted
  // separately.
  auto* taken = new KShapeParameter(source, false);
  EXPECT_EQ(taken->group, source);
  copied->Recycle();
  taken->Recycle();  // frees source

  auto* none = new KShapeParameter(nullptr, true);
  EXPECT_EQ(none->group, nullptr);
  // A parameter with a null group still copies to a new parameter that also holds null.
  Dovado::Parameter* noneCopy = none->Copy();
  ASSERT_NE(noneCopy, nullptr);
  EXPECT_EQ(static_cast<KShapeParameter*>(noneCopy)->group, nullptr);
  none->Recycle();
  noneCopy->Recycle();
}

TEST_F(KShapeParameterTest, CopiesAreDeepAndOutliveTheirSource) {
  KShapeGroup* source = Circles();
  auto* first = new KShapeParameter(source, true);
  delete source;
  // Use adds a reference, so first needs two Recycle calls before it is gone.
  first->Use();  // shared by two holders
  auto* second = static_cast<KShapeParameter*>(first->Copy());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_NE(second->group, first->group);
  EXPECT_NE(second->group->Get(0), first->group->Get(0));
  EXPECT_NE(second->group->Get(0)->GetFirst()->first, first->group->Get(0)->GetFirst()->first);
  // third is copied before second's shape is cleared, so it keeps the full group after both others
  // are recycled.
  auto* third = static_cast<KShapeParameter*>(second->Copy());
  ASSERT_NE(third, nullptr);
  second->group->Get(0)->GetFirst()->Clear();
  first->Recycle();
  first->Recycle();
  second->Recycle();
  ExpectCircles(third->group);
  third->Recycle();
}

TEST_F(KShapeParameterTest, CopyFailsCleanlyWhenTheHostIsOutOfMemory) {
  auto* p = new KShapeParameter(Circles(), false);
  // With Reuser set to fail at once, Copy returns null, and the fixture's check shows no block is
  // left behind.
  Reuser::FailAfter(0);
  EXPECT_EQ(p->Copy(), nullptr);
  p->Recycle();
}

TEST_F(KShapeParameterTest, SavesOnlyVersionAndType) {
  KShapeParameter p(Circles(), false);
  ScriptVal table = ScriptVal::NewTable();
  // Only the version 1 and the type text are written; the shapes themselves are not saved.
  EXPECT_TRUE(p.Save(table, Dovado::TagList()));
  ASSERT_EQ(table.Count(), 2);
  EXPECT_TRUE(table.FindKey("Version").IsNumber());
  EXPECT_EQ(table.FindKey("Version").GetInt(), 1);
  EXPECT_STREQ(table.FindKey("Type").GetText(), "Shape");
}

TEST_F(KShapeParameterTest, LoadingAnyTableGivesAnEmptyGroup) {
  ScriptVal saved = ScriptVal::NewTable();
  KShapeParameter(nullptr, false).Save(saved, Dovado::TagList());
  ScriptVal otherKeys = ScriptVal::NewTable();
  otherKeys.FindKey("Shapes").FindKey(int64_t(1)) = "x";
  otherKeys.FindKey("Version") = "not a number";
  ScriptVal missingType = ScriptVal::NewTable();
  missingType.FindKey("Version") = 1;
  const ScriptVal tables[] = {ScriptVal(), ScriptVal::NewTable(), saved, otherKeys, missingType, ScriptVal(3.0),
                              ScriptVal("Shape")};
  for (const ScriptVal& table : tables) {
    // Whatever the value, including non-tables and a table that Save produced, loading gives a
    // non-null, empty group.
    auto* p = new KShapeParameter(nullptr, table, Dovado::TagList());
    ASSERT_NE(p->group, nullptr) << Dovado::ScriptValToText(table);
    EXPECT_EQ(p->group->GetCount(), 0);
    p->Recycle();
  }
}

TEST_F(KShapeParameterTest, TypeSizeAndInterpolation) {
  KShapeParameter a(nullptr, false), b(Circles(), false);
  EXPECT_STREQ(a.GetDataType().Text(), "VessikLantry.VX_ShapeParameter");
  EXPECT_EQ(a.SizeOf(), sizeof(KShapeParameter));
  // The class adds one group pointer to the base Parameter and nothing else.
  EXPECT_EQ(sizeof(KShapeParameter), sizeof(Dovado::Parameter) + sizeof(KShapeGroup*));
  // Interpolation returns null in either direction, with either operand holding the null group.
  EXPECT_EQ(a.InterpolateWith(0.5, &b, nullptr), nullptr);
  EXPECT_EQ(b.InterpolateWith(0.0, &a, nullptr), nullptr);
  auto* heap = new KShapeParameter(nullptr, false);
  // Reuser reports the block behind a new parameter as exactly SizeOf bytes.
  EXPECT_EQ(Reuser::BlockSize(heap), heap->SizeOf());
  heap->Recycle();
}
