// Weave, colour combine, taper and drop shadow: their classes directly, and rendered through the
// host as test-only tools, 16-bit and float, on one worker and many.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DormantTestTools.h"
#include "ImageToolScenes.h"
#include "KEffectContrastize.h"
#include "KEffectDropShadow.h"
#include "KEffectTaper.h"
#include "ToolSceneSupport.h"

using namespace ToolScenes;
using ImageToolScenes::ConnectImage;
using DovadoTesting::Held;

namespace {

constexpr int kW = 40;
constexpr int kH = 24;

// Distinct, opaque colours by position.
Dovado::FltPixel Gradient(int x, int y) { return Fx(float(x) / kW, float(y) / kH, 0.25f, 1.0f); }

Scene MakeScene(const char* effectClass, bool floatImage, int w = kW, int h = kH) {
  EXPECT_TRUE(DormantTestTools::Enter());
  return Scene(DormantTestTools::Id(effectClass).c_str(), w, h, Gradient, floatImage);
}

}  // namespace

TEST(DormantWeave, CellsAlternateWithTheSecondImageInCellZero) {
  const Painter red = [](int, int) { return Fx(1, 0, 0, 1); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene = MakeScene("KEffectWeave", floatImage);
    // Without a second image the source stands on every cell.
    const Held alone = RenderEveryWay(scene);
    for (int x = 0; x < kW; x += 3) ExpectPixel(alone, x, 5, Gradient(x, 5), 1e-4f);

    ConnectImage(scene, "Secondimage", ImageOf(kW, kH, red, floatImage));
    scene.Set({{"Horizontal", 1}, {"Vertical", 1}});
    const Held one = RenderEveryWay(scene);
    for (int x = 0; x < kW; x += 3) ExpectPixel(one, x, 7, Fx(1, 0, 0, 1), 1e-4f);

    scene.Set({{"Horizontal", 2}, {"Vertical", 2}});
    const Held quarters = RenderEveryWay(scene);
    ExpectPixel(quarters, 3, 3, Fx(1, 0, 0, 1), 1e-4f);
    ExpectPixel(quarters, 25, 15, Fx(1, 0, 0, 1), 1e-4f);
    ExpectPixel(quarters, 25, 3, Gradient(25, 3), 1e-4f);
    ExpectPixel(quarters, 3, 15, Gradient(3, 15), 1e-4f);
  }
}

TEST(DormantWeave, OutsideASmallerSecondImageIsTransparentBlack) {
  Scene scene = MakeScene("KEffectWeave", false);
  ConnectImage(scene, "Secondimage", ImageOf(10, 6, [](int, int) { return Fx(1, 0, 0, 1); }, false));
  scene.Set({{"Horizontal", 1}, {"Vertical", 1}});
  const Held out = RenderEveryWay(scene);
  ExpectPixel(out, 2, 2, Fx(1, 0, 0, 1), 1e-4f);
  ExpectPixel(out, 30, 20, Fx(0, 0, 0, 0), 0.0f);
  // A typed count far beyond the slider neither crashes nor hangs.
  scene.Set({{"Horizontal", 2e9}, {"Vertical", -7}});
  EXPECT_TRUE(RenderEveryWay(scene).AsImage());
}

TEST(DormantContrastize, IntegerChannelsSaturateAndStayInSixtyFourBits) {
  struct Case {
    int mode;
    KColor32 in, colour, expected;
  };
  const KColor32 white(65535, 65535, 65535, 65535);
  const Case cases[] = {
      {KEffectContrastize::kReplace, KColor32(1, 2, 3, 4), KColor32(9, 8, 7, 6), KColor32(9, 8, 7, 6)},
      {KEffectContrastize::kAdd, KColor32(60000, 10, 0, 65535), KColor32(10000, 10, 0, 1), KColor32(65535, 20, 0, 65535)},
      {KEffectContrastize::kSubtract, KColor32(5, 100, 0, 65535), KColor32(10, 50, 0, 0), KColor32(0, 50, 0, 65535)},
      {KEffectContrastize::kMultiply, KColor32(65535, 12345, 1, 0), white, KColor32(65535, 12345, 1, 0)},
      {KEffectContrastize::kMultiply, KColor32(65535, 65535, 40000, 0), KColor32(32768, 0, 32768, 1),
       KColor32(32768, 0, 20000, 0)},
      {KEffectContrastize::kDivide, KColor32(65535, 12345, 1, 0), white, KColor32(65535, 12345, 1, 0)},
      // A zero channel leaves the channel as it is; a small divisor saturates.
      {KEffectContrastize::kDivide, KColor32(65535, 300, 100, 7), KColor32(0, 65535, 1, 32768),
       KColor32(65535, 300, 65535, 13)},
  };
  for (const Case& c : cases) {
    KEffectContrastize e;
    e.mode = c.mode;
    e.color32 = c.colour;
    const KColor32 out = e.F(c.in);
    EXPECT_EQ(out.r, c.expected.r) << c.mode;
    EXPECT_EQ(out.g, c.expected.g) << c.mode;
    EXPECT_EQ(out.b, c.expected.b) << c.mode;
    EXPECT_EQ(out.a, c.expected.a) << c.mode;
  }
  // Float: unclamped; a zero divisor counts as 1.
  KEffectContrastize e;
  e.color = KColor(0.5f, 0.5f, 0.0f, 0.0f);
  e.mode = KEffectContrastize::kAdd;
  EXPECT_FLOAT_EQ(e.F(KColor(0.8f, 0, 0, 1)).r, 1.3f);
  e.mode = KEffectContrastize::kSubtract;
  EXPECT_FLOAT_EQ(e.F(KColor(0.2f, 0, 0, 1)).r, -0.3f);
  e.mode = KEffectContrastize::kDivide;
  EXPECT_FLOAT_EQ(e.F(KColor(0.2f, 0.3f, 0.4f, 1)).b, 0.4f);
}

