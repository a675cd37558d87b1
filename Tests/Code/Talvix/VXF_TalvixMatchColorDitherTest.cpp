// Match Color and Dither end to end through the host: built by their factories, rendering integer
// and float images with multi-threading on and off to the same result, their worked examples, and
// the inputs they show and hide.
#include <gtest/gtest.h>

#include <string>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::Pixel;

namespace {

Dovado::Image* Varied(int width, int height, bool isFloat) {
  if (isFloat)
    return MakeFloatImage(width, height, [](int x, int y) {
      return Fx(float((x * 37 + y * 11) % 101) / 100.0f, float((x * 13 + y * 29) % 97) / 96.0f,
                float((x * x + y) % 89) / 88.0f, 1.0f);
    });
  return MakeImage(width, height, [](int x, int y) {
    return Px(uint32_t(x * 7919 + y * 104729) % 65536, uint32_t(x * 31 + y * 977) % 65536,
              uint32_t(x * x + 3 * y) % 65536, 65535);
  });
}

void SetColour(Tool& tool, const std::string& label, float r, float g, float b) {
  tool.Input((label + "Red").c_str()).Set(r);
  tool.Input((label + "Green").c_str()).Set(g);
  tool.Input((label + "Blue").c_str()).Set(b);
}

}  // namespace

// ---- Match Color ----

// A midtone pair of grey 0.5 onto 0.25 bends every channel by the power 2; alpha passes.
TEST(MatchColorTool, MidtonePairAppliesThePowerCurveOnBothDepths) {
  {
    Scene scene("VessikLantry.VX_MatchColor", MakeImage(4, 2, [](int x, int) {
                  return Px(uint32_t(x) * 16384, 32768, 65535, 40000);
                }));
    SetColour(scene.tool, "Whatitshouldbe2", 0.25f, 0.25f, 0.25f);
    const Held out = scene.Render(8);
    ASSERT_TRUE(out.AsImage());
    for (int x = 0; x < 4; ++x) {
      const Pixel p = ReadPixel(out.AsImage(), x, 1);
      const uint32_t expected[4] = {0, 4096, 16384, 36864};
      EXPECT_EQ(p.R, expected[x]);
      EXPECT_EQ(p.G, 16384u);
      EXPECT_EQ(p.B, 65534u);
      EXPECT_EQ(p.A, 40000u);
    }
  }
  Scene scene("VessikLantry.VX_MatchColor", MakeFloatImage(2, 2, [](int, int) { return Fx(0.3f, 0.5f, 0.9f, 0.75f); }));
  SetColour(scene.tool, "Whatitshouldbe2", 0.25f, 0.25f, 0.25f);
  const Held out = scene.Render(8);
  ASSERT_TRUE(out.AsImage());
  ExpectColour(out, 1, 0, 0.09f, 0.25f, 0.81f, 1e-6f);
  EXPECT_EQ(At(out, 1, 0).A, 0.75f);
}

// "Single" shifts each channel by the pair's difference.
TEST(MatchColorTool, SinglePairShifts) {
  Scene scene("VessikLantry.VX_MatchColor", MakeFloatImage(3, 1, [](int x, int) {
                const float v = 0.25f * float(x);
                return Fx(v, v, v, 1.0f);
              }));
  scene.tool.Input("Number of colors").Set(0.0);
  SetColour(scene.tool, "Whatitis1", 0.1f, 0.1f, 0.1f);
  SetColour(scene.tool, "Whatitshouldbe1", 0.2f, 0.3f, 0.4f);
  const Held out = scene.Render(8);
  ASSERT_TRUE(out.AsImage());
  ExpectColour(out, 2, 0, 0.6f, 0.7f, 0.8f, 1e-6f);
}

