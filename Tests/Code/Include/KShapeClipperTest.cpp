/*
 * Checks the conversions between shapes and ClipperLib's integer paths. Integer settings are
 * mapped to the library's clip, fill, join and end enumerations. Float points are scaled and
 * truncated into fixed-point paths, with non-finite points dropped and huge ones clamped, and
 * paths are scaled back into closed contours.
 */
#include "KShapeClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeOpsTestSupport.h"

using shapetest::Build;
using shapetest::Chain;
using shapetest::ExpectChain;
using shapetest::B;
using shapetest::L;
using shapetest::M;
using shapetest::Pt;

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

}  // namespace

// Out-of-range inputs fall back to a default: 4 or -1 for the clip type gives intersection, 2 for
// the fill gives even-odd, 7 for the join gives miter and 2 for the end mode gives butt.
TEST(KShapeClipperTest, SettingsMapOntoTheLibrarysEnumerations) {
  using namespace ClipperLib;
  const std::pair<int, ClipType> clips[] = {{0, ctIntersection}, {1, ctUnion}, {2, ctDifference},
                                            {3, ctXor},          {4, ctIntersection}, {-1, ctIntersection}};
  for (const auto& [in, out] : clips) EXPECT_EQ(ToClipType(in), out) << in;
  EXPECT_EQ(ToPolyFillType(1), pftNonZero);
  EXPECT_EQ(ToPolyFillType(0), pftEvenOdd);
  EXPECT_EQ(ToPolyFillType(2), pftEvenOdd);
  EXPECT_EQ(ToJoinType(2), jtRound);
  EXPECT_EQ(ToJoinType(1), jtSquare);
  EXPECT_EQ(ToJoinType(0), jtMiter);
  EXPECT_EQ(ToJoinType(7), jtMiter);
  // End mode 1 depends on the second argument: 0.3 gives a square end and 0.5 a round one.
  EXPECT_EQ(ToEndType(1, 0.3f), etOpenSquare);
  EXPECT_EQ(ToEndType(1, 0.5f), etOpenRound);
  EXPECT_EQ(ToEndType(0, 1.0f), etOpenButt);
  EXPECT_EQ(ToEndType(2, 1.0f), etOpenButt);
}

TEST(KShapeClipperTest, ShapesBecomeFixedPointPaths) {
  KShape s;
  // Truncation toward zero; control points count as vertices; each contour is one path.
  Build(s, {{0.0000015f, -0.0000015f, M, false},
            {1, 0, B, false},
            {1, 1, B, false},
            {0, 1, B, true},
            {5, 5, M, false},
            {6, 5, L, false}});
  Paths paths;
  // At scale 1e6 the first point 0.0000015, -0.0000015 becomes 1.5, -1.5 and truncates toward zero
  // to 1, -1.
  PathsFromShape(paths, &s, 1e6f);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], (Path{IntPoint(1, -1), IntPoint(1000000, 0), IntPoint(1000000, 1000000), IntPoint(0, 1000000)}));
  EXPECT_EQ(paths[1], (Path{IntPoint(5000000, 5000000), IntPoint(6000000, 5000000)}));

  // The group holds two lists, one with two copies of the two-contour shape and one empty, so four
  // paths come out.
  KShapeGroup group;
  auto list = std::make_unique<KShapeList>();
  list->AddLast(s.CopyOf());
  list->AddLast(s.CopyOf());
  group.Add(list.release(), false);
  group.Add(new KShapeList(), false);
  Paths all;
  PathsFromShapeGroup(all, &group, 1e6f);
  EXPECT_EQ(all.size(), 4u);
  // A null group adds nothing and leaves the paths already collected in place.
  PathsFromShapeGroup(all, nullptr, 1e6f);
  EXPECT_EQ(all.size(), 4u);
}

// Points that are not numbers would be undefined in the conversion to integers, and coordinates
// beyond the library's range make it throw: the first are left out, the others clamped.
TEST(KShapeClipperTest, NonFiniteAndOversizedCoordinates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  KShape s;
  Build(s, {{0, 0, M, false}, {nan, 1, L, false}, {1, inf, L, false}, {1e30f, 0, L, false}, {-1e30f, -inf, L, false},
            {0, 1, L, true}});
  Paths paths;
  PathsFromShape(paths, &s, 1e6f);
  ASSERT_EQ(paths.size(), 1u);
  const ClipperLib::cInt limit = ClipperLib::cInt(kClipperCoordinateLimit);
  // Infinite coordinates drop their point just as NaN does. The point at 1e30 times the scale is
  // clamped to the limit, while the point with -1e30 and -inf is dropped.
  EXPECT_EQ(paths[0], (Path{IntPoint(0, 0), IntPoint(limit, 0), IntPoint(0, 1000000)}));
}

TEST(KShapeClipperTest, PathsBecomeClosedContours) {
  const Paths paths = {{IntPoint(0, 0), IntPoint(2000000, 0), IntPoint(0, -500000)}, {}, {IntPoint(7, 0)}};
  // Coordinates are divided by the scale, so 2000000 becomes 2 and 7 becomes 7e-6. Each non-empty
  // path starts with a move and closes on its last point, even a single-point path.
  std::unique_ptr<KShape> s(ShapeFromPaths(paths, 1e6f));
  EXPECT_FALSE(s->fillOverride);
  // The empty path closes the previous contour again.
  EXPECT_EQ(Chain(*s), (std::vector<Pt>{{0, 0, M, false}, {2, 0, L, false}, {0, -0.5f, L, true}, {7e-6f, 0, M, true}}));
}
