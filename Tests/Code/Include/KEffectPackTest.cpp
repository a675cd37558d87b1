/*
 * Tests the pack effect, where KEffectPackData places items (a position, a size and a colour) on
 * the pixels that a chosen channel marks as free, and KEffectPack builds those items in Init and
 * draws them. Positions are normalised as pixel / (size - 1), so they run from 0 to 1 across the
 * image. The tests check seeded placement, that items don't overlap and sit on free pixels, inputs
 * that place nothing, the spherical aspect, and that a threaded render matches drawing every item
 * in order.
 */
#include "KEffectPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KImage.h"
#include "KImageTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KImageTests;

namespace {

// Alpha of a few islands: two discs and a bar, the rest taken.
std::unique_ptr<KImage> Islands(int w, int h, Depth depth) {
  // Red and green record the pixel's position. Alpha is 1 on a disc of radius 0.2w at (0.3w,
  // 0.4h), on a disc of radius about 0.14w at (0.7w, 0.6h), and on the rows h-7 to h-4, and 0
  // everywhere else.
  auto image = MakeImage(w, h, depth);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = x - w * 0.3f, dy = y - h * 0.4f, ex = x - w * 0.7f, ey = y - h * 0.6f;
      const bool on = dx * dx + dy * dy < w * w * 0.04f || ex * ex + ey * ey < w * w * 0.02f || (y > h - 8 && y < h - 3);
      image->SetPixel(x, y, Fx(x / float(w), y / float(h), 0.5f, on ? 1.0f : 0.0f));
    }
  return image;
}

// A float image in one colour, for tests where only the marking channel and the size matter.
std::unique_ptr<KImage> Flat(int w, int h, const Dovado::FltPixel& p) {
  auto image = MakeImage(w, h, Depth::Float32);
  SetAll(*image, p);
  return image;
}

}  // namespace

// Channel 1 is 1 on every pixel while alpha is 0, so channel 1 decides where items go. With seed 0
// and room for only one element, that item must land on the first pixel the seed-0
// KImageMapIterator yields.
TEST(KEffectPackData, OneItemAtTheSeedsFirstPixel) {
  auto image = Flat(40, 30, Fx(0, 1, 0, 0));
  KEffectPack effect;
  effect.pack.channel = 1;
  effect.pack.seed = 0;
  effect.pack.maximumElements = 1;
  effect.Init(image.get());
  KImageMapIterator order;
  order.SetSize(40, 30, 0);
  KVector2i first;
  ASSERT_TRUE(order.Next(first));
  ASSERT_EQ(effect.pack.items.size(), 1u);
  const KEffectPackShape& item = effect.pack.items[0];
  // For example, pixel column 39 of a 40-wide image maps to position 1.
  EXPECT_FLOAT_EQ(item.position.x, first.x / 39.0f);
  EXPECT_FLOAT_EQ(item.position.y, first.y / 29.0f);
  EXPECT_GT(item.size.x, 0.0f);
  // The size is at most trunc(0.1 × 40) = 4 pixels, normalised by the width minus 1, which is 39.
  EXPECT_LE(item.size.x, 4.0f / 39.0f + 1e-6f);  // trunc(0.1 x 40) pixels at most
  ExpectNear(item.colour, KColor(1, 1, 1, 1));
  effect.Done(nullptr);
}

TEST(KEffectPackData, ItemsAreDisjointAndLieOnFreePixels) {
  auto image = Islands(64, 48, Depth::Float32);
  KEffectPackData pack;
  pack.maximumElements = 10000;
  pack.colourMode = KEffectPackData::kImage;
  pack.Init(image.get());
  pack.Grow(1.0f);
  ASSERT_GT(pack.items.size(), 10u);
  for (const KEffectPackShape& item : pack.items) {
    // Each centre is mapped back to its nearest pixel, and that pixel must be free, meaning its
    // alpha is above 0.5.
    const int x = int(std::lround(item.position.x * 63)), y = int(std::lround(item.position.y * 47));
    Dovado::FltPixel p;
    image->GetPixel(x, y, p);
    EXPECT_GT(p.A, 0.5f);
    // "Image" colours come from the pixel under the centre.
    EXPECT_FLOAT_EQ(item.colour.r, p.R);
    EXPECT_FLOAT_EQ(item.colour.a, p.A);
  }
  for (size_t i = 0; i < pack.items.size(); ++i)
    for (size_t j = i + 1; j < pack.items.size(); ++j) {
      const KEffectPackShape &a = pack.items[i], &b = pack.items[j];
      // Sizes act as radii here. The distance between two centres in pixels, with 1.5 pixels of
      // slack for rounding, must reach the sum of the two sizes.
      const float dx = (a.position.x - b.position.x) * 63, dy = (a.position.y - b.position.y) * 47;
      const float reach = (a.size.x + b.size.x) * 63;
      EXPECT_GE(std::sqrt(dx * dx + dy * dy) + 1.5f, reach) << i << " " << j;
    }
}

