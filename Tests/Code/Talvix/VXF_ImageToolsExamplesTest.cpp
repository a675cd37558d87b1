// The worked examples of the image tools end to end: flat areas, defaults that change nothing,
// the settings that switch a tool off, and the mended faults (Beams above full brightness, Sort
// keys that are not numbers, a Plastic range whose ends meet, seeded noise at any thread count).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ImageToolScenes.h"

using namespace DovadoTesting;
using namespace ImageToolScenes;
using Dovado::FltPixel;

namespace {

constexpr int kW = 40;
constexpr int kH = 24;

Painter Flat(const FltPixel& p) {
  return [p](int, int) { return p; };
}

// Every pixel of the output equal to the painted input within tolerance.
void ExpectSameAs(const Held& out, const Painter& paint, int w, int h, float tolerance) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ExpectPixel(out, x, y, paint(x, y), tolerance);
}

const float kCode = 1.0f / 65535.0f;

}  // namespace

// Where the blurred alpha is flat the normal is (0, 0, 1): the colour is multiplied by the light
// vector's z, 0.2 over the length of (2 x 0.75 - 1, 0, 0.2).
TEST(ImageToolsExamples, BevelFlatAreaFactor) {
  const float factor = 0.2f / std::sqrt(0.25f + 0.04f);
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Bevel", kW, kH, Flat(Fx(0.5f, 0.8f, 0.2f, 1.0f)), floatImage);
    scene.In("Light Position").SetPoint(0.75, 0.5);
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 20, 12, Fx(0.5f * factor, 0.8f * factor, 0.2f * factor, 1.0f), 2e-4f);
    // Both sizes 0 pass the input through.
    scene.Set({{"Bevel Size", 0.0}});
    ExpectSameAs(scene.Render(8, 5.0), Flat(Fx(0.5f, 0.8f, 0.2f, 1.0f)), kW, kH, kCode);
  }
}

// A flat normal map lit from straight above a pixel: the full light colour plus the ambient,
// alpha 1 (integer images clamp at 1).
TEST(ImageToolsExamples, RelightLightPlusAmbient) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Relight", kW, kH, Flat(Fx(0.5f, 0.5f, 1.0f, 0.3f)), floatImage);
    scene.In("Light Position").SetPoint(10.0 / kW, 6.0 / kH);
    const Held out = RenderEveryWay(scene);
    const float r = 1.0f + 0.15f, g = 0.7f + 0.4f, b = 0.3f + 0.6f;
    if (floatImage) ExpectPixel(out, 10, 6, Fx(r, g, b, 1.0f), 1e-3f);
    else ExpectPixel(out, 10, 6, Fx(1.0f, 1.0f, b, 1.0f), 1e-3f);
    // Dimmer light and ambient scale their colours.
    scene.Set({{"Intensity Light", 0.5}, {"Intensity Ambient", 0.0}});
    ExpectPixel(scene.Render(8, 7.0), 10, 6, Fx(0.5f, 0.35f, 0.15f, 1.0f), 1e-3f);
  }
}

// Position noise: 4 x 4 blocks of one value; seed S + 1 is the pattern shifted by one cell; the
// same frame at any thread count; one selected colour fills every cell.
TEST(ImageToolsExamples, NoiseBlocksSeedsAndColours) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Noise", kW, kH, PictureOf(kW, kH), floatImage);
    scene.Set({{"Size X", 4}, {"Size Y", 4}, {"Random Seed", 10}});
    const Held first = RenderEveryWay(scene);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) ExpectPixel(first, x, y, At(first, x - x % 4, y - y % 4), 0.0f);
    EXPECT_NE(At(first, 0, 0).R, At(first, 4, 0).R);
    scene.Set({{"Random Seed", 11}});
    const Held shifted = scene.Render(8, 9.0);
    for (int x = 0; x + 4 < kW; x += 4) ExpectPixel(shifted, x, 0, At(first, x + 4, 0), 0.0f);
    // Grid 4 x 4: sixteen cells over the whole frame.
    scene.Set({{"Size", 1}});
    const Held grid = scene.Render(8, 11.0);
    ExpectPixel(grid, 9, 5, At(grid, 0, 0), 0.0f);
    EXPECT_NE(At(grid, 10, 0).R, At(grid, 9, 0).R);
    // One selected colour, white and opaque by default, replaces every pixel.
    scene.Set({{"Colors", 1}, {"Number of colors", 1}});
    ExpectSameAs(scene.Render(8, 13.0), Flat(Fx(1, 1, 1, 1)), kW, kH, 0.0f);
  }
}

