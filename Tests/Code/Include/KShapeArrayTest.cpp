/*
 * Tests KShapeArray contours and KShapeArrayList, which splits a KShape point chain into such
 * contours. Poly builds arrays directly, while Build from the test support turns a table of points
 * into a shape. Coordinates flattens a list into one row per contour, so the split can be compared
 * with plain vectors. The tests cover splitting and counting, cursor movement in
 * GetFirstShapeArray, neighbour and length queries, containment, bounds, orientation, normals and
 * conversions back to shapes.
 */
#include "KShapeArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KShapeArrayList.h"
#include "KShapeTestSupport.h"

using shapetest::Build;
using shapetest::Chain;
using shapetest::Pt;

namespace {

// Adds the points in order, then sets the flag for the whole contour, and returns the array by
// value.
KShapeArray Poly(std::initializer_list<KVector2> pts, bool closed) {
  KShapeArray a;
  for (const KVector2& p : pts) a.Add(p);
  a.SetClosed(closed);
  return a;
}

void ExpectNear(const KVector2& a, const KVector2& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// Walks the list from First through next, casting each item to KShapeArray. Each row holds x,y
// pairs followed by 1 for a closed contour or 0 for an open one; for example, a closed
// (0,0),(1,0),(1,1) becomes {0,0,1,0,1,1,1}.
std::vector<std::vector<float>> Coordinates(const KShapeArrayList& list) {
  std::vector<std::vector<float>> out;
  for (const KListItem* item = list.First(); item; item = item->next) {
    const auto* a = static_cast<const KShapeArray*>(item);
    std::vector<float> xy;
    for (const KVector2& v : a->points) xy.insert(xy.end(), {v.x, v.y});
    xy.push_back(a->closed ? 1.0f : 0.0f);
    out.push_back(xy);
  }
  return out;
}

}  // namespace

TEST(KShapeArrayTest, SplittingIntoContours) {
  struct Case {
    const char* what;
    std::vector<Pt> chain;
    std::vector<std::vector<float>> contours;  // x, y pairs, then 1 when closed
  };
  // The lone-move case expects no contours at all, even though a valid contour follows it: a
  // one-point contour stops the split instead of being skipped. The degenerate-later case confirms
  // this by losing the contour that comes after it.
  const Case cases[] = {
      {"a closing point that repeats the first is dropped",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {1, 1, SPT_Line, false}, {0, 0, SPT_Line, true}},
       {{0, 0, 1, 0, 1, 1, 1}}},
      {"repeated points are dropped, and a closed contour ends at its close flag",
       {{0, 0, SPT_Move, false}, {0, 0, SPT_Line, false}, {2, 0, SPT_Line, true}, {5, 5, SPT_Line, false},
        {6, 5, SPT_Line, false}},
       {{0, 0, 2, 0, 1}, {5, 5, 6, 5, 0}}},
      {"a move point ends the open contour before it",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {3, 3, SPT_Move, false}, {4, 3, SPT_Line, false}},
       {{0, 0, 1, 0, 0}, {3, 3, 4, 3, 0}}},
      {"a lone move first ends the splitting",
       {{9, 9, SPT_Move, false}, {0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}},
       {}},
      {"a degenerate later contour ends it too",
       {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {3, 3, SPT_Move, false}, {3, 3, SPT_Line, false},
        {5, 5, SPT_Move, false}, {6, 5, SPT_Line, false}},
       {{0, 0, 1, 0, 0}}},
      {"control points are read as vertices",
       {{0, 0, SPT_Move, false}, {1, 1, SPT_Conic, false}, {2, 0, SPT_Conic, false}},
       {{0, 0, 1, 1, 2, 0, 0}}},
  };
  for (const Case& c : cases) {
    KShape s;
    Build(s, c.chain);
    EXPECT_EQ(Coordinates(KShapeArrayList(&s)), c.contours) << c.what;
    // Counting reads the same contours without making them.
    const KShapePoint* cursor = s.first;
    bool closed = false;
    size_t k = 0;
    while (const int n = CountFirstShapeArray(cursor, closed)) {
      ASSERT_LT(k, c.contours.size()) << c.what;
      // A row holds 2 values per vertex plus the closed flag, so n vertices make 2n+1 entries.
      EXPECT_EQ(size_t(2 * n + 1), c.contours[k].size()) << c.what << ", contour " << k;
      EXPECT_EQ(closed, c.contours[k].back() == 1.0f) << c.what << ", contour " << k;
      ++k;
    }
    EXPECT_EQ(k, c.contours.size()) << c.what;
  }
  // A null shape gives an empty list.
  EXPECT_TRUE(KShapeArrayList(nullptr).Empty());
}

