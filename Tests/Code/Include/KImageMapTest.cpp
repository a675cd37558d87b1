// The seeded pixel order, the occupancy map with its shape and stamp scans, and the distance field
// grown from points or region by region.
#include "KImageMap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "KImageTestSupport.h"

using namespace KImageTests;

namespace {

std::vector<std::pair<int, int>> OrderOf(KImageMapIterator& it) {
  std::vector<std::pair<int, int>> v;
  KVector2i p;
  while (it.Next(p)) v.emplace_back(p.x, p.y);
  return v;
}

int CountSet(const KImageMap& map) {
  int n = 0;
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) n += map.GetBit(x, y);
  return n;
}

// An image whose alpha is 1 where opaque(x, y) and 0 elsewhere.
std::unique_ptr<KImage> AlphaImage(int w, int h, bool (*opaque)(int, int)) {
  auto image = MakeImage(w, h, Depth::Int16);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, opaque(x, y) ? Px(65535, 65535, 65535, 65535) : Px(0, 0, 0, 0));
  return image;
}

}  // namespace

TEST(KImageMapIteratorTest, VisitsEveryPixelOnceInAnOrderTheSeedFixes) {
  KImageMapIterator a, b;
  a.SetSize(7, 5, 12);
  b.SetSize(7, 5, 12);
  const auto first = OrderOf(a);
  EXPECT_EQ(first.size(), 35u);
  const std::set<std::pair<int, int>> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), 35u);
  EXPECT_EQ(OrderOf(b), first);
  // The same size and seed again rewinds to the same order; another seed changes it.
  a.SetSize(7, 5, 12);
  EXPECT_EQ(OrderOf(a), first);
  a.SetSize(7, 5, 13);
  EXPECT_NE(OrderOf(a), first);

  KImageMapIterator one;
  one.SetSize(1, 1, 0);
  KVector2i p(9, 9);
  EXPECT_TRUE(one.Next(p));
  EXPECT_EQ(p.x, 0);
  EXPECT_FALSE(one.Next(p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // Sizes with no pixels, or too many to count, give nothing.
  for (const auto& size : {std::pair<int, int>{0, 4}, {-3, 4}, {70000, 70000}}) {
    KImageMapIterator none;
    none.SetSize(size.first, size.second, 1);
    EXPECT_FALSE(none.Next(p));
  }
}

// Equal random values are ordered by pixel index, so the order cannot depend on the sort.
TEST(KImageMapIteratorTest, TiesAreBrokenByIndex) {
  KImageMapIterator it;
  it.SetSize(64, 64, 3);
  for (size_t i = 1; i < it.order.size(); ++i) {
    const PixelRef& a = it.order[i - 1];
    const PixelRef& b = it.order[i];
    ASSERT_TRUE(a.random > b.random || (a.random == b.random && a.index < b.index)) << i;
  }
}

TEST(KImageMapTest, BlocksHoldFourByFourPixels) {
  KImageMap map(5, 5);
  EXPECT_EQ(map.blocksAcross, 2);
  EXPECT_EQ(map.blocksDown, 2);
  map.SetBit(4, 4);
  EXPECT_EQ(map.blocks[3], 1);
  map.SetBit(3, 1);
  EXPECT_EQ(map.blocks[0], 1 << 7);
  EXPECT_TRUE(map.GetBit(3, 1));
  EXPECT_FALSE(map.GetBit(2, 1));
  map.Clear();
  EXPECT_EQ(CountSet(map), 0);
  EXPECT_EQ(map.SafeX(-4), 0);
  EXPECT_EQ(map.SafeY(12), 4);
  // Growing keeps the bits of the blocks already there; an impossible size empties the map.
  map.SetBit(1, 1);
  map.SetSize(9, 5);
  EXPECT_TRUE(map.GetBit(1, 1));
  map.SetSize(100000, 100000);
  EXPECT_EQ(map.GetWidth(), 0);
  EXPECT_EQ(map.ScanSquare(KVector2i(0, 0), KRangeInt(0, 3), 1.0f, true), -1);
}

TEST(KImageMapTest, ShapeScansFindTheLargestFreeSize) {
  const KVector2i centre(10, 10);
  KImageMap map(21, 21);
  // An empty range finds nothing and marks nothing.
  EXPECT_EQ(map.ScanCircle(centre, KRangeInt(3, 1), 1.0f, true), -1);
  EXPECT_EQ(CountSet(map), 0);
  // An empty map takes the largest size; the square of size 3 is 7 x 7.
  EXPECT_EQ(map.ScanSquare(centre, KRangeInt(0, 3), 1.0f, true), 3);
  EXPECT_EQ(CountSet(map), 49);
  // A square clipped at the border marks only what lies inside.
  map.Clear();
  EXPECT_EQ(map.ScanSquare(KVector2i(0, 0), KRangeInt(2, 2), 1.0f, true), 2);
  EXPECT_EQ(CountSet(map), 9);
  // A pixel whose own bit is set gives -1 for sizes from 0 or 1.
  map.Clear();
  map.SetBit(10, 10);
  EXPECT_EQ(map.ScanCircle(centre, KRangeInt(0, 5), 1.0f, false), -1);
  EXPECT_EQ(map.ScanDiamond(centre, KRangeInt(1, 5), 1.0f, false), -1);
  // An obstacle 4 pixels to the right stops circles at size 3.
  map.Clear();
  map.SetBit(14, 10);
  EXPECT_EQ(map.ScanCircle(centre, KRangeInt(0, 8), 1.0f, false), 3);
  EXPECT_EQ(map.ScanDiamond(centre, KRangeInt(0, 8), 1.0f, false), 3);
  // Huge sizes and a zero aspect answer at once.
  map.Clear();
  EXPECT_EQ(map.ScanCircle(centre, KRangeInt(0, 2000000000), 0.0f, true), 2000000000);
  EXPECT_EQ(CountSet(map), 21 * 21);
}

TEST(KImageMapTest, StampScans) {
  KImageMap stamp(3, 3);
  stamp.SetBit(1, 1);
  KImageMap map(16, 16);
  const KVector2i p(8, 8);
  EXPECT_EQ(map.ScanImage(p, KRangeInt(0, 4), 1.0f, &stamp, false), 4);
  map.SetBit(8, 8);
  EXPECT_EQ(map.ScanImage(p, KRangeInt(0, 4), 1.0f, &stamp, false), -1);
  // Size 0 marks the centre pixel alone, for map and image stamps.
  map.Clear();
  map.SetImage(p, 0, 1.0f, &stamp);
  EXPECT_EQ(CountSet(map), 1);
  auto opaque = AlphaImage(3, 3, [](int, int) { return true; });
  map.Clear();
  map.SetImage(p, 0, 1.0f, opaque.get(), 0);
  EXPECT_EQ(CountSet(map), 1);
  EXPECT_TRUE(map.GetBit(8, 8));
  // An image stamp of size 2 covers the 5 x 5 square; an obstacle inside it blocks size 2.
  map.Clear();
  EXPECT_EQ(map.ScanImage(p, KRangeInt(0, 2), 1.0f, opaque.get(), 0, true), 2);
  EXPECT_EQ(CountSet(map), 25);
  map.Clear();
  map.SetBit(10, 9);
  EXPECT_EQ(map.ScanImage(p, KRangeInt(0, 6), 1.0f, opaque.get(), 0, false), 1);
  // A ring stamp only blocks where its pixels fall: the centre hole lets the obstacle through.
  auto ring = AlphaImage(3, 3, [](int x, int y) { return !(x == 1 && y == 1); });
  map.Clear();
  map.SetBit(8, 8);
  EXPECT_EQ(map.ScanImage(p, KRangeInt(1, 1), 1.0f, ring.get(), 0, false), 1);
  // Huge sizes settle and answer at once.
  map.Clear();
  EXPECT_EQ(map.ScanImage(p, KRangeInt(1, 2000000000), 1.0f, ring.get(), 0, false), 2000000000);
}

TEST(KImageMapTest, SetImageMarksPixelsInRange) {
  auto half = AlphaImage(6, 4, [](int x, int) { return x < 3; });
  KImageMap map(0, 0);
  EXPECT_EQ(map.SetImage(half.get(), 3, KRange(0.5f, 1.0f)), 12);
  EXPECT_EQ(map.GetWidth(), 6);
  EXPECT_TRUE(map.GetBit(0, 0));
  EXPECT_FALSE(map.GetBit(3, 0));
}

TEST(KImageMapFltTest, RegionsGetTheirOwnIndices) {
  // Two blobs apart, and one lone pixel.
  auto image = AlphaImage(10, 6, [](int x, int y) {
    return (x < 3 && y < 3) || (x >= 6 && x < 9 && y >= 2 && y < 5) || (x == 0 && y == 5);
  });
  KImageMapFltData data;
  data.mode = 1;
  data.channel = 3;
  data.range = KRange(0.5f, 1.0f);
  const KImageMapFlt field(image.get(), data);
  EXPECT_EQ(field.GetIndexCount(), 3);
  EXPECT_EQ(field.GetIndex(1, 1), 0);
  EXPECT_EQ(field.GetIndex(0, 0), 0);
  EXPECT_EQ(field.GetIndex(7, 3), 1);
  EXPECT_EQ(field.GetIndex(0, 5), -1) << "a lone pixel keeps -1 but counts";
  EXPECT_EQ(field.GetFlt(0, 0), 0.0f);
  EXPECT_EQ(field.GetFlt(2, 0), 2.0f);
  EXPECT_FLOAT_EQ(field.GetFlt(1, 1), 1.4142135f);
  EXPECT_EQ(field.GetFlt(4, 0), -1.0f) << "not allowed, not reached";
}

TEST(KImageMapFltTest, PointsGrowDistancesTogether) {
  auto image = AlphaImage(200, 3, [](int, int) { return true; });
  KImageMapFltData data;
  data.range = KRange(0.5f, 1.0f);
  data.pointCount = 3;
  data.points[0] = KVector2(10.5f, 1.0f);
  data.startValues[0] = 0.5f;
  data.points[1] = KVector2(-1.0f, 1.0f);  // outside: ignored
  data.points[2] = KVector2(150.0f, 1.0f);
  const KImageMapFlt field(image.get(), data);
  EXPECT_EQ(field.GetIndexCount(), 0);
  EXPECT_EQ(field.GetIndex(0, 0), -1);
  EXPECT_EQ(field.GetFlt(10, 1), 100.0f);
  EXPECT_EQ(field.GetFlt(150, 1), 0.0f);
  EXPECT_EQ(field.GetFlt(140, 1), 10.0f);
  EXPECT_EQ(field.GetFlt(199, 1), 49.0f);
}

// More points than pixels, all on the same few pixels, and points with start values that no
// distance can be told from: the queue holds them all and the field is defined.
TEST(KImageMapFltTest, CrowdedAndNegativePointsStayInBounds) {
  auto image = AlphaImage(2, 2, [](int, int) { return true; });
  KImageMapFltData data;
  data.range = KRange(0.5f, 1.0f);
  data.pointCount = 1000;  // more than there is room for: 128 are read
  for (int i = 0; i < KImageMapFltData::kMaxPoints; ++i) {
    data.points[i] = KVector2(float(i % 2), 0.0f);
    data.startValues[i] = i == 5 ? -1e30f : 0.0f;
  }
  const KImageMapFlt field(image.get(), data);
  EXPECT_EQ(field.GetFlt(0, 0), 0.0f);
  EXPECT_EQ(field.GetFlt(1, 0), 0.0f);
  EXPECT_EQ(field.GetFlt(0, 1), 1.0f);
  EXPECT_FLOAT_EQ(field.GetFlt(1, 1), 1.0f);
}
