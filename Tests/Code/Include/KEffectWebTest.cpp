// Web lines on the class: a horizontal line colours its row and leaves the next, the end pixel
// stays, a line within one pixel draws nothing, the steep walk splits coverage between two
// columns, and lines reaching far past the image are clipped before the fixed-point walk.
#include <gtest/gtest.h>

#include <limits>

#include "KEffectWeb.h"
#include "KImageTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;
using KImageTests::ReadInt;

namespace {

struct Drawn {
  std::unique_ptr<KImage> source, out;
};

Drawn Draw(KEffectWeb& web, int w, int h) {
  Drawn d{MakeImage(w, h, Depth::Int16), MakeImage(w, h, Depth::Int16)};
  KImageTests::SetAll(*d.source, Px(0, 0, 0, 65535));
  web.color = KColor(1, 1, 1, 1);
  web.Init(d.source.get());
  web.F(0, 0, d.source.get(), d.out.get());
  return d;
}

}  // namespace

TEST(KEffectWebTest, HorizontalLineWithoutItsEndPixel) {
  KEffectWeb web;
  web.lineCount = 1;
  web.start = KVector2(0.1f, 0.5f);
  web.end = KVector2(0.6f, 0.5f);
  const Drawn d = Draw(web, 20, 20);
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(ReadInt(*d.out, x, 10).R, x >= 2 && x < 12 ? 65535u : 0u) << x;
    EXPECT_EQ(ReadInt(*d.out, x, 11).R, 0u) << x;
  }
  // Both ends in one pixel: nothing.
  web.end = KVector2(0.12f, 0.52f);
  const Drawn none = Draw(web, 20, 20);
  EXPECT_TRUE(KImageTests::SamePixels(*none.out, *none.source));
}

TEST(KEffectWebTest, SteepLinesShareCoverageBetweenTwoColumns) {
  KEffectWeb web;
  web.lineCount = 1;
  web.start = KVector2(0.1f, 0.0f);   // pixel (2, 0)
  web.end = KVector2(0.25f, 0.8f);    // pixel (5, 16)
  const Drawn d = Draw(web, 20, 20);
  // Row 8: X = 2 + 8 x 3 / 16 = 3.5: half of the colour in columns 3 and 4.
  EXPECT_NEAR(double(ReadInt(*d.out, 3, 8).R), 65535.0 * 128 / 255, 300.0);
  EXPECT_NEAR(double(ReadInt(*d.out, 4, 8).R), 65535.0 * 127 / 255, 300.0);
  EXPECT_EQ(ReadInt(*d.out, 5, 16).R, 0u);
}

TEST(KEffectWebTest, FarAndNonFiniteEndsAndHugeCountsStayBounded) {
  KEffectWeb web;
  web.lineCount = 1;
  web.start = KVector2(-1e12f, 0.5f);
  web.end = KVector2(1e12f, 0.5f);
  const Drawn d = Draw(web, 20, 20);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(ReadInt(*d.out, x, 10).R, 65535u) << x;
  web.start = KVector2(std::numeric_limits<float>::infinity(), 0.2f);
  Draw(web, 20, 10);
  web.start = KVector2(0.2f, 0.2f);
  web.end = KVector2(0.8f, 0.9f);
  web.lineCount = std::numeric_limits<int>::max();
  web.scale = 1.0f;
  web.offsetX = 1e30f;
  Draw(web, 20, 10);
}