TEST(ImageToolsExamples, NoiseByColourGivesEqualColoursEqualNoise) {
  for (const double type : {0.0, 1.0}) {
    SCOPED_TRACE(type);
    // Two colours in stripes.
    Scene scene("VessikLantry.VX_Noise", kW, kH,
                [](int x, int) { return x % 2 ? Fx(0.2f, 0.4f, 0.6f, 1) : Fx(0.9f, 0.1f, 0.3f, 1); }, true);
    scene.Set({{"Base", 1}, {"Noise Type", type}, {"Random Seed", 5}});
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 7, 3, At(out, 1, 20), 0.0f);
    ExpectPixel(out, 8, 3, At(out, 0, 11), 0.0f);
    // Offset 0 gives the four channels the same noise.
    const FltPixel p = At(out, 3, 3);
    EXPECT_EQ(p.R, p.G);
    EXPECT_EQ(p.R, p.A);
    EXPECT_NE(p.R, At(out, 4, 3).R);
  }
}

// "Top" only on a 1000-pixel-wide image: D = 10, N = 5. Below three out-of-range rows the first
// five in-range pixels take the colour, the next four are the fringe, the rest stay.
TEST(ImageToolsExamples, EatDefaultsOnAThousandPixelWideImage) {
  constexpr int w = 1000, h = 16;
  const Painter paint = [](int, int y) { return y < 3 ? Fx(0, 0, 0, 1) : Fx(0.8f, 0.6f, 0.4f, 1); };
  Scene scene("VessikLantry.VX_Eat", w, h, paint, false);
  const Held out = RenderEveryWay(scene);
  for (const int x : {0, 499, 999}) {
    for (int y = 0; y < 8; ++y) ExpectPixel(out, x, y, Fx(0, 0, 0, 0), 0.0f);
    for (int y = 12; y < h; ++y) ExpectPixel(out, x, y, paint(x, y), 0.0f);
    for (int y = 8; y < 12; ++y) {
      // The fringe mixes the colour and the input by a random share that grows down the column.
      const FltPixel p = At(out, x, y);
      EXPECT_LE(p.R, 0.8f + kCode) << y;
      EXPECT_LE(p.A, 1.0f) << y;
    }
  }
  // Length 0, or no side, leaves the image as it is.
  scene.Set({{"Length", 0.0}});
  ExpectSameAs(scene.Render(8, 5.0), paint, w, h, 0.0f);
  scene.Set({{"Length", 0.01}, {"Top", 0.0}});
  ExpectSameAs(scene.Render(8, 6.0), paint, w, h, 0.0f);
}

// Defaults sort by luminance from pixel (0, 0), row 0 first.
TEST(ImageToolsExamples, SortDefaultsAscendInRasterOrder) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Sort", kW, kH, PictureOf(kW, kH), floatImage);
    const Held out = RenderEveryWay(scene);
    float last = -1.0f;
    for (int i = 0; i < kW * kH; ++i) {
      const FltPixel p = At(out, i % kW, i / kW);
      const float lumin = 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
      ASSERT_GE(lumin, last - 1e-6f) << i;
      last = lumin;
    }
    // "By Line" with "Line Length" 1 sorts each row on its own: row 12 holds row 12's pixels.
    scene.Set({{"Sort Length", 1}});
    const Held rows = scene.Render(8, 4.0);
    std::vector<float> in, got;
    for (int x = 0; x < kW; ++x) {
      in.push_back(Picture(x, 12, kW, kH).A);
      got.push_back(At(rows, x, 12).A);
    }
    std::sort(in.begin(), in.end());
    std::sort(got.begin(), got.end());
    for (int x = 0; x < kW; ++x) EXPECT_NEAR(got[size_t(x)], in[size_t(x)], 1e-4f);
  }
}