TEST(KShapeArrayTest, CursorMovesOnlyPastAContour) {
  KShape s;
  Build(s, {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, true}, {2, 2, SPT_Move, false}, {2, 2, SPT_Line, false}});
  KShapePoint* cursor = s.first;
  // The caller owns and deletes the returned array. The cursor moves to the point after the
  // contour, here past the closing (1,0) to the move at (2,2).
  KShapeArray* a = GetFirstShapeArray(cursor);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cursor, s.first->next->next);
  delete a;
  KShapePoint* degenerate = cursor;
  // The move with a repeated point is degenerate, so the call gives null and leaves the cursor
  // where it was; a null cursor also gives null.
  EXPECT_EQ(GetFirstShapeArray(cursor), nullptr);
  EXPECT_EQ(cursor, degenerate);
  cursor = nullptr;
  EXPECT_EQ(GetFirstShapeArray(cursor), nullptr);

  KShape open;
  Build(open, {{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}});
  cursor = open.first;
  a = GetFirstShapeArray(cursor);
  EXPECT_EQ(cursor, nullptr);  // the chain is used up
  delete a;
}

TEST(KShapeArrayTest, NeighboursAndLength) {
  const KShapeArray open = Poly({KVector2(0, 0), KVector2(1, 0)}, false);
  // On an open contour the neighbour past an end mirrors the adjacent point: after (1,0) comes
  // (2,0), and before (0,0) comes (-1,0).
  ExpectNear(open.GetVectorNext(1), KVector2(2, 0));
  ExpectNear(open.GetVectorPrev(0), KVector2(-1, 0));
  EXPECT_EQ(open.GetSegmentCount(), 1);
  const KShapeArray loop = Poly({KVector2(0, 0), KVector2(1, 0), KVector2(1, 1)}, true);
  // Closed contours wrap around, so index 2 is followed by 0 and index 0 is preceded by 2.
  ExpectNear(loop.GetVectorNext(2), KVector2(0, 0));
  ExpectNear(loop.GetVectorPrev(0), KVector2(1, 1));
  EXPECT_EQ(loop.IndexNext(2), 0);
  EXPECT_EQ(loop.IndexPrev(0), 2);
  const KShapeArray single = Poly({KVector2(3, 4)}, false);
  // A single point is its own neighbour on both sides.
  ExpectNear(single.GetVectorNext(0), KVector2(3, 4));
  ExpectNear(single.GetVectorPrev(0), KVector2(3, 4));

  KShapeArray path = Poly({KVector2(0, 0), KVector2(3, 0), KVector2(3, 4)}, false);
  // The open length sums segments of 3 and 4 to give 7; closing adds the 5-long edge from (3,4)
  // back to (0,0), giving 12.
  EXPECT_FLOAT_EQ(path.Length(), 7.0f);
  path.SetClosed(true);
  EXPECT_FLOAT_EQ(path.Length(), 12.0f);
  EXPECT_EQ(single.Length(), 0.0f);
  EXPECT_EQ(KShapeArray().Length(), 0.0f);
}

