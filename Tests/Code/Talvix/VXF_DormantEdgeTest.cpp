// The edge effect rendered through the host as a test-only tool, 16-bit and float, on one worker
// and many.
#include <gtest/gtest.h>

#include "DormantTestTools.h"
#include "ToolSceneSupport.h"

using namespace ToolScenes;
using DovadoTesting::Held;

namespace {

// Image size, and the first column of the step's bright side.
constexpr int kW = 24;
constexpr int kH = 14;
constexpr int kStep = 11;
// An edge pixel is 65280 in every channel, not 65535.
constexpr float kOn = 65280.0f / 65535.0f;

// EXPECT rather than ASSERT: a failed entry is reported, but the scene is still built with the
// tool ID that DormantTestTools gives for KEffectEdge.
Scene MakeScene(const Painter& paint, bool floatImage, int w = kW, int h = kH) {
  EXPECT_TRUE(DormantTestTools::Enter());
  return Scene(DormantTestTools::Id("KEffectEdge").c_str(), w, h, paint, floatImage);
}

// Columns 0 to 10 are dark and columns from 11 on are bright, all opaque, so there is one vertical
// step at column 11.
Dovado::FltPixel Step(int x, int) { return x >= kStep ? Fx(0.9f, 0.8f, 0.7f, 1) : Fx(0.1f, 0.2f, 0.1f, 1); }

}  // namespace

// Every pixel must be exactly (0,0,0,0), for both depths and both methods, with a tolerance of 0.
TEST(DormantEdge, UniformImageIsTransparentBlackWithEitherMethod) {
  for (const bool floatImage : {false, true}) {
    for (const int method : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (floatImage ? "float" : "16-bit") << " method " << method);
      Scene scene = MakeScene([](int, int) { return Fx(0.6f, 0.3f, 0.9f, 1); }, floatImage);
      scene.Set({{"Method", double(method)}});
      const Held out = RenderEveryWay(scene);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ExpectPixel(out, x, y, Fx(0, 0, 0, 0), 0.0f);
    }
  }
}

// Settings accumulate on the scene. Method stays at 1 when "Alpha" is set, so the last check
// covers method 1 with Alpha 1.
TEST(DormantEdge, VerticalStepGivesOneLineOf65280) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "16-bit");
    Scene scene = MakeScene(Step, floatImage);
    const Held canny = RenderEveryWay(scene);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // With kH of 14 the line covers rows 1 to 11 of column 11. Rows 0, 12 and 13 and all other
        // columns stay 0.
        const float v = x == kStep && y >= 1 && y <= kH - 3 ? kOn : 0.0f;
        ExpectPixel(canny, x, y, Fx(v, v, v, v), 0.0f);
      }
    if (!floatImage) {
      ASSERT_NE(canny.AsImage(), nullptr);
      const Dovado::Pixel p = DovadoTesting::ReadPixel(canny.AsImage(), kStep, 5);
      // In 16-bit the raw channel reads 65280, matching kOn.
      EXPECT_EQ(p.R, 65280u);
      EXPECT_EQ(p.A, 65280u);
    }
    scene.Set({{"Method", 1}});
    const Held rothwell = RenderEveryWay(scene);
    for (int y = 0; y < kH; ++y) {
      int inRow = 0;
      // Method 1 is checked per row only by count, not by column: each of rows 1 to kH - 2 (1 to
      // 12) must hold one on-pixel.
      for (int x = 0; x < kW; ++x) inRow += At(rothwell, x, y).A == kOn;
      EXPECT_EQ(inRow, y >= 1 && y <= kH - 2 ? 1 : 0) << "row " << y;
    }
    // "Alpha" 1: no edgel is kept.
    scene.Set({{"Alpha", 1}});
    const Held none = RenderEveryWay(scene);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ExpectPixel(none, x, y, Fx(0, 0, 0, 0), 0.0f);
  }
}

// The same step scene is switched between the methods to check which sliders each shows.
TEST(DormantEdge, MethodShowsItsOwnSliders) {
  Scene scene = MakeScene(Step, false);
  scene.Set({{"Method", 1}});
  EXPECT_FALSE(scene.Visible("High"));
  EXPECT_TRUE(scene.Visible("Alpha"));
  scene.Set({{"Method", 0}});
  EXPECT_TRUE(scene.Visible("High"));
  EXPECT_FALSE(scene.Visible("Alpha"));
}

// A textured image at both depths: the same edges on every worker count, none on the border.
TEST(DormantEdge, TexturedImageKeepsBordersClear) {
  // A fixed, position-based pattern at 33 x 21, so every worker count sees the same input.
  const Painter texture = [](int x, int y) {
    return Fx(float((x * 37 + y * y * 11) & 255) / 255.0f, float((x ^ y) * 9 & 255) / 255.0f, 0.3f, 1);
  };
  for (const bool floatImage : {false, true})
    for (const int method : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (floatImage ? "float" : "16-bit") << " method " << method);
      Scene scene = MakeScene(texture, floatImage, 33, 21);
      scene.Set({{"Method", double(method)}});
      const Held out = RenderEveryWay(scene);
      int edges = 0;
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) {
          const float a = At(out, x, y).A;
          // Each alpha must be exactly 0 or kOn. Columns 0 and 32 and rows 0 and 20 must be 0, and
          // at least one edge must appear.
          EXPECT_TRUE(a == 0.0f || a == kOn) << x << ", " << y;
          edges += a == kOn;
          if (x == 0 || y == 0 || x == 32 || y == 20) {
            EXPECT_EQ(a, 0.0f) << x << ", " << y;
          }
        }
      EXPECT_GT(edges, 0);
    }
}

// One edge across a 4096-wide image, through the host.
TEST(DormantEdge, OneEdgeAcrossA4096WideImage) {
  // Rows 0 to 2 are black and rows 3 to 5 white. The line is expected on row 3 over columns 1 to
  // 4093. ASSERT stops at the first mismatch rather than reporting thousands of failures.
  const int w = 4096, h = 6;
  Scene scene = MakeScene([](int, int y) { return y >= 3 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 1); }, false, w, h);
  const Held out = RenderEveryWay(scene);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool on = y == 3 && x >= 1 && x <= w - 3;
      ASSERT_EQ(At(out, x, y).A, on ? kOn : 0.0f) << x << ", " << y;
    }
}