// Keys that are not numbers sort after every number, in the same order each time.
TEST(ImageToolsExamples, SortPutsKeysThatAreNotNumbersLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Painter paint = [nan](int x, int y) {
    if ((x * 7 + y * 3) % 11 == 0) return Fx(nan, 0.5f, 0.5f, 1.0f);
    return Fx(float((x * 13 + y * 5) % 17) / 17.0f, 0.2f, 0.1f, 1.0f);
  };
  Scene scene("VessikLantry.VX_Sort", kW, kH, paint, true);
  scene.Set({{"Sort Channel 1", 0}});
  const Held out = RenderEveryWay(scene);
  int nans = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) nans += std::isnan(paint(x, y).R);
  ASSERT_GT(nans, 0);
  const int first = kW * kH - nans;
  float last = -1.0f;
  for (int i = 0; i < kW * kH; ++i) {
    const float r = At(out, i % kW, i / kW).R;
    if (i < first) {
      ASSERT_FALSE(std::isnan(r)) << i;
      ASSERT_GE(r, last) << i;
      last = r;
    } else {
      ASSERT_TRUE(std::isnan(r)) << i;
    }
  }
}

// A range whose ends meet is a step there: light terms at or above it get the full highlight.
TEST(ImageToolsExamples, PlasticRangeWithEqualEndsIsAStep) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    // Flat and opaque: every normal is (0, 0, 1); the distant light's z is 0.5, so is the term.
    Scene scene("VessikLantry.VX_Plastic", kW, kH, Flat(Fx(0.2f, 0.3f, 0.4f, 1.0f)), floatImage);
    scene.Set({{"Red low", 0.5}, {"high", 0.5}});
    ExpectSameAs(RenderEveryWay(scene), Flat(Fx(1, 1, 1, 1)), kW, kH, kCode);
    // A step above the light term keeps the image.
    scene.Set({{"high", 0.6}, {"Red low", 0.6}});
    ExpectSameAs(scene.Render(8, 9.0), Flat(Fx(0.2f, 0.3f, 0.4f, 1.0f)), kW, kH, kCode);
    // Both sizes 0 pass the input through.
    scene.Set({{"Blur size", 0.0}, {"Red low", 0.0}});
    ExpectSameAs(scene.Render(8, 10.0), Flat(Fx(0.2f, 0.3f, 0.4f, 1.0f)), kW, kH, kCode);
  }
}

// Light from a white block to the left streaks to the right. "Brightness" 3 saturates the light
// instead of wrapping the 32-bit sums; a transparent colour adds light without alpha.
TEST(ImageToolsExamples, BeamsAboveFullBrightnessSaturates) {
  const Painter block = [](int x, int) { return x < 20 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Beams", kW, kH, block, floatImage);
    scene.Set({{"Perspective Type", 0}, {"Angle", 0}, {"Color Type", 1}, {"Brightness", 3.0}, {"Full                                                    edges", 0.0}});
    const Held out = RenderEveryWay(scene);
    for (const int x : {21, 25, 30}) ExpectPixel(out, x, 12, Fx(1, 1, 1, 1), kCode);
    // Beyond the streak's reach nothing arrives: transparent stays transparent.
    ExpectPixel(out, 39, 12, Fx(0, 0, 0, 0), 0.0f);
    scene.Set({{"Color Type", 0}, {"Brightness", 0.05}, {"ColorAlpha", 0.0}});
    const Held solid = scene.Render(8, 5.0);
    const FltPixel p = At(solid, 24, 12);
    EXPECT_GT(p.G, 0.0f);
    EXPECT_EQ(p.R, 0.0f);
    EXPECT_EQ(p.A, 0.0f);
    // "Blend Original" 0 keeps none of the input: inside the block only the green light is left.
    scene.Set({{"Blend Original", 0.0}});
    const FltPixel lit = At(scene.Render(8, 6.0), 5, 12);
    EXPECT_EQ(lit.R, 0.0f);
    EXPECT_EQ(lit.A, 0.0f);
    EXPECT_GT(lit.G, 0.0f);
  }
}