TEST(KShapeArrayTest, InsideAndBounds) {
  // Point containment gives the same answers whether or not the closed flag is set.
  for (const bool closed : {true, false}) {
    const KShapeArray square = Poly({KVector2(0, 0), KVector2(1, 0), KVector2(1, 1), KVector2(0, 1)}, closed);
    EXPECT_TRUE(square.Inside(KVector2(0.5f, 0.5f))) << closed;
    EXPECT_FALSE(square.Inside(KVector2(1.5f, 0.5f))) << closed;
    EXPECT_FALSE(square.Inside(KVector2(0.5f, -0.5f))) << closed;
  }
  EXPECT_FALSE(KShapeArray().Inside(KVector2(0, 0)));

  const KShapeArray big = Poly({KVector2(0, 0), KVector2(4, 0), KVector2(4, 4), KVector2(0, 4)}, true);
  const KShapeArray small = Poly({KVector2(1, 1), KVector2(2, 1), KVector2(2, 2)}, true);
  // The small triangle lies in the big square but not the other way round, and an empty array is
  // never inside.
  EXPECT_TRUE(small.Inside(&big));
  EXPECT_FALSE(big.Inside(&small));
  EXPECT_FALSE(KShapeArray().Inside(&big));

  KVector2 min, max;
  small.BoundingRectangle(min, max);
  ExpectNear(min, KVector2(1, 1));
  ExpectNear(max, KVector2(2, 2));
  // An empty array reports min (0,0) and max (-1,-1), an inverted box with min above max.
  KShapeArray().BoundingRectangle(min, max);
  ExpectNear(min, KVector2(0, 0));
  ExpectNear(max, KVector2(-1, -1));
}

TEST(KShapeArrayTest, OrientationAndOrient) {
  const KShapeArray ccw = Poly({KVector2(0, 0), KVector2(1, 0), KVector2(1, 1), KVector2(0, 1)}, true);
  const KShapeArray cw = Poly({KVector2(5, 0), KVector2(5, 1), KVector2(6, 1), KVector2(6, 0)}, true);
  // The square listed counter-clockwise and the one listed clockwise report different
  // orientations, and an empty array reports false.
  EXPECT_NE(ccw.Orientation(), cw.Orientation());
  EXPECT_FALSE(KShapeArray().Orientation());

  KShape s;
  ccw.AddToShape(&s, false, true);
  cw.AddToShape(&s, false, true);
  KShapeArrayList list(&s);
  // Orient leaves the first contour as it is and reverses the second to match it, so
  // (5,0),(5,1),(6,1),(6,0) comes back as (6,0),(6,1),(5,1),(5,0).
  list.Orient();
  const auto* first = static_cast<const KShapeArray*>(list.First());
  const auto* second = static_cast<const KShapeArray*>(first->next);
  EXPECT_EQ(first->points, ccw.points);
  EXPECT_EQ(second->Orientation(), ccw.Orientation());
  EXPECT_EQ(second->points, (std::vector<KVector2>{KVector2(6, 0), KVector2(6, 1), KVector2(5, 1), KVector2(5, 0)}));
}

TEST(KShapeArrayTest, NormalsPerSegmentAndSmoothed) {
  KShapeArray line = Poly({KVector2(0, 0), KVector2(1, 0)}, false);
  // Two points store 4 normals, and a segment running along +x has normal (0,-1), to the right of
  // travel with y up.
  line.SetNormals(0.0f, 180.0f);
  ASSERT_EQ(line.normals.size(), 4u);
  for (const KVector2& n : line.normals) ExpectNear(n, KVector2(0, -1));

  KShapeArray corner = Poly({KVector2(0, 0), KVector2(2, 0), KVector2(2, 2)}, false);
  corner.SetNormals(0.0f, 180.0f);
  // With a first argument of 0, each vertex keeps both segment normals. At (2,0) the false side
  // gives the incoming segment's (0,-1) and the true side gives the outgoing segment's (1,0).
  ExpectNear(corner.GetNormal(1, false), KVector2(0, -1));
  ExpectNear(corner.GetNormal(1, true), KVector2(1, 0));
  ExpectNear(corner.GetNormalNext(0, false), KVector2(0, -1));
  const float h = std::sqrt(0.5f);
  // With 1 and a 180 degree limit, both sides of the corner become the averaged direction (sqrt
  // 0.5, -sqrt 0.5).
  corner.SetNormals(1.0f, 180.0f);
  ExpectNear(corner.GetNormal(1, false), KVector2(h, -h));
  ExpectNear(corner.GetNormal(1, true), KVector2(h, -h));
  ExpectNear(corner.GetNormal(0, true), KVector2(0, -1));  // a straight end is left alone
  corner.SetNormals(1.0f, 45.0f);                            // a right angle turns too far
  ExpectNear(corner.GetNormal(1, false), KVector2(0, -1));

  KShapeArray single = Poly({KVector2(3, 4)}, false);
  single.SetNormals(0.5f, 90.0f);
  // A lone point has no segment, and GetNormal returns the point itself, (3,4).
  ExpectNear(single.GetNormal(0, true), KVector2(3, 4));
  KShapeArray none;
  none.SetNormals(0.0f, 0.0f);
  EXPECT_TRUE(none.normals.empty());
}

