/*
 * Checks the ownership and copying rules of KShapeList and KShapeGroup together with their
 * whole-list operations. TwoLists builds a two-list group that later tests inspect, transform,
 * copy and restyle. Square places each shape at a known position so that moves and point-inside
 * checks can be traced. Each test deletes what it allocates, and lists handed to a group with
 * false are expected to be deleted by that group.
 */
#include "KShapeGroup.h"

#include <gtest/gtest.h>

#include "KCore.h"
#include "KShapeTestSupport.h"

using shapetest::AddSquare;
using shapetest::Chain;

namespace {

// Returns a heap shape that the caller, or the list it is added to, must delete.
KShape* Square(float x0, float size) {
  auto* s = new KShape();
  AddSquare(*s, x0, 0, size);
  return s;
}

// Two lists: one square in the first, two in the second; the first list has its own style.
KShapeGroup* TwoLists() {
  auto* a = new KShapeList();
  a->AddLast(Square(0, 1));
  // A non-default style entry and matrix let the copy tests tell whether styles and matrix were
  // carried over.
  a->styles[0].pen.thickness = 0.5f;
  a->styles[7].fill.rule = 1;
  a->matrix.Move(1, 2, 3);
  auto* b = new KShapeList();
  b->AddLast(Square(10, 2));
  b->AddLast(Square(20, 3));
  auto* g = new KShapeGroup(a, false);
  g->Add(b, false);
  return g;
}

// Compares all 16 entries within 1e-5, because a product with an inverse does not reproduce exact
// floats.
void ExpectSameMatrix(const KMatrix4& a, const KMatrix4& b) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << i;
}

}  // namespace

TEST(KShapeListTest, NewListsTakeStylesAndMatrixButNoShapes) {
  KShapeList plain;
  EXPECT_TRUE(plain.Empty());
  ExpectSameMatrix(plain.matrix, KMatrix4());
  EXPECT_EQ(plain.styles[3].pen.thickness, 0.1f);
  EXPECT_EQ(plain.styles[0].channelFill.opacity, 1.0f);

  KShapeGroup* g = TwoLists();
  const KShapeList* src = g->Get(0);
  // Constructing from another list copies its styles and matrix but none of its shapes.
  const KShapeList like(src);
  EXPECT_TRUE(like.Empty());
  EXPECT_EQ(like.styles[0].pen.thickness, 0.5f);
  EXPECT_EQ(like.styles[7].fill.rule, 1);
  ExpectSameMatrix(like.matrix, src->matrix);

  // CopyOf also copies the shapes: the chain is the same, but the objects are different.
  KShapeList* copy = src->CopyOf();
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(Chain(*copy->GetFirst()), Chain(*src->GetFirst()));
  EXPECT_NE(copy->GetFirst(), src->GetFirst());
  EXPECT_EQ(copy->styles[0].pen.thickness, 0.5f);

  // Merge appends copies. The second list's two shapes make three, merging the list into itself
  // doubles it to six, and null adds nothing. The merged source keeps its own two shapes.
  copy->Merge(g->Get(1));
  copy->Merge(copy);
  copy->Merge(nullptr);
  EXPECT_EQ(copy->Count(), 6);
  EXPECT_EQ(g->Get(1)->Count(), 2);

  KStyle style;
  style.fill.color = KColor(0, 1, 0, 1);
  // SetStyle overwrites every style entry, so entry 0's thickness of 0.5 returns to the default
  // 0.1.
  copy->SetStyle(style);
  for (const KStyle& s : copy->styles) EXPECT_EQ(s.fill.color.g, 1.0f);
  EXPECT_EQ(copy->styles[0].pen.thickness, 0.1f);
  delete copy;
  delete g;
}

TEST(KShapeListTest, TransformMovesShapesAndRecordsTheInverse) {
  KShapeGroup* g = TwoLists();
  KShapeList* list = g->Get(0);
  const KMatrix4 before = list->matrix;
  KMatrix4 t;
  t.Move(5, -1, 0);
  // The shape's first point at the origin moves to 5, -1, and the list matrix is multiplied on the
  // right by the inverse of the move.
  list->Transform(t);
  EXPECT_EQ(list->GetFirst()->first->x, 5.0f);
  EXPECT_EQ(list->GetFirst()->first->y, -1.0f);
  KMatrix4 expected = before;
  expected *= t.Inverse();
  ExpectSameMatrix(list->matrix, expected);
  delete g;
}

TEST(KShapeListTest, InsideAndLength) {
  KShapeGroup* g = TwoLists();
  const KShapeList* second = g->Get(1);
  EXPECT_TRUE(second->Inside(KVector2(11, 1)));
  EXPECT_TRUE(second->Inside(KVector2(22, 1)));
  EXPECT_FALSE(second->Inside(KVector2(0.5f, 0.5f)));
  // The expected total counts 3 times the size per square: 6 for size 2 and 9 for size 3.
  EXPECT_FLOAT_EQ(second->LengthTotal(), 6.0f + 9.0f);
  EXPECT_FALSE(KShapeList().Inside(KVector2(0, 0)));
  delete g;
}