TEST(KEffectPackData, CasesThatPlaceNothingOrFallBack) {
  struct Case {
    const char* name;
    float alpha;
    float sizeMinimum;
    int width;
    size_t expectAtLeast;
    size_t expectAtMost;
  };
  // Alpha 0.5 leaves no free pixel, and a minimum size of 0.9 fits nowhere. On a one-pixel-wide
  // image, where width - 1 is 0, up to 1000 items are allowed, but each must have a finite
  // position and size.
  const Case cases[] = {
      {"no free pixel", 0.5f, 0.0f, 20, 0, 0},
      {"minimum too large", 1.0f, 0.9f, 20, 0, 0},
      {"one pixel wide", 1.0f, 0.0f, 1, 0, 1000},
  };
  for (const Case& c : cases) {
    auto image = Flat(c.width, 16, Fx(1, 1, 1, c.alpha));
    KEffectPackData pack;
    pack.sizeMinimum = c.sizeMinimum;
    pack.shapeType = KEffectPackData::kShapeImage;  // no shape image: circles
    pack.Init(image.get());
    pack.Grow(1.0f);
    EXPECT_GE(pack.items.size(), c.expectAtLeast) << c.name;
    EXPECT_LE(pack.items.size(), c.expectAtMost) << c.name;
    EXPECT_EQ(pack.ShapeTypeUsed(), KEffectPackData::kCircle) << c.name;
    for (const KEffectPackShape& item : pack.items) {
      EXPECT_TRUE(std::isfinite(item.position.x) && std::isfinite(item.position.y)) << c.name;
      EXPECT_TRUE(std::isfinite(item.size.x) && std::isfinite(item.size.y)) << c.name;
    }
  }
}

TEST(KEffectPackData, SphericalAspectFlattensTheTopAndBottomRows) {
  auto image = Flat(30, 30, Fx(1, 1, 1, 1));
  KEffectPackData pack;
  pack.aspectType = KEffectPackData::kSpherical;
  pack.maximumElements = 10000;
  pack.sizeMaximum = 0.05f;
  pack.Init(image.get());
  pack.Grow(1.0f);
  for (const KEffectPackShape& item : pack.items) {
    // Under kSpherical, any item centred on the first or last row must have zero height.
    if (item.position.y == 0.0f || item.position.y == 1.0f) EXPECT_NEAR(item.size.y, 0.0f, 1e-6f);
  }
}

// For each depth and each of the four overlap modes, the threaded render must equal a reference
// that draws the same items one by one.
TEST(KEffectPack, DrawsLikeEveryItemInOrderOnOneThread) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    for (const int overlap : {0, 1, 2, 3}) {
      auto image = Islands(96, 70, depth);
      KEffectPack effect;
      effect.pack.maximumElements = 10000;
      effect.pack.overlapMode = overlap;
      effect.pack.colourMode = KEffectPackData::kImage;
      effect.pack.sizeAdd = 0.01f;  // items overlap and cross bands
      effect.pack.superSampling = 2;
      const std::unique_ptr<KImage> out = KThreadsToolTests::RenderEveryWay(effect, *image);
      ASSERT_TRUE(out);

      KEffectPack reference;
      reference.pack.maximumElements = 10000;
      reference.pack.overlapMode = overlap;
      reference.pack.colourMode = KEffectPackData::kImage;
      reference.pack.sizeAdd = 0.01f;
      reference.Init(image.get());
      ASSERT_GT(reference.pack.items.size(), 10u);
      auto serial = MakeImage(96, 70, depth);
      for (const KEffectPackShape& item : reference.pack.items)
        serial->DrawDot(item.position, item.size, 0.0f, true, 2, 0, 1, overlap, item.colour, nullptr);
      reference.Done(nullptr);
      EXPECT_TRUE(SamePixels(*out, *serial)) << DepthName(depth) << " overlap " << overlap;
    }
  }
}
