// Fractional regions growing around points, their pixel regions, and whole-pixel regions.
#include "KImageRegion.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

void ExpectRegion(const KImageRegion& r, double left, double top, double right, double bottom) {
  EXPECT_DOUBLE_EQ(r.left, left);
  EXPECT_DOUBLE_EQ(r.top, top);
  EXPECT_DOUBLE_EQ(r.right, right);
  EXPECT_DOUBLE_EQ(r.bottom, bottom);
}

void ExpectPixels(const KImagePixelRegion& r, int x, int y, int w, int h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

}  // namespace

TEST(KImageRegionTest, GrowsAroundPointsFromEmpty) {
  KImageRegion r(1, 2, 3, 4);
  ExpectRegion(r, 1, 2, 3, 4);
  r.Empty();
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_TRUE(KImageRegion().IsEmpty());

  r.Add(0.3, 0.4);
  EXPECT_FALSE(r.IsEmpty());
  ExpectRegion(r, 0.3, 0.4, 0.3, 0.4);
  r.Add(-0.2, 0.9);
  ExpectRegion(r, -0.2, 0.4, 0.3, 0.9);

  // A first point far below zero still replaces the empty region whole.
  KImageRegion negative;
  negative.Add(-5000.0, -7000.0);
  ExpectRegion(negative, -5000.0, -7000.0, -5000.0, -7000.0);
}

TEST(KImageRegionTest, AddOfRegionsExpandAndScale) {
  KImageRegion r(0.1, 0.2, 0.3, 0.4);
  r.Add(KImageRegion());
  ExpectRegion(r, 0.1, 0.2, 0.3, 0.4);
  r.Add(KImageRegion(0.0, 0.3, 0.5, 0.35));
  ExpectRegion(r, 0.0, 0.2, 0.5, 0.4);

  KImageRegion fromEmpty;
  fromEmpty.Add(KImageRegion(0.1, 0.2, 0.3, 0.4));
  ExpectRegion(fromEmpty, 0.1, 0.2, 0.3, 0.4);

  r.Expand(1.0, 2.0);
  ExpectRegion(r, -1.0, -1.8, 1.5, 2.4);
  r.Scale(2.0f, 0.5f);
  ExpectRegion(r, -2.0, -0.9, 3.0, 1.2);
}

TEST(KImageRegionTest, FrameAndLineTests) {
  const KImageRegion r(0.2, 0.2, 0.8, 0.6);
  EXPECT_TRUE(r.IsInFrame(0.5, 0.5));
  EXPECT_FALSE(r.IsInFrame(0.1, 0.5));
  EXPECT_FALSE(KImageRegion(-0.5, 0.2, -0.1, 0.6).IsInFrame(0.5, 0.5));

  struct Case {
    KVector2 a, b;
    bool cuts;
  };
  const Case cases[] = {
      {{0.0f, 0.3f}, {0.1f, 0.5f}, false},  // both left
      {{0.9f, 0.3f}, {0.95f, 0.1f}, false}, // both right
      {{0.3f, 0.1f}, {0.7f, 0.0f}, false},  // both above the top
      {{0.3f, 0.7f}, {0.7f, 0.9f}, false},  // both below the bottom
      {{0.5f, 0.4f}, {2.0f, 2.0f}, true},   // one end inside
      {{0.0f, 0.0f}, {1.0f, 1.0f}, true},   // across
      {{0.0f, 0.3f}, {0.3f, 0.0f}, true},   // misses the corner, but the quick test cannot tell
  };
  for (const Case& c : cases) EXPECT_EQ(r.LineCuts(c.a, c.b), c.cuts) << c.a.x << ", " << c.a.y;
}

TEST(KImageRegionTest, ToPixelRegionCoversWholePixelsWithinTheImage) {
  ExpectPixels(KImageRegion(0.125, 0.25, 0.375, 0.5).ToPixelRegion(64, 32, 0.5), 8, 8, 17, 9);
  // A single point covers one pixel.
  ExpectPixels(KImageRegion(0.5, 0.5, 0.5, 0.5).ToPixelRegion(10, 10, 1.0), 5, 5, 1, 1);
  // Past the image: clipped to the last column and row.
  ExpectPixels(KImageRegion(0.9, 0.9, 3.0, 3.0).ToPixelRegion(10, 10, 1.0), 9, 9, 1, 1);
  ExpectPixels(KImageRegion(-1.0, -1.0, 0.25, 0.25).ToPixelRegion(8, 8, 1.0), 0, 0, 8, 8);
  // Values no conversion could hold, and NaN, stay inside the image.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectPixels(KImageRegion(-1e300, -1e300, 1e300, 1e300).ToPixelRegion(8, 6, 1.0), 0, 0, 8, 6);
  const KImagePixelRegion odd = KImageRegion(nan, nan, nan, nan).ToPixelRegion(8, 6, 1.0);
  EXPECT_EQ(odd.x, 0);
  EXPECT_EQ(odd.width, 0);
  EXPECT_TRUE(odd.IsEmpty());
  EXPECT_TRUE(KImageRegion(0.1, 0.1, 0.2, 0.2).ToPixelRegion(0, 0, 1.0).IsEmpty());
}

TEST(KImagePixelRegionTest, EmptinessAndScale) {
  EXPECT_TRUE(KImagePixelRegion(0, 0, 0, 5).IsEmpty());
  EXPECT_TRUE(KImagePixelRegion(0, 0, 5, -1).IsEmpty());
  EXPECT_FALSE(KImagePixelRegion(0, 0, 1, 1).IsEmpty());
  KImagePixelRegion r;
  r.Set(1, 2, 3, 4);
  ExpectPixels(r.Scale(3), 3, 6, 9, 12);
  ExpectPixels(r, 1, 2, 3, 4);
}