TEST(KShapeGroupTest, ConstructionTakesOrCopies) {
  KShapeList* list = new KShapeList();
  list->AddLast(Square(0, 1));
  // The same list is copied into one group and taken by another, so only taken holds the original
  // pointer.
  KShapeGroup copied(list, true);
  KShapeGroup taken(list, false);
  EXPECT_EQ(taken.Get(0), list);
  ASSERT_EQ(copied.GetCount(), 1);
  EXPECT_NE(copied.Get(0), list);
  EXPECT_NE(copied.Get(0)->GetFirst(), list->GetFirst());

  KShape* shape = Square(3, 1);
  KShapeGroup shapeCopied(shape, true);
  KShapeGroup shapeTaken(shape, false);
  EXPECT_EQ(shapeTaken.Get(0)->GetFirst(), shape);
  EXPECT_NE(shapeCopied.Get(0)->GetFirst(), shape);
  EXPECT_EQ(Chain(*shapeCopied.Get(0)->GetFirst()), Chain(*shape));

  // A null list gives a group with no lists, but a null shape still gives one empty list.
  KShapeGroup none(static_cast<KShapeList*>(nullptr), true);
  EXPECT_EQ(none.GetCount(), 0);
  KShapeGroup emptyList(static_cast<KShape*>(nullptr), false);
  ASSERT_EQ(emptyList.GetCount(), 1);
  EXPECT_TRUE(emptyList.Get(0)->Empty());
  none.Add(nullptr, false);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.Get(0), nullptr);
  // Get returns null for indices outside 0 .. count - 1.
  EXPECT_EQ(copied.Get(-1), nullptr);
  EXPECT_EQ(copied.Get(1), nullptr);
}

TEST(KShapeGroupTest, CopiesAreDeep) {
  KShapeGroup* g = TwoLists();
  KShapeGroup* copy = g->CopyOf();
  KShapeGroup byConstructor(*g);
  ASSERT_EQ(copy->GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(copy->Get(i), g->Get(i));
    EXPECT_EQ(copy->Get(i)->Count(), g->Get(i)->Count());
    EXPECT_EQ(byConstructor.Get(i)->Count(), g->Get(i)->Count());
  }
  EXPECT_EQ(copy->Get(0)->styles[0].pen.thickness, 0.5f);
  g->Get(1)->GetFirst()->first->x = 99;
  EXPECT_EQ(copy->Get(1)->GetFirst()->first->x, 10.0f);
  EXPECT_EQ(byConstructor.Get(1)->GetFirst()->first->x, 10.0f);

  copy->Add(*copy);  // adding a group to itself copies each list once
  EXPECT_EQ(copy->GetCount(), 4);
  // Adding another group appends copies of its lists, so the 99 just written into g shows up in
  // the sixth list.
  copy->Add(*g);
  EXPECT_EQ(copy->GetCount(), 6);
  EXPECT_EQ(copy->Get(5)->GetFirst()->first->x, 99.0f);

  // KSAFE_DELETE deletes and nulls the pointer; the second call, on null, is expected to do
  // nothing.
  KSAFE_DELETE(copy);
  EXPECT_EQ(copy, nullptr);
  KSAFE_DELETE(copy);
  delete g;
}

TEST(KShapeGroupTest, WholeGroupOperations) {
  KShapeGroup* g = TwoLists();
  EXPECT_TRUE(g->Inside(KVector2(0.5f, 0.5f)));
  EXPECT_TRUE(g->Inside(KVector2(21, 2)));
  EXPECT_FALSE(g->Inside(KVector2(5, 0.5f)));
  EXPECT_FALSE(KShapeGroup().Inside(KVector2(0, 0)));
  EXPECT_FLOAT_EQ(g->LengthTotal(), 3.0f + 6.0f + 9.0f);

  KMatrix4 t;
  t.Move(0, 100, 0);
  // Transform moves every list, so the point 0.5, 0.5 inside the first square is now found at 0.5,
  // 100.5.
  g->Transform(t);
  EXPECT_TRUE(g->Inside(KVector2(0.5f, 100.5f)));
  EXPECT_FALSE(g->Inside(KVector2(0.5f, 0.5f)));

  KStyle style;
  style.pen.endType = 0;
  // SetStyle reaches every style entry of every list; here it is checked on entry 6.
  g->SetStyle(style);
  for (int i = 0; i < g->GetCount(); ++i) EXPECT_EQ(g->Get(i)->styles[6].pen.endType, 0);
  delete g;
}
