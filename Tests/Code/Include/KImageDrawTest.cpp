// Drawing into images: compositing single points, outlined and anti-aliased rectangles (a
// rectangle inside one pixel column or row is composited once), stepped lines and vectors, the
// vector field, and dots of every shape and blend mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KImage.h"
#include "KImageTestSupport.h"
#include "KTracking.h"

using namespace KImageTests;

namespace {

// Alpha of every pixel, row by row, in 0 to 1 terms.
float AlphaAt(const KImage& image, int x, int y) { return float(ReadInt(image, x, y).A) / 65535.0f; }

// The pixels whose alpha is not 0.
int Drawn(const KImage& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) n += ReadInt(image, x, y).A != 0 ? 1 : 0;
  return n;
}

}  // namespace

TEST(KImageDraw, PointsCompositeOverThePixelInsideOnly) {
  auto image = MakeImage(4, 2, Depth::Int16);
  SetAll(*image, Px(1000, 2000, 3000, 40000));
  image->DrawPointSafe(-1, 0, 65535, 0, 0, 65535);
  image->DrawPointSafe(4, 0, 65535, 0, 0, 65535);
  image->DrawPointSafe(0, 2, 65535, 0, 0, 65535);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(ReadInt(*image, x, 0).R, 1000u);
  image->DrawPoint(1, 0, Px(65535, 0, 0, 65535));
  const Dovado::Pixel opaque = ReadInt(*image, 1, 0);
  EXPECT_EQ(opaque.R, 65535u);
  EXPECT_EQ(opaque.G, 0u);
  EXPECT_EQ(opaque.A, 65535u);
  // Alpha 0 keeps the whole pixel and adds the colour, capped.
  image->DrawPointSafe(2, 0, 65000, 100, 0, 0);
  const Dovado::Pixel added = ReadInt(*image, 2, 0);
  EXPECT_EQ(added.R, 65535u);
  EXPECT_EQ(added.G, 2100u);
  EXPECT_EQ(added.A, 40000u);
  // Half alpha keeps half the pixel: 1000 x 32767 / 65535 rounds to 500.
  image->DrawPointSafe(3, 0, 0, 0, 0, 32768);
  EXPECT_EQ(ReadInt(*image, 3, 0).R, 500u);
  EXPECT_EQ(ReadInt(*image, 3, 0).A, 32768u + 20000u);
  // A KColor is clamped to 0 .. 1 and truncated.
  image->DrawPoint(0, 1, KColor(2.0f, -1.0f, 0.5f, 1.0f));
  const Dovado::Pixel fromColour = ReadInt(*image, 0, 1);
  EXPECT_EQ(fromColour.R, 65535u);
  EXPECT_EQ(fromColour.G, 0u);
  EXPECT_EQ(fromColour.B, 32767u);
}

TEST(KImageDraw, RectangleOutlineCompositesSharedPixelsTwice) {
  auto image = MakeImage(8, 8, Depth::Int16);
  image->DrawRectangle(2, 2, 1, 3, 1000, 0, 0, 0);
  for (int y = 2; y <= 4; ++y) EXPECT_EQ(ReadInt(*image, 2, y).R, 2000u) << y;
  EXPECT_EQ(ReadInt(*image, 2, 5).R, 0u);
  image->Clear();
  image->DrawRectangle(1, 1, 4, 3, 1000, 0, 0, 0);
  int drawn = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) drawn += ReadInt(*image, x, y).R == 1000u ? 1 : 0;
  EXPECT_EQ(drawn, 10);  // the ring of a 4 x 3 rectangle
  EXPECT_EQ(ReadInt(*image, 2, 2).R, 0u);
  // Far outside or huge: nothing drawn, nothing hangs.
  image->Clear();
  image->DrawRectangle(-100000, -100000, 2000000000, 2000000000, 1000, 0, 0, 1000);
  image->DrawRectangle(1 << 30, 1 << 30, 5, 5, 1000, 0, 0, 1000);
  EXPECT_EQ(Drawn(*image), 0);
}

