// Shape work past its bounds or its memory: a Shape Smooth whose output would pass the point bound
// is refused before any of it is made (the bytes the step asks for stay far below what the
// output's points would take), and scan tables that cannot be allocated are reported, not drawn
// as nothing.
// A program of its own, because it replaces the global operator new (WatchedAllocator) to count
// the bytes requested and to fail large requests.
#include <gtest/gtest.h>

#include <Dovado/Image.h>

#include <memory>

#include "EffectsShape/KEffectShapeSmooth.h"
#include "KImage.h"
#include "KImageChannel.h"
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

TEST(ShapeScanTables, TablesThatCannotBeAllocatedAreReported) {
  using namespace Dovado;
  const std::unique_ptr<KImage> image(
      ImageFromHost(NewImageTagList(TagList{TagItem(IMG_Width, 64), TagItem(IMG_Height, 64)}), true));
  KImageChannel channel(image.get(), 8, nullptr, true);
  ASSERT_NE(channel.buffer, nullptr);
  // 100,000 vertices need tables of more than a megabyte each.
  const std::unique_ptr<KShapeGroup> polygon = Polygon(100000);
  const KShape* shape = polygon->Get(0)->GetFirst();
  channel.buffer[0] = 255;
  WatchedAllocator::FailAbove = size_t(1) << 20;
  const ShapeTableStatus status = channel.ShapeFill(shape, 0, nullptr);
  WatchedAllocator::FailAbove = 0;
  EXPECT_EQ(status, STS_NoMemory);
  EXPECT_EQ(channel.buffer[0], 0);
}