TEST(MatchColorTool, NumberOfColorsShowsItsPairs) {
  Scene scene("VessikLantry.VX_MatchColor", Varied(4, 4, false));
  const char* const mid[] = {"Midtones match", "Whatitis2Red", "Whatitshouldbe2Red"};
  const char* const high[] = {"Highlights match", "Whatitis3Red", "Whatitshouldbe3Red"};
  const struct {
    double choice;
    bool mid, high;
  } cases[] = {{0, false, false}, {1, false, true}, {2, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    scene.tool.Input("Number of colors").Set(c.choice);
    for (const char* name : mid) EXPECT_EQ(scene.Visible(name), c.mid) << name << " at " << c.choice;
    for (const char* name : high) EXPECT_EQ(scene.Visible(name), c.high) << name << " at " << c.choice;
  }
}

TEST(MatchColorTool, ThreadingDoesNotChangeTheResult) {
  for (const bool isFloat : {false, true}) {
    SCOPED_TRACE(isFloat ? "float" : "int");
    Scene scene("VessikLantry.VX_MatchColor", Varied(37, 23, isFloat));
    SetColour(scene.tool, "Whatitshouldbe2", 0.3f, 0.6f, 0.45f);
    SetColour(scene.tool, "Whatitshouldbe1", 0.05f, 0.0f, 0.1f);
    RenderEveryWay(scene);
  }
}

// ---- Dither ----

// Floyd & Steinberg with 8 bits on the red channel only: the error of 80 at (0, 0) gives 30 to
// the right, 30 to the pixel above in the host's rows (y = 1, worked after y = 0) and 20 to the
// one above right; each receiver sits just below a level by exactly that share, its twin one
// code lower. The whole image is one chunk, so any number of workers agrees.
TEST(DitherTool, FloydSteinbergSplitsTheErrorEndToEnd) {
  const struct {
    uint32_t in[2][2];
    uint32_t out[2][2];
  } cases[] = {
      {{{4706, 226}, {226, 236}}, {{4626, 257}, {257, 257}}},
      {{{4706, 225}, {225, 0}}, {{4626, 0}, {0, 0}}},
      {{{4706, 226}, {226, 235}}, {{4626, 257}, {257, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in[1][1]);
    Scene scene("VessikLantry.VX_Dither",
                MakeImage(2, 2, [&](int x, int y) { return Px(c.in[y][x], 1000, 2000, 3000); }));
    for (const char* off : {"Green", "Blue", "Alpha"}) scene.tool.Input(off).Set(0.0);
    const Held out = scene.Render(8);
    ASSERT_TRUE(out.AsImage());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const Pixel p = ReadPixel(out.AsImage(), x, y);
        EXPECT_EQ(p.R, c.out[y][x]) << x << "," << y;
        EXPECT_TRUE(p.G == 1000 && p.B == 2000 && p.A == 3000);
      }
    RenderEveryWay(scene);
  }
}

// 8 bits, "Ordered", matrix 4, v = 0x1280: the upper level 0x1313 at the cells of rank 1 to 6.
TEST(DitherTool, OrderedMatrixOnBothDepths) {
  const int ranks[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};
  for (const bool isFloat : {false, true}) {
    SCOPED_TRACE(isFloat ? "float" : "int");
    const float v = 0x1280 / 65535.0f;
    Dovado::Image* image = isFloat ? MakeFloatImage(8, 4, [v](int, int) { return Fx(v, v, v, v); })
                                   : MakeImage(8, 4, [](int, int) { return Px(0x1280, 0x1280, 0x1280, 0x1280); });
    Scene scene("VessikLantry.VX_Dither", image);
    scene.tool.Input("Dither method").Set(1.0);
    const Held out = scene.Render(8);
    ASSERT_TRUE(out.AsImage());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint32_t expected = ranks[y][x % 4] <= 6 ? 0x1313 : 0x1212;
        const Pixel p = ReadPixel(out.AsImage(), x, y);
        ASSERT_TRUE(p.R == expected && p.G == expected && p.B == expected && p.A == expected) << x << "," << y;
      }
  }
}

TEST(DitherTool, MethodShowsItsInputs) {
  Scene scene("VessikLantry.VX_Dither", Varied(4, 4, false));
  const struct {
    double method;
    bool matrix, multiplier;
  } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {3, false, true}};
  for (const auto& c : cases) {
    scene.tool.Input("Dither method").Set(c.method);
    EXPECT_EQ(scene.Visible("Matrix size"), c.matrix) << c.method;
    EXPECT_EQ(scene.Visible("Multiplier"), c.multiplier) << c.method;
  }
}

// Every method, in RGB and in YUV, on both depths: threading on or off changes nothing.
TEST(DitherTool, ThreadingDoesNotChangeTheResult) {
  for (const bool isFloat : {false, true})
    for (const double method : {0.0, 1.0, 2.0, 3.0}) {
      SCOPED_TRACE(std::string(isFloat ? "float" : "int") + " method " + std::to_string(int(method)));
      Scene scene("VessikLantry.VX_Dither", Varied(29, 19, isFloat));
      scene.tool.Input("Dither method").Set(method);
      scene.tool.Input("Output bits for each channel").Set(3.0);
      RenderEveryWay(scene);
      scene.tool.Input("Color space").Set(2.0);
      RenderEveryWay(scene);
    }
}

// "Output bits" beyond 16 are held at 16 by the input, which keeps the image (after the colour
// space round trip, none here); a huge multiplier still renders.
TEST(DitherTool, ExtremeInputsRender) {
  Scene scene("VessikLantry.VX_Dither", Varied(16, 8, false));
  scene.tool.Input("Output bits for each channel").Set(99.0);
  const Held kept = scene.Render(8);
  ASSERT_TRUE(kept.AsImage());
  Dovado::Image* source = Varied(16, 8, false);
  EXPECT_EQ(CompareImages(kept.AsImage(), source), "");
  source->Recycle();
  scene.tool.Input("Output bits for each channel").Set(1.0);
  scene.tool.Input("Multiplier").Set(1e12);
  RenderEveryWay(scene);
}