// Settings that leave the image as it is.
TEST(ImageToolsExamples, NeutralSettingsKeepTheImage) {
  struct Case {
    const char* id;
    Settings settings;
    const char* second = nullptr;
  };
  const Case cases[] = {
      {"VessikLantry.VX_ChannelShifter", {}},
      {"VessikLantry.VX_ChannelShifter", {{"Overall Effect", 0.0}, {"Size X 2", 3.0}, {"Blur X 3", 9.0}}},
      {"VessikLantry.VX_Border", {}},
      {"VessikLantry.VX_Smear", {{"Length", 0.0}}},
      {"VessikLantry.VX_Combine", {{"Fraction Merge", 1}, {"Fraction Merge Under", -1}}, "Combineimage"},
      {"VessikLantry.VX_MatteCleaner", {{"Threshold Rough", 1.0}, {"Threshold Normal", 1.0}}},
      {"VessikLantry.VX_Extrude", {{"Length", 0.0}}},
      {"VessikLantry.VX_Deflicker", {}},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.id) + (floatImage ? " float" : " int"));
      if (std::string(c.id) == "VessikLantry.VX_Deflicker") {
        // No reference frame at time 0 arrives from a one-frame sequence: the input passes.
        SequenceScene seq(c.id, kW, kH, 3, 3, [floatImage](int) {
          return ToolScenes::ImageOf(kW, kH, PictureOf(kW, kH), floatImage);
        });
        ExpectSameAs(seq.Render(3.0), PictureOf(kW, kH), kW, kH, kCode);
        continue;
      }
      Scene scene(c.id, kW, kH, PictureOf(kW, kH), floatImage);
      if (c.second) ConnectImage(scene, c.second, ToolScenes::ImageOf(kW, kH, Flat(Fx(0, 1, 0, 1)), floatImage));
      scene.Set(c.settings);
      ExpectSameAs(RenderEveryWay(scene), PictureOf(kW, kH), kW, kH, 2 * kCode);
    }
}

TEST(ImageToolsExamples, FiltersAndCuts) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    // A one-pixel map is the identity; a map that is 0 everywhere gives transparent black.
    {
      Scene scene("VessikLantry.VX_MapFilter", kW, kH, PictureOf(kW, kH), floatImage);
      ConnectImage(scene, "MapMappermap", ToolScenes::ImageOf(1, 1, Flat(Fx(0.5f, 0.5f, 0.5f, 1)), floatImage));
      scene.Set({{"Resize map", 0}});
      ExpectSameAs(RenderEveryWay(scene), PictureOf(kW, kH), kW, kH, kCode);
    }
    {
      Scene scene("VessikLantry.VX_MapFilter", kW, kH, PictureOf(kW, kH), floatImage);
      ConnectImage(scene, "MapMappermap", ToolScenes::ImageOf(3, 3, Flat(Fx(0, 0, 0, 1)), floatImage));
      scene.Set({{"Resize map", 0}});
      ExpectSameAs(scene.Render(), Flat(Fx(0, 0, 0, 0)), kW, kH, 0.0f);
    }
    // Brightness 0 keeps the input inside the cut and clears it outside.
    {
      Scene scene("VessikLantry.VX_CutAndBleed", kW, kH, Flat(Fx(0.3f, 0.6f, 0.9f, 1)), floatImage);
      ConnectImage(scene, "Cuttingimage",
                   ToolScenes::ImageOf(kW, kH, [](int x, int) { return x < kW / 2 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0); },
                                       floatImage));
      scene.Set({{"Brightness", 0.0}});
      const Held out = RenderEveryWay(scene);
      ExpectPixel(out, 3, 5, Fx(0.3f, 0.6f, 0.9f, 1), kCode);
      ExpectPixel(out, 35, 5, Fx(0, 0, 0, 0), kCode);
    }
    // A lone opaque pixel in a transparent area becomes its ring's mean, transparent black.
    {
      const Painter lone = [](int x, int y) { return x == 9 && y == 9 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0); };
      Scene scene("VessikLantry.VX_MatteCleaner", kW, kH, lone, floatImage);
      ExpectPixel(RenderEveryWay(scene), 9, 9, Fx(0, 0, 0, 0), 0.0f);
      scene.Set({{"Clean Main Matte", 0}});
      ExpectPixel(scene.Render(8, 4.0), 9, 9, Fx(1, 1, 1, 1), 0.0f);
    }
    // The combine image over the input by default.
    {
      Scene scene("VessikLantry.VX_Combine", kW, kH, Flat(Fx(0.1f, 0.2f, 0.3f, 1)), floatImage);
      ConnectImage(scene, "Combineimage", ToolScenes::ImageOf(kW, kH, Flat(Fx(0.25f, 0, 0, 0.5f)), floatImage));
      ExpectPixel(RenderEveryWay(scene), 4, 4, Fx(0.25f + 0.05f, 0.1f, 0.15f, 1.0f), 2 * kCode);
    }
    // An opaque pixel keeps its value; behind the transparent ones the blue side appears.
    {
      const Painter half = [](int x, int) { return x < 20 ? Fx(1, 0, 0, 1) : Fx(0, 0, 0, 0); };
      Scene scene("VessikLantry.VX_Extrude", kW, kH, half, floatImage);
      scene.Set({{"Use light", 0}, {"Angle", 0}, {"Length", 0.1}});
      const Held out = RenderEveryWay(scene);
      ExpectPixel(out, 5, 5, Fx(1, 0, 0, 1), 0.0f);
      ExpectPixel(out, 21, 5, Fx(0, 0, 1, 1), kCode);
      ExpectPixel(out, 30, 5, Fx(0, 0, 0, 0), 0.0f);
    }
  }
}