TEST(KImageDraw, AntiAliasedRectangleCoversItsEdgesByTheirShare) {
  auto image = MakeImage(10, 10, Depth::Int16);
  image->DrawRectangleAA(0, 0, 1, 1, KColor(1, 1, 1, 1));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(ReadInt(*image, x, y).A, 65535u);
  image->Clear();
  image->DrawRectangleAA(0.25f, 0.25f, 0.75f, 0.75f, KColor(1, 1, 1, 1));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const auto share = [](int i) { return i >= 3 && i <= 6 ? 1.0f : (i == 2 || i == 7 ? 0.5f : 0.0f); };
      EXPECT_NEAR(AlphaAt(*image, x, y), share(x) * share(y), 1e-4f) << x << ", " << y;
    }
  }
}

// Both edges of a rectangle inside one pixel column, row or both: that pixel is composited once
// with the true coverage (right - left), never twice with two partial ones.
TEST(KImageDraw, SubPixelRectangleIsCompositedOnceWithItsTrueCoverage) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    int x, y;
    float coverage;
  };
  const Case cases[] = {
      {"bar in one column", 0.23f, 0.0f, 0.26f, 1.0f, 2, 5, 0.3f},
      {"bar in one row", 0.0f, 0.41f, 1.0f, 0.45f, 5, 4, 0.4f},
      {"particle in one pixel", 0.52f, 0.52f, 0.57f, 0.58f, 5, 5, 0.5f * 0.6f},
      {"bar from a pixel edge", 0.3f, 0.0f, 0.35f, 1.0f, 3, 5, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = MakeImage(10, 10, Depth::Int16);
    image->DrawRectangleAA(c.x0, c.y0, c.x1, c.y1, KColor(1, 1, 1, 1));
    EXPECT_NEAR(AlphaAt(*image, c.x, c.y), c.coverage, 1e-3f);
    double total = 0.0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) total += AlphaAt(*image, x, y);
    EXPECT_NEAR(total, double(c.x1 - c.x0) * (c.y1 - c.y0) * 100.0, 2e-3);
  }
  // Inverted, empty and NaN rectangles draw nothing.
  auto image = MakeImage(10, 10, Depth::Int16);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  image->DrawRectangleAA(0.6f, 0.2f, 0.4f, 0.8f, KColor(1, 1, 1, 1));
  image->DrawRectangleAA(0.5f, 0.5f, 0.5f, 0.8f, KColor(1, 1, 1, 1));
  image->DrawRectangleAA(nan, 0.0f, 1.0f, 1.0f, KColor(1, 1, 1, 1));
  EXPECT_EQ(Drawn(*image), 0);
}

TEST(KImageDraw, LinesByOffsetStepAlongTheirMajorAxis) {
  auto image = MakeImage(11, 11, Depth::Int16);
  const Dovado::Pixel white = Px(65535, 65535, 65535, 65535);
  image->DrawCenterLineByOffset(5, 5, 0.0f, 0.0f, white);
  EXPECT_EQ(Drawn(*image), 1);
  image->Clear();
  image->DrawCenterLineByOffset(5, 5, 3.0f, 0.0f, white);
  EXPECT_EQ(Drawn(*image), 5);
  for (int x = 3; x <= 7; ++x) EXPECT_EQ(ReadInt(*image, x, 5).A, 65535u) << x;
  // A straight line gives each pixel the whole colour once (and nothing once).
  image->Clear();
  image->DrawCenterLineByOffset(5, 5, 0.0f, 4.0f, Px(65535, 0, 0, 32768));
  EXPECT_EQ(ReadInt(*image, 5, 2).A, 32768u);
  EXPECT_EQ(Drawn(*image), 7);
  // Half way between two rows each gets half the colour.
  image->Clear();
  image->DrawCenterLineByOffset(5, 5, 4.0f, 2.0f, white);
  EXPECT_NEAR(AlphaAt(*image, 6, 5) + AlphaAt(*image, 6, 6), 1.0f, 1e-3f);
  EXPECT_NEAR(AlphaAt(*image, 6, 6), 0.5f, 1e-3f);
  EXPECT_NEAR(AlphaAt(*image, 4, 4), 0.5f, 1e-3f);
  // A vector draws only its half toward the offset, its origin twice as strong.
  image->Clear();
  image->DrawVectorByOffset(5, 5, -4.0f, 0.0f, Px(20000, 0, 0, 65535));
  const Dovado::Pixel origin = ReadInt(*image, 5, 5);
  EXPECT_EQ(origin.A, 65535u);  // doubled, capped
  EXPECT_EQ(origin.R, 40000u);
  EXPECT_EQ(ReadInt(*image, 6, 5).A, 0u);
  EXPECT_EQ(ReadInt(*image, 4, 5).R, 20000u);
  EXPECT_EQ(Drawn(*image), 4);
  // Endless or NaN offsets end at once and draw only what reaches the image.
  image->Clear();
  image->DrawCenterLineByOffset(5, 5, 2e9f, 0.0f, white);
  EXPECT_EQ(Drawn(*image), 11);
  image->Clear();
  image->DrawCenterLineByOffset(5, 5, std::numeric_limits<float>::quiet_NaN(), 3.0f, white);
  EXPECT_EQ(Drawn(*image), 1);
}

