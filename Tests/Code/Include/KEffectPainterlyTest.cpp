/*
 * Tests the painterly effect, which sets each pixel from a square brush around it, picking a
 * colour class by mode: minimum, maximum or peak. The brush extent in pixels grows with the image
 * width, so "Radius" works in units of a 720-wide image. The tests cover the extent, radius 0
 * returning the input, each mode's choice at a sharp edge, and large all-white brushes with eight
 * workers. The last test checks the streak decay of Flur and Microwaves at 720 wide.
 */
#include "KEffectPainterly.h"

#include <gtest/gtest.h>

#include <memory>

#include "KImage.h"
#include "KOffsets.h"
#include "KImageTestSupport.h"
#include "KThreadsToolTestSupport.h"

using namespace KImageTests;

TEST(KEffectPainterly, BrushExtentFollowsTheWidth) {
  auto image = MakeImage(720, 2, Depth::Int16);
  KEffectPainterly effect;
  effect.Init(image.get());
  // At 720 wide the default radius gives 5 pixels each way, so the whole brush holds 11 × 11 = 121
  // cells.
  EXPECT_EQ(effect.extentX, 5);
  EXPECT_EQ(effect.extentY, 5);
  ASSERT_TRUE(effect.whole);
  EXPECT_EQ(effect.whole->count, 11 * 11);
  effect.Done(nullptr);
}

// With radius 0 the brush is one pixel, so every depth and every way of running must return the
// input unchanged.
TEST(KEffectPainterly, RadiusZeroKeepsEveryColour) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    auto image = MakeImage(23, 9, depth);
    FillPattern(*image);
    KEffectPainterly effect;
    effect.radius = 0.0f;
    const std::unique_ptr<KImage> out = KThreadsToolTests::RenderEveryWay(effect, *image);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 23; ++x) {
        const Dovado::Pixel a = ReadInt(*out, x, y), b = ReadInt(*image, x, y);
        EXPECT_EQ(a.R, b.R);
        EXPECT_EQ(a.G, b.G);
        EXPECT_EQ(a.B, b.B);
        EXPECT_EQ(a.A, b.A);
      }
  }
}

TEST(KEffectPainterly, ModesPickTheirClass) {
  // Left half dark (0.2), right half bright (0.8); a 3-pixel brush at column 10 sees both.
  auto image = MakeImage(20, 5, Depth::Int16);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 20; ++x) {
      const uint32_t v = x < 10 ? 13107 : 52428;
      image->SetPixel(x, y, Px(v, v, v, 65535));
    }
  const struct {
    int mode;
    int column;
    uint32_t expect;
  } cases[] = {
      {KEffectPainterly::kMinimum, 10, 13107}, {KEffectPainterly::kMaximum, 9, 52428},
      {KEffectPainterly::kPeak, 9, 13107},      {KEffectPainterly::kPeak, 10, 52428},
      {KEffectPainterly::kMinimum, 15, 52428},
  };
  for (const auto& c : cases) {
    KEffectPainterly effect;
    effect.steps = 2;
    effect.mode = c.mode;
    effect.radius = 720.0f / 20.0f;  // one pixel
    const std::unique_ptr<KImage> out = KThreadsToolTests::RenderEveryWay(effect, *image);
    // A 3-pixel brush at column 10 covers columns 9 to 11. Minimum takes the dark column 9, and
    // Maximum at column 9 reaches the bright column 10. Peak takes the class with the most cells:
    // dark at column 9 (two dark columns against one) and bright at column 10. At column 15 the
    // brush sees only bright pixels.
    EXPECT_EQ(ReadInt(*out, c.column, 2).R, c.expect) << c.mode << " at " << c.column;
  }
}

TEST(KEffectPainterly, LargeBrightClassesDoNotOverflow) {
  // "Radius" 20 at 3840 wide: a 215 x 215 brush of flat white.
  auto image = MakeImage(3840, 2, Depth::Int16);
  SetAll(*image, Px(65535, 65535, 65535, 65535));
  KEffectPainterly effect;
  effect.radius = 20.0f;
  // 215 × 215 = 46225 values of 65535 add up to about 3.03e9, past the signed 32-bit range. Every
  // output pixel must still read 65535.
  const std::unique_ptr<KImage> out = KThreadsToolTests::Render(effect, *image,
                                                                KThreadsToolTests::Settings(*image, true),
                                                                KRunnerTests::Mode::EightWorkers);
  for (const int x : {0, 1000, 3839}) EXPECT_EQ(ReadInt(*out, x, 1).R, 65535u) << x;
}

#include "KEffectFlur.h"
#include "KEffectMicrowaves.h"

TEST(KRadialStreaks, DecaysAt720Wide) {
  auto image = MakeImage(720, 2, Depth::Int16);
  KEffectFlur flur;
  flur.length = 0.5f;
  flur.Init(image.get());
  KEffectMicrowaves rays;
  rays.length = 0.5f;
  rays.Init(image.get());
  // At length 0.5 and 720 wide, both effects must give exactly the same decay.
  EXPECT_EQ(flur.decay, 0.9990234375f);
  EXPECT_EQ(rays.decay, 0.9990234375f);
  rays.Done(nullptr);
  // Flur keeps its decay negative below 720 pixels wide at length 0.
  auto narrow = MakeImage(360, 2, Depth::Int16);
  // At length 0 on a 360-wide image, Flur's decay must be -1.
  flur.length = 0.0f;
  flur.Init(narrow.get());
  EXPECT_EQ(flur.decay, -1.0f);
}
