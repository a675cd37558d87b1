/*
 * Checks the point paths built by path effects: KEffectConnect joins points with straight lines or
 * Catmull-Rom curves, KEffectSpiral winds between two angles, and KEffectWorm chains segments.
 * Each test sets public fields, asks for the path, flattens the shape's linked points with
 * PointsOf, and checks counts, positions, and that extreme typed values stay within the kMax
 * bounds.
 */
#include "EffectsShape/KEffectConnect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"

namespace {

// Walks the shape's point list from first along next, keeping its order.
std::vector<KVector2> PointsOf(const KShape& shape) {
  std::vector<KVector2> v;
  for (const KShapePoint* p = shape.first; p; p = p->next) v.emplace_back(p->x, p->y);
  return v;
}

// Takes the first shape of the group's first list; static_cast treats that node as a KShape.
const KShape& FirstShape(const KShapeGroup& group) {
  return *static_cast<const KShape*>(group.Get(0)->first);
}

}  // namespace

// An open curve of n points at subdivision s yields 1 + s(n - 1) + 1 points: 1 + 12 + 1 = 14 for
// four points at 4. Closing it adds a span back to the start, giving 1 + 4 x 4 = 17. Two points,
// or type 0, keep the points as given, and a million is held to kMaxSubdivision.
TEST(KEffectConnect, PathPointCounts) {
  const struct {
    const char* name;
    int type;
    int points;
    bool close;
    int subdivision;
    size_t expect;
  } cases[] = {
      {"open Catmull-Rom of four at 4", 1, 4, false, 4, 14},
      {"closed Catmull-Rom of four at 4", 1, 4, true, 4, 17},
      {"two points stay straight", 1, 2, false, 4, 2},
      {"linear", 0, 5, false, 4, 5},
      {"typed subdivision is held", 1, 3, false, 1000000, 1 + 2 * KEffectConnect::kMaxSubdivision + 1},
  };
  for (const auto& c : cases) {
    KEffectConnect effect;
    effect.type = c.type;
    effect.pointCount = c.points;
    effect.close = c.close;
    effect.subdivision = c.subdivision;
    const std::unique_ptr<KShapeGroup> group(effect.FShape());
    ASSERT_TRUE(group) << c.name;
    const std::vector<KVector2> path = PointsOf(FirstShape(*group));
    EXPECT_EQ(path.size(), c.expect) << c.name;
    // The curve passes through every point it joins.
    if (c.type == 1 && c.points > 2 && !c.close && c.subdivision == 4)
      for (int k = 0; k < c.points; ++k) {
        // Each span adds four points, so control point k sits at index 1 + 4k; the last one is
        // compared with the path's final point.
        const KVector2& p = path[size_t(k == c.points - 1 ? path.size() - 1 : 1 + 4 * k)];
        EXPECT_NEAR(p.x, effect.points[k].x, 1e-5f) << c.name << " point " << k;
        EXPECT_NEAR(p.y, effect.points[k].y, 1e-5f) << c.name << " point " << k;
      }
  }
}

// angleEnd 4 pi is 720 degrees. The first point lies 0.1 right of the centre, and the last lies
// 0.3 right of it at y 0.5.
TEST(KEffectSpiral, DefaultsEndAt720DegreesAndRadius03) {
  KEffectSpiral effect;
  effect.angleEnd = float(4.0 * 3.14159265358979323846);
  effect.center = KVector2(0.5f, 0.5f);
  effect.Init(nullptr);
  const std::unique_ptr<KShape> path(effect.Path());
  const std::vector<KVector2> points = PointsOf(*path);
  EXPECT_GE(points.size(), 37u);
  EXPECT_NEAR(points.front().x, 0.6f, 1e-5f);
  EXPECT_NEAR(points.back().x, 0.8f, 1e-4f);
  EXPECT_NEAR(points.back().y, 0.5f, 1e-4f);
}

// Equal, reversed, huge and NaN angle ranges must still give at most kMaxSteps + 2 points, all of
// them finite.
TEST(KEffectSpiral, DegenerateAndHugeRanges) {
  const struct {
    const char* name;
    float start;
    float end;
    int endType;
  } cases[] = {
      {"equal angles, type 2", 1.0f, 1.0f, 2},
      {"reversed", 6.0f, 0.0f, 1},
      {"huge range", 0.0f, 1e30f, 1},
      {"not a number", 0.0f, std::nanf(""), 2},
  };
  for (const auto& c : cases) {
    KEffectSpiral effect;
    effect.angleStart = c.start;
    effect.angleEnd = c.end;
    effect.endType = c.endType;
    effect.Init(nullptr);
    const std::unique_ptr<KShape> path(effect.Path());
    const std::vector<KVector2> points = PointsOf(*path);
    EXPECT_LE(points.size(), size_t(KEffectSpiral::kMaxSteps) + 2) << c.name;
    for (const KVector2& p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
  }
}

#include "EffectsShape/KEffectWorm.h"

// Counts follow 1 + repeat x (subdivisions + 1): 16 gives 18, 1 gives 3, and two repeats give 35.
// Huge typed counts are only checked against a bound.
TEST(KEffectWorm, PathPointCounts) {
  const struct {
    const char* name;
    int subdivisions;
    int repeat;
    size_t expect;
  } cases[] = {
      {"defaults", 16, 1, 18},
      {"one chord per arc", 1, 1, 3},
      {"repeated", 16, 2, 35},
      {"typed huge counts are bounded", 1 << 30, 1 << 20, 0},
  };
  for (const auto& c : cases) {
    KEffectWorm worm;
    worm.subdivisions = c.subdivisions;
    worm.repeat = c.repeat;
    const std::unique_ptr<KShape> path(worm.Path());
    const std::vector<KVector2> points = PointsOf(*path);
    if (c.expect > 0) {
      EXPECT_EQ(points.size(), c.expect) << c.name;
    } else {
      EXPECT_LE(points.size(), size_t(KEffectWorm::kMaxPathPoints) + 32 * 4096) << c.name;
    }
    // The first segment runs 0.1 to the right of the start.
    EXPECT_NEAR(points[1].x, 0.6f, 1e-6f) << c.name;
    EXPECT_NEAR(points[1].y, 0.5f, 1e-6f) << c.name;
  }
  // Zero lengths with a huge repeat collapse to one point.
  KEffectWorm still;
  still.lengths[0] = still.lengths[1] = 0.0f;
  still.repeat = 1 << 30;
  const std::unique_ptr<KShape> point(still.Path());
  EXPECT_EQ(point->count, 1);
}

// types[1] = 1 starts segment 2 from positions[1], and the join to it has to carry Bezier data.
TEST(KEffectWorm, AbsoluteSegmentJoinsWithACurve) {
  KEffectWorm worm;
  worm.types[1] = 1;
  worm.positions[1] = KVector2(0.2f, 0.8f);
  const std::unique_ptr<KShape> path(worm.Path());
  const std::vector<KVector2> points = PointsOf(*path);
  ASSERT_GT(path->bezierCount, 0);
  // The arc of segment 2 starts from the absolute position.
  bool reached = false;
  // Scans the whole path for the absolute position, within 1e-6.
  for (const KVector2& p : points) reached = reached || (std::fabs(p.x - 0.2f) < 1e-6f && std::fabs(p.y - 0.8f) < 1e-6f);
  EXPECT_TRUE(reached);
}