TEST(DormantContrastize, RendersTheSameEveryWay) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene = MakeScene("KEffectContrastize", floatImage);
    scene.Set({{"ColorRed", 0.5}, {"ColorGreen", 0.25}, {"ColorBlue", 1}, {"ColorAlpha", 1}, {"Type", 3}});
    const Held out = RenderEveryWay(scene);
    ExpectColour(out, 20, 12, 0.25f, 0.125f, 0.25f, 1e-3f);
  }
}

TEST(DormantTaper, StretchesTheRightHalfByFiveAlongX) {
  KEffectTaper t;
  t.center = KVector2(0.5f, 0.5f);
  t.Init(nullptr);
  KVector2 s;
  t.F(s, KVector2(0.3f, 0.7f));
  EXPECT_EQ(s.x, 0.3f);
  EXPECT_EQ(s.y, 0.7f);
  t.F(s, KVector2(1.0f, 0.7f));
  EXPECT_NEAR(s.x, 0.6f, 1e-6f);
  EXPECT_NEAR(s.y, 0.7f, 1e-6f);
  // An axis of 90 degrees (delivered as -pi/2) stretches along y in front of the centre.
  t.axisAngle = -float(M_PI) / 2.0f;
  t.Init(nullptr);
  t.F(s, KVector2(0.5f, 0.0f));
  EXPECT_EQ(s.y, 0.0f);
  t.F(s, KVector2(0.7f, 1.0f));
  EXPECT_NEAR(s.x, 0.7f, 1e-6f);
  EXPECT_NEAR(s.y, 0.6f, 1e-6f);
  // Sizes of 0, below 0 or not a number count as 1e-7: finite positions.
  for (const float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    t.sizeAlong = size;
    t.scaleAll = true;
    t.Init(nullptr);
    t.F(s, KVector2(0.5f, 0.5f));
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << size;
  }

  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene = MakeScene("KEffectTaper", floatImage);
    const Held out = RenderEveryWay(scene);
    for (int x = 0; x < kW / 2; x += 3) ExpectPixel(out, x, 9, Gradient(x, 9), 1e-4f);
    EXPECT_LT(At(out, kW - 1, 9).R, 0.7f);
  }
}

TEST(DormantDropShadow, IdentityAtSizeOneShearZeroAndASlantOtherwise) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene = MakeScene("KEffectDropShadow", floatImage);
    const Held out = RenderEveryWay(scene);
    for (int y = 0; y < kH; y += 5)
      for (int x = 0; x < kW; x += 3) ExpectPixel(out, x, y, Gradient(x, y), 1e-4f);
    scene.Set({{"Size", 0}});
    EXPECT_TRUE(RenderEveryWay(scene).AsImage());
  }
  KEffectDropShadow d;
  d.floorLeft = KVector2(0.25f, 0.5f);
  d.floorRight = KVector2(0.75f, 0.5f);
  d.size = 2.0f;
  d.shear = 0.5f;
  d.Init(nullptr);
  KVector2 s;
  // (u, v) from the left floor point samples (u, (v - shear u) / size).
  d.F(s, KVector2(0.45f, 0.9f));
  EXPECT_NEAR(s.x, 0.45f, 1e-6f);
  EXPECT_NEAR(s.y, 0.5f + (0.4f - 0.5f * 0.2f) / 2.0f, 1e-6f);
  d.size = 0.0f;
  d.Init(nullptr);
  d.F(s, KVector2(0.45f, 0.9f));
  EXPECT_TRUE(std::isfinite(s.y));
}