TEST(KShapeArrayTest, ConversionsToAndFromShapes) {
  KShape src;
  src.MoveTo(KVector2(0, 0));
  src.ConicTo(KVector2(1, 1), KVector2(2, 0));
  src.MoveTo(KVector2(5, 5));
  src.LineTo(KVector2(6, 6), true);
  // Reading the whole shape joins both contours into one array of 5 points. The conic control
  // point (1,1) is kept as a vertex, and the close flag on the last point makes the array closed.
  const KShapeArray all(&src);
  EXPECT_EQ(all.GetCount(), 5);
  EXPECT_TRUE(all.IsClosed());

  KShapeArray copy(all);
  copy.normals.push_back(KVector2());
  // CopyOf keeps the points and the closed flag but drops the normals: the copy had one pushed,
  // yet again has none.
  KShapeArray* again = copy.CopyOf();
  EXPECT_EQ(again->points, all.points);
  EXPECT_TRUE(again->IsClosed());
  EXPECT_TRUE(again->normals.empty());
  delete again;

  const KShapeArray tri = Poly({KVector2(0, 0), KVector2(1, 0), KVector2(1, 1)}, true);
  // ShapeOf writes a move followed by lines, puts the close flag on the last point and leaves
  // fillOverride off.
  KShape* s = tri.ShapeOf();
  EXPECT_EQ(Chain(*s), (std::vector<Pt>{{0, 0, SPT_Move, false}, {1, 0, SPT_Line, false}, {1, 1, SPT_Line, true}}));
  EXPECT_FALSE(s->fillOverride);
  // With these flags the three appended points are lines with no leading move, starting at (1,1)
  // and ending at (0,0) with the close flag, so the count becomes 3 + 3 = 6.
  tri.AddToShape(s, true, false);
  EXPECT_EQ(s->GetCount(), 6);
  EXPECT_EQ(Chain(*s).back(), (Pt{0, 0, SPT_Line, true}));
  EXPECT_EQ(Chain(*s)[3], (Pt{1, 1, SPT_Line, false}));
  delete s;

  KShape target;
  target.MoveTo(KVector2(0, 0));
  KShapeArray empty;
  // An empty array adds no points, but once closed it still sets the close flag on the shape's
  // current last point.
  empty.AddToShape(&target, false, true);
  EXPECT_FALSE(target.last->close);
  empty.SetClosed(true);
  empty.AddToShape(&target, false, true);
  EXPECT_TRUE(target.last->close);
  EXPECT_EQ(target.GetCount(), 1);

  KShapeArrayList list(&src);
  KShape rebuilt;
  // Each contour is written as a move followed by lines, so the conic comes back as plain lines,
  // and the call returns true. An empty list returns false.
  EXPECT_TRUE(list.AddToShape(&rebuilt));
  EXPECT_EQ(Chain(rebuilt), (std::vector<Pt>{{0, 0, SPT_Move, false},
                                             {1, 1, SPT_Line, false},
                                             {2, 0, SPT_Line, false},
                                             {5, 5, SPT_Move, false},
                                             {6, 6, SPT_Line, true}}));
  EXPECT_FALSE(KShapeArrayList().AddToShape(&rebuilt));
}
