/*
 * Checks the preset contour builders of KShapeArray by reading back point counts, closed flags and
 * coordinates. It covers CreateShape for each preset type, CreateRectangle with and without
 * rounded corners, and CreateSegment for rings, pies and wedges. Each check builds a fresh array,
 * so no state passes between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeOpsTestSupport.h"

using shapetest::ExpectChain;
using shapetest::L;
using shapetest::M;

TEST(KShapeArrayPresetsTest, PresetContours) {
  // Runs a builder on a fresh array and wraps the ShapeOf result in a unique_ptr, so ExpectChain
  // can compare move and line points and the close flag.
  auto made = [](auto build) {
    KShapeArray a;
    build(a);
    return std::unique_ptr<KShape>(a.ShapeOf());
  };
  // A 2 by 1 size puts the corners at plus and minus half the width and height, from (-1,-0.5) to
  // (1,0.5), with the close flag on the last point.
  ExpectChain(made([](KShapeArray& a) { a.CreateShape(SPR_Rectangle, KVector2(2, 1), 4, 0.0f); }).get(),
              {{-1, -0.5f, M, false}, {1, -0.5f, L, false}, {1, 0.5f, L, false}, {-1, 0.5f, L, true}});
  // Unknown types are rectangles too.
  ExpectChain(made([](KShapeArray& a) { a.CreateShape(ShapePresetType(9), KVector2(2, 1), 4, 0.0f); }).get(),
              {{-1, -0.5f, M, false}, {1, -0.5f, L, false}, {1, 0.5f, L, false}, {-1, 0.5f, L, true}});

  KShapeArray star;
  star.CreateShape(SPR_Star, KVector2(2, 1), 5, 0.0f);
  ASSERT_EQ(star.GetCount(), 10);
  EXPECT_TRUE(star.IsClosed());
  EXPECT_NEAR(star.points[0].x, 1.0f, 1e-6f);
  EXPECT_NEAR(star.points[0].y, 0.0f, 1e-6f);
  // Even indices lie at radius 1, half the x size of 2, and odd indices at radius 0.5, starting on
  // the positive x axis.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(star.points[i].Length(), i % 2 ? 0.5f : 1.0f, 1e-6f) << i;

  KShapeArray polygon;
  polygon.CreateShape(SPR_Polygon, KVector2(4, 2), 4, 0.0f);
  ASSERT_EQ(polygon.GetCount(), 4);
  // With size 4 by 2 and 4 sides, the second vertex lands at (0,1), a quarter turn from the first.
  EXPECT_NEAR(polygon.points[1].x, 0.0f, 1e-6f);
  EXPECT_NEAR(polygon.points[1].y, 1.0f, 1e-6f);
  KShapeArray segment2;
  segment2.CreateShape(SPR_Polygon2, KVector2(4, 2), 2, 0.0f);
  EXPECT_EQ(segment2.GetCount(), 2);
  EXPECT_FALSE(segment2.IsClosed());

  KShapeArray cross;
  cross.CreateShape(SPR_Cross, KVector2(4, 2), 0, 0.0f);
  ASSERT_EQ(cross.GetCount(), 12);
  EXPECT_EQ(cross.points[0], KVector2(1, 2));
  EXPECT_EQ(cross.points[3], KVector2(-2, 1));

  // A rounded rectangle: steps + 1 vertices per corner on arcs of the radius.
  KShapeArray rounded;
  // From x 0 to 4 and y 0 to 2 with radius 0.5 and 2 steps, each of the 4 corners gets 3 vertices,
  // 12 in all; the first corner runs from (0,0.5) to (0.5,0).
  rounded.CreateRectangle(0, 4, 0, 2, 0.5f, 2);
  ASSERT_EQ(rounded.GetCount(), 12);
  EXPECT_NEAR(rounded.points[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(rounded.points[0].y, 0.5f, 1e-6f);
  EXPECT_NEAR(rounded.points[2].x, 0.5f, 1e-6f);
  EXPECT_NEAR(rounded.points[2].y, 0.0f, 1e-6f);
  for (int c = 0; c < 4; ++c) {
    const KVector2 centre[4] = {{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 1.5f}, {0.5f, 1.5f}};
    // Corner c owns points 3c to 3c+2, and each lies 0.5 from that corner's arc centre, which is
    // inset by the radius on both axes.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(rounded.points[3 * c + j].Distance(centre[c]), 0.5f, 1e-6f);
  }
  // Without arc steps the corners stay square instead of dividing by zero.
  KShapeArray square;
  square.CreateRectangle(0, 4, 0, 2, 0.5f, 0);
  EXPECT_EQ(square.points, (std::vector<KVector2>{{0, 0}, {4, 0}, {4, 2}, {0, 2}}));

  KShapeArray ring;
  // Angles run from 0 to 1 radian, with outer radius 2, inner radius 1 and 2 steps. That gives
  // three outer points and then three inner ones, so index 2 ends the outer arc at angle 1 and
  // index 3 starts the inner arc at the same angle.
  ring.CreateSegment(0.0f, 1.0f, 2.0f, 1.0f, 2);
  ASSERT_EQ(ring.GetCount(), 6);
  EXPECT_NEAR(ring.points[2].Distance(KVector2(2 * std::cos(1.0f), 2 * std::sin(1.0f))), 0.0f, 1e-6f);
  EXPECT_NEAR(ring.points[3].Distance(KVector2(std::cos(1.0f), std::sin(1.0f))), 0.0f, 1e-6f);
  KShapeArray pie;
  // An inner radius of 0 collapses the inner arc to the centre, so one step gives 2 outer points
  // plus (0,0).
  pie.CreateSegment(0.0f, 1.0f, 2.0f, 0.0f, 1);
  EXPECT_EQ(pie.GetCount(), 3);
  EXPECT_EQ(pie.points[2], KVector2(0, 0));
  KShapeArray wedge;
  // Zero steps leave just 2 points, and all that is required of them is finite coordinates.
  wedge.CreateSegment(0.0f, 1.0f, 2.0f, 1.0f, 0);
  EXPECT_EQ(wedge.GetCount(), 2);
  for (const KVector2& v : wedge.points) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}
