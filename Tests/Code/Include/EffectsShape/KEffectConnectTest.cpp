#include "EffectsShape/KEffectConnect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeGroup.h"
#include "KShapeList.h"

namespace {

std::vector<KVector2> PointsOf(const KShape& shape) {
  std::vector<KVector2> v;
  for (const KShapePoint* p = shape.first; p; p = p->next) v.emplace_back(p->x, p->y);
  return v;
}

const KShape& FirstShape(const KShapeGroup& group) {
  return *static_cast<const KShape*>(group.Get(0)->first);
}

}  // namespace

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
        const KVector2& p = path[size_t(k == c.points - 1 ? path.size() - 1 : 1 + 4 * k)];
        EXPECT_NEAR(p.x, effect.points[k].x, 1e-5f) << c.name << " point " << k;
        EXPECT_NEAR(p.y, effect.points[k].y, 1e-5f) << c.name << " point " << k;
      }
  }
}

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
