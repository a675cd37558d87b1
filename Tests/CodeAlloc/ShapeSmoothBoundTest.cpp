// A Shape Smooth whose output would pass the point bound is refused before any of it is made:
// the bytes the step asks for stay far below what the output's points would take.
// A program of its own, because it replaces the global operator new (WatchedAllocator) to count
// the bytes requested.
#include <gtest/gtest.h>

#include <memory>

#include "EffectsShape/KEffectShapeSmooth.h"
#include "KShapeGroup.h"
#include "KValueBounds.h"
#include "WatchedAllocator.h"

namespace {

// One closed contour of n vertices around the origin, as the only shape of the only list.
std::unique_ptr<KShapeGroup> Polygon(int n) {
  auto* shape = new KShape();
  for (int i = 0; i < n; ++i) shape->To(KVector2(float(i % 1000), float(i / 1000)), i == 0, i == n - 1);
  return std::make_unique<KShapeGroup>(shape, false);
}

}  // namespace

TEST(ShapeSmoothBound, OutputPastThePointBoundIsRefusedBeforeItIsMade) {
  // n closed vertices smooth into 3n + 1 points: 1,398,102 make 4,194,307, three past the bound,
  // as the twelfth smooth of a chain after the default primitive passes it.
  const int n = 1398102;
  ASSERT_GT(3 * int64_t(n) + 1, kMaxShapePoints);
  const std::unique_ptr<KShapeGroup> input = Polygon(n);
  KEffectShapeSmooth smooth;
  smooth.shape = input.get();
  WatchedAllocator::Requested = 0;
  smooth.ProcessData();
  const size_t requested = WatchedAllocator::Requested;
  smooth.shape = nullptr;
  EXPECT_EQ(smooth.stepFailure, "sSmooth: \"Output\" asks for more than 4194304 points");
  EXPECT_EQ(smooth.output, nullptr);
  // The output's points alone would ask for more than 4,194,304 x sizeof(KShapePoint) bytes.
  EXPECT_LT(requested, size_t(1) << 16);
}