TEST(KImageDraw, CenterLineReachesBothSides) {
  auto image = MakeImage(21, 5, Depth::Int16);
  image->DrawCenterLine(10, 2, 0.0f, 4.0f, Px(65535, 65535, 65535, 65535), 1.0f);
  for (int x = 6; x <= 14; ++x) EXPECT_EQ(ReadInt(*image, x, 2).A, 65535u) << x;
  EXPECT_EQ(ReadInt(*image, 5, 2).A, 0u);
  EXPECT_EQ(ReadInt(*image, 15, 2).A, 0u);
  EXPECT_EQ(Drawn(*image), 9);
}

TEST(KImageDraw, VectorFieldDrawsTrackedPatternsOrAGrid) {
  auto image = MakeImage(20, 20, Depth::Int16, {Dovado::CHAN_VELX, Dovado::CHAN_VELY});
  Dovado::Pixel moving;
  moving.VelX = 3.0f;
  SetAll(*image, moving);
  KColor white(1, 1, 1, 1);
  KTracking tracking;
  EXPECT_EQ(tracking.AddPattern(4, 4, 7u), 1);
  image->DrawVectorField(white, &tracking, 0.0f, 1.0f);
  // The 5 x 5 frame (16 pixels) and the vector from its centre (6, 6) toward (9, 6), whose last
  // step (8, 6) lies on the frame.
  EXPECT_EQ(ReadInt(*image, 4, 4).A, 65535u);
  EXPECT_EQ(ReadInt(*image, 6, 6).A, 65535u);
  EXPECT_EQ(ReadInt(*image, 7, 6).A, 65535u);
  EXPECT_EQ(ReadInt(*image, 5, 6).A, 0u);
  EXPECT_EQ(Drawn(*image), 16 + 2);
  tracking.Reset();
  EXPECT_EQ(tracking.LocatorCount(), 0);
  // A grid of spacing 0.5 on 20 pixels: points at 0 and 10 on both axes, one through the centre.
  image->Clear();
  SetAll(*image, moving);
  image->DrawVectorField(white, nullptr, 0.5f, 0.0f);
  EXPECT_EQ(Drawn(*image), 4);
  EXPECT_EQ(ReadInt(*image, 10, 10).A, 65535u);
  EXPECT_EQ(ReadInt(*image, 0, 0).A, 65535u);
}

