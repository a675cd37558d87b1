#pragma once
// Helpers of the shape-operation tests: chains compared within a tolerance.
#include <gtest/gtest.h>

#include <vector>

#include "KShapeTestSupport.h"

namespace shapetest {

constexpr ShapePointType M = SPT_Move;
constexpr ShapePointType L = SPT_Line;
constexpr ShapePointType B = SPT_Bezier;

// Positions within tol, types and close flags exactly.
inline void ExpectChain(const KShape* s, const std::vector<Pt>& want, float tol = 1e-5f) {
  ASSERT_NE(s, nullptr);
  const std::vector<Pt> got = Chain(*s);
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    EXPECT_EQ(got[i].type, want[i].type) << "point " << i;
    EXPECT_EQ(got[i].close, want[i].close) << "point " << i;
  }
}

}  // namespace shapetest