// Inputs that show and hide others.
TEST(ImageToolsExamples, ChoicesShowAndHideTheirInputs) {
  struct Step {
    const char* input;
    double value;
    std::vector<std::pair<const char*, bool>> visible;
  };
  struct Case {
    const char* id;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"VessikLantry.VX_Beams",
       {{"Color Type", 1, {{"ColorRed", false}, {"ColorAlpha", false}}},
        {"Color Type", 0, {{"ColorRed", true}}},
        {"Perspective Type", 0, {{"Angle", true}, {"Center", false}, {"Quality", false}}},
        {"Perspective Type", 1, {{"Angle", false}, {"Adapt Length To Perspective", true}}}}},
      {"VessikLantry.VX_Extrude",
       {{"Use light", 0, {{"Light angle", false}, {"Importance", false}}},
        {"Perspective type", 1, {{"Angle", false}, {"Center", true}}},
        {"Color type", 1, {{"ColorRed", false}}}}},
      {"VessikLantry.VX_Noise",
       {{"Base", 1, {{"Channel used", true}, {"Size", false}, {"Number of colors", false}}},
        {"Base", 0, {{"Channel used", false}, {"Size X", true}}},
        {"Colors", 1, {{"Number of colors", true}, {"Color3Red", true}, {"Color4Red", false}}},
        {"Number of colors", 5, {{"Color5Red", true}, {"Color6Red", false}}}}},
      {"VessikLantry.VX_ChannelShifter",
       {{"Lock Blur X/Y 3", 0, {{"Blur Y 3", true}, {"Blur Y 2", true}}},
        {"Lock Size X/Y 5", 1, {{"Size Y 5", false}}}}},
      {"VessikLantry.VX_Bevel", {{"Lock X/Y", 0, {{"Bevel Size Y", true}}}, {"Lock X/Y", 1, {{"Bevel Size Y", false}}}}},
      {"VessikLantry.VX_Plastic", {{"Lock X/Y", 0, {{"Blur size Y", true}}}}},
      {"VessikLantry.VX_MapFilter", {{"Resize map", 0, {{"Map width", false}, {"Map height", false}}}}},
      {"VessikLantry.VX_CutAndBleed", {{"Lock inner and outer cut width", 0, {{"Cut outer width", true}}}}},
      {"VessikLantry.VX_Deflicker",
       {{"Reference", 2, {{"Frames before", true}, {"Time Step", false}, {"Reference Time", false}}},
        {"Reference", 1, {{"Time Step", true}, {"Frames After", false}, {"Reference Time", true}}},
        {"Based On", 1, {{"Rectangle Reference", true}, {"Rectangle Correcting Center", false}, {"Operation", true}}},
        {"Lock Correcting to Reference Rectangle", 0, {{"Rectangle Correcting Center", true}}},
        {"Type", 1, {{"Based On", false}, {"Rectangle Reference", false}, {"Detail", true}, {"Operation", false}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Harness harness(8, 4);
    const Tool tool = harness.CreateTool(c.id);
    for (const Step& s : c.steps) {
      tool.Input(s.input).Set(s.value);
      for (const auto& v : s.visible) EXPECT_EQ(tool.Input(v.first)->IsVisible(), v.second) << s.input << " " << v.first;
    }
  }
  // Average: the speed for "Time Speed", the source time for "Time Stretch".
  Harness harness(8, 4);
  const Tool average = harness.CreateTool("VessikLantry.VX_Average");
  average.Input("Main Time").Set(1.0);
  EXPECT_TRUE(average.Input("Speed")->IsVisible());
  EXPECT_FALSE(average.Input("Source time")->IsVisible());
  average.Input("Main Time").Set(2.0);
  EXPECT_FALSE(average.Input("Speed")->IsVisible());
  EXPECT_TRUE(average.Input("Source time")->IsVisible());
}

// The red page moved out of the frame leaves red black ("Edges" Black) while green, blue and
// alpha stay; its "Blend" 0 keeps the input's red.
TEST(ImageToolsExamples, ChannelShifterMovesOneChannel) {
  const Painter flat = Flat(Fx(0.6f, 0.4f, 0.2f, 1.0f));
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_ChannelShifter", kW, kH, flat, floatImage);
    scene.In("Center 2").SetPoint(3.0, 0.5);
    ExpectSameAs(RenderEveryWay(scene), Flat(Fx(0.0f, 0.4f, 0.2f, 1.0f)), kW, kH, kCode);
    scene.Set({{"Blend 2", 0.0}});
    ExpectSameAs(scene.Render(8, 4.0), flat, kW, kH, kCode);
  }
}

// A drop shadow falls beside an opaque square, on the side its centre moves to.
TEST(ImageToolsExamples, BorderDropShadowFallsBesideTheImage) {
  const Painter square = [](int x, int y) {
    return x >= 10 && x < 30 && y >= 6 && y < 18 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0);
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Border", kW, kH, square, floatImage);
    scene.Set({{"Enable Drop Shadow", 1}, {"Drop Shadow Blur Size", 0.0}});
    scene.In("Drop Shadow Center").SetPoint(0.6, 0.5);
    const Held out = RenderEveryWay(scene);
    // The square itself is untouched; right of it lies the shadow at the colour's alpha 0.75.
    ExpectPixel(out, 20, 12, Fx(1, 1, 1, 1), kCode);
    ExpectPixel(out, 33, 12, Fx(0, 0, 0, 0.75f), 2 * kCode);
    ExpectPixel(out, 6, 12, Fx(0, 0, 0, 0), 0.0f);
  }
}

// With an order map each output pixel takes the map pixel of the same rank: where the input is
// darkest the map's darkest pixel appears, wherever it lies in the map.
TEST(ImageToolsExamples, SortWithAnOrderMapPlacesTheMapByRank) {
  const Painter input = [](int x, int y) {
    const float v = x == 5 && y == 3 ? 0.0f : 0.2f + 0.7f * float((x * 7 + y * 11) % 29) / 29.0f;
    return Fx(v, v, v, 1.0f);
  };
  const Painter map = [](int x, int y) {
    const float v = x == 30 && y == 20 ? 0.05f : 0.3f + 0.6f * float((x * 3 + y * 5) % 31) / 31.0f;
    return Fx(v, v * 0.5f, 1.0f - v, 1.0f);
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Sort", kW, kH, input, floatImage);
    ConnectImage(scene, "Ordermap", ToolScenes::ImageOf(kW, kH, map, floatImage));
    const Held out = RenderEveryWay(scene);
    ExpectPixel(out, 5, 3, map(30, 20), kCode);
  }
}