TEST(KImageDraw, DotShapesCoverTheirArea) {
  struct Case {
    int shape;
    bool cornerInside;  // (0.8, 0.8) in dot units
    bool edgeInside;    // (0.95, 0)
  };
  const Case cases[] = {{0, false, true}, {1, true, true}, {2, false, true}, {9, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    const KColor colour(0.5f, 0.25f, 0.0f, 1.0f);
    const KColor corner = KImageDrawDotColor(KVector2(0.8f, 0.8f), colour, 0, c.shape, nullptr);
    const KColor edge = KImageDrawDotColor(KVector2(0.95f, 0.0f), colour, 0, c.shape, nullptr);
    EXPECT_EQ(corner.a, c.cornerInside ? 1.0f : 0.0f);
    EXPECT_EQ(edge.r, c.edgeInside ? 0.5f : 0.0f);
  }
  // A brush: mode 2 hands on the brush pixel, any other mode the colour by its luminance.
  auto brush = MakeImage(3, 3, Depth::Float32);
  SetAll(*brush, Fx(1.0f, 0.0f, 0.0f, 0.5f));
  const KColor own = KImageDrawDotColor(KVector2(0, 0), KColor(1, 1, 1, 1), 2, 3, brush.get());
  EXPECT_EQ(own.r, 1.0f);
  EXPECT_EQ(own.a, 0.5f);
  const KColor tinted = KImageDrawDotColor(KVector2(0, 0), KColor(1, 1, 1, 1), 0, 3, brush.get());
  EXPECT_NEAR(tinted.a, 0.299f, 1e-6f);
  EXPECT_EQ(KImageDrawDotColor(KVector2(3.0f, 0), KColor(1, 1, 1, 1), 2, 3, brush.get()).a, 0.0f);
}

TEST(KImageDraw, DotBlendsIntoTheImage) {
  struct Case {
    int blend;
    float expected;  // the centre's red over 0.25 with a dot of 0.5
  };
  const Case cases[] = {{0, 0.5f}, {1, 0.75f}, {2, 0.25f}, {3, 0.625f}, {7, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    auto image = MakeImage(11, 11, Depth::Float32);
    SetAll(*image, Fx(0.25f, 0.25f, 0.25f, 0.25f));
    image->DrawDot(KVector2(0.5f, 0.5f), KVector2(0.2f, 0.2f), 0.0f, true, 1, 0, 0, c.blend,
                   KColor(0.5f, 0.5f, 0.5f, 0.5f), nullptr);
    EXPECT_NEAR(ReadFloat(*image, 5, 5).R, c.expected, 1e-6f);
    // Outside the circle of radius 2 pixels nothing changes.
    EXPECT_EQ(ReadFloat(*image, 8, 5).R, 0.25f);
    EXPECT_EQ(ReadFloat(*image, 7, 7).R, 0.25f);
  }
  // Sub-samples soften the edge; a zero size, a colour of nothing or a NaN position draw nothing.
  auto image = MakeImage(11, 11, Depth::Float32);
  image->DrawDot(KVector2(0.5f, 0.5f), KVector2(0.2f, 0.2f), 0.3f, false, 4, 0, 0, 0, KColor(1, 1, 1, 1), nullptr);
  const float edge = ReadFloat(*image, 7, 5).A;
  EXPECT_GT(edge, 0.0f);
  EXPECT_LT(edge, 1.0f);
  EXPECT_EQ(ReadFloat(*image, 5, 5).A, 1.0f);
  auto empty = MakeImage(11, 11, Depth::Float32);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  empty->DrawDot(KVector2(0.5f, 0.5f), KVector2(0.0f, 0.2f), 0.0f, true, 1, 0, 0, 0, KColor(1, 1, 1, 1), nullptr);
  empty->DrawDot(KVector2(0.5f, 0.5f), KVector2(0.2f, 0.2f), 0.0f, true, 1, 0, 0, 0, KColor(0, 0, 0, 0), nullptr);
  empty->DrawDot(KVector2(nan, 0.5f), KVector2(0.2f, 0.2f), 0.0f, true, 1, 0, 0, 0, KColor(1, 1, 1, 1), nullptr);
  empty->DrawDot(KVector2(0.5f, 0.5f), KVector2(1e30f, 1e30f), 0.0f, false, 0, 1, 0, 1, KColor(0, 0, 0, 0), nullptr);
  EXPECT_EQ(Drawn(*empty), 0);
}
