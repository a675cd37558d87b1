#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeOpsTestSupport.h"
#include "KStyle.h"

using shapetest::Chain;
using shapetest::ExpectChain;
using shapetest::L;
using shapetest::M;
using shapetest::Pt;

namespace {

KShapeEffectOffsetData Offset(float offset, int join, int precision = 8) {
  KShapeEffectOffsetData d;
  d.offset = offset;
  d.joinType = join;
  d.joinPrecision = precision;
  return d;
}

}  // namespace

TEST(KShapeArrayOutlineTest, PolylineOffsetJoins) {
  KShapeArray corner;
  for (const KVector2& v : {KVector2(0, 0), KVector2(1, 0), KVector2(1, 1)}) corner.Add(v);
  std::unique_ptr<KShape> bevel(corner.OffsetOf(Offset(0.1f, 1)));
  ExpectChain(bevel.get(), {{0, -0.1f, M, false}, {1, -0.1f, L, false}, {1.1f, 0, L, false}, {1.1f, 1, L, false}});
  // A round join of a quarter turn at precision 7 adds three arc points between the two.
  std::unique_ptr<KShape> round(corner.OffsetOf(Offset(0.1f, 2, 7)));
  const std::vector<Pt> r = Chain(*round);
  ASSERT_EQ(r.size(), 7u);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(KVector2(r[i].x, r[i].y).Distance(KVector2(1, 0)), 0.1f, 1e-6f) << i;
  // On the inner side of the corner the two offset segments meet in one point.
  std::unique_ptr<KShape> inner(corner.OffsetOf(Offset(-0.1f, 2)));
  ExpectChain(inner.get(), {{0, 0.1f, M, false}, {0.9f, 0.1f, L, false}, {0.9f, 1, L, false}});

  // OffsetSimple moves the vertices themselves, one for one.
  KShapeArray square;
  for (const KVector2& v : {KVector2(0, 0), KVector2(1, 0), KVector2(1, 1), KVector2(0, 1)}) square.Add(v);
  square.SetClosed(true);
  square.OffsetSimple(0.1f);
  const std::vector<KVector2> want = {{-0.1f, -0.1f}, {1.1f, -0.1f}, {1.1f, 1.1f}, {-0.1f, 1.1f}};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(square.points[i].Distance(want[i]), 0.0f, 1e-6f) << i;
}

TEST(KShapeArrayOutlineTest, SingleVertices) {
  KShapeArray one;
  one.Add(KVector2(2, 3));
  KPenStyle pen;
  EXPECT_EQ(one.OutlineOf(pen), nullptr);
  std::unique_ptr<KShape> same(one.OffsetOf(Offset(0.1f, 2)));
  ExpectChain(same.get(), {{2, 3, M, false}});
}