// Rows of constant red r: column 0 holds w r / 32 (of 65535), the rest 0 at width 1024; a zero
// row is black; alpha always from the source; columns from 1024 on are black.
TEST(DormantFFT, RowSpectraOfConstantRows) {
  const auto red = [](int, int y) { return Fx(y == 0 ? 0.0f : 0.01f * float(y), 0.7f, 0.2f, y == 1 ? 0.5f : 1.0f); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    EXPECT_TRUE(DormantTestTools::Enter());
    Scene scene(DormantTestTools::Id("KEffectFFT").c_str(), 1030, 3, red, floatImage);
    const Held out = RenderEveryWay(scene);
    ASSERT_TRUE(out.AsImage());
    ExpectPixel(out, 0, 0, Fx(0, 0, 0, 1), 0.0f);
    ExpectPixel(out, 500, 0, Fx(0, 0, 0, 1), 0.0f);
    // Row 2: r = 0.02, 1024 samples: 1024 x 0.02 / 32 = 0.64.
    ExpectColour(out, 0, 2, 0.64f, 0.64f, 0.64f, 2e-4f);
    for (const int x : {1, 2, 100, 512, 1023}) ExpectColour(out, x, 2, 0.0f, 0.0f, 0.0f, 2e-5f);
    ExpectPixel(out, 1027, 2, Fx(0, 0, 0, 1), 0.0f);
    EXPECT_NEAR(At(out, 1027, 1).A, 0.5f, 1e-4f);
  }
}

// Bright spots bloom the same at any worker count; the custom brush hides "Radius" and "Aspect"
// and is used at its own size (a one-pixel brush leaves the image as it is).
TEST(DormantDefocus, BloomsEveryWayAndTheCustomBrushHidesTheRadius) {
  const Painter spots = [](int x, int y) {
    const bool bright = (x % 13 == 4 && y % 7 == 3);
    return bright ? Fx(1, 1, 0.9f, 1) : Fx(0.1f, 0.2f, 0.3f, 1);
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    EXPECT_TRUE(DormantTestTools::Enter());
    Scene scene(DormantTestTools::Id("KEffectDefocus").c_str(), kW, kH, spots, floatImage);
    scene.Set({{"Radius", 60}});
    const Held out = RenderEveryWay(scene);
    EXPECT_GT(At(out, 5, 3).R, 0.15f);  // next to a bright spot
    ExpectColour(out, 24, 0, 0.1f, 0.2f, 0.3f, 2e-5f);  // no bright neighbour
    EXPECT_TRUE(scene.Visible("Radius"));
    scene.Set({{"Type", 2}});
    EXPECT_FALSE(scene.Visible("Radius"));
    EXPECT_FALSE(scene.Visible("Aspect"));
    ConnectImage(scene, "Brush", ImageOf(1, 1, [](int, int) { return Fx(1, 1, 1, 1); }, floatImage));
    const Held own = RenderEveryWay(scene);
    ExpectColour(own, 5, 3, 0.1f, 0.2f, 0.3f, 2e-5f);
  }
}

// The default five lines, each 0.99 the previous and moved by (0.1, 0.1), the same every way.
TEST(DormantWeb, DefaultLinesRenderTheSameEveryWay) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    EXPECT_TRUE(DormantTestTools::Enter());
    Scene scene(DormantTestTools::Id("KEffectWeb").c_str(), 100, 100, [](int, int) { return Fx(0, 0, 0, 1); },
                floatImage);
    const Held out = RenderEveryWay(scene);
    ExpectColour(out, 25, 50, 1, 1, 1, 1e-4f);  // first line, row 50
    ExpectColour(out, 75, 50, 0, 0, 0, 0.0f);   // its end pixel
    ExpectColour(out, 35, 60, 1, 1, 1, 1e-4f);  // second line, row 60, from column 35
    ExpectColour(out, 24, 50, 0, 0, 0, 0.0f);
  }
}

// Through the host: with no drops, or with damping 1, the water stays flat and the image is kept
// at any worker count; "Position" shows and hides its inputs.
TEST(DormantDrip, FlatWaterKeepsTheImageEveryWay) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene = MakeScene("KEffectDrip", floatImage);
    for (const Settings& s : {Settings{{"Drips per frame", 0}}, Settings{{"Drips per frame", 3}, {"Damping", 1}}}) {
      scene.Set(s);
      const Held out = RenderEveryWay(scene);
      for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 3) ExpectPixel(out, x, y, Gradient(x, y), 1e-4f);
    }
    scene.Set({{"Position", 2}});
    EXPECT_FALSE(scene.Visible("Channel"));
    EXPECT_TRUE(scene.Visible("End point"));
    scene.Set({{"Position", 1}});
    EXPECT_FALSE(scene.Visible("End point"));
    EXPECT_TRUE(scene.Visible("Center"));
  }
}
