// The image tools of the pixel category end to end through the host: each renders integer and
// float pictures the same on eight workers, one, and with multi-threading off, and their worked
// examples come out as specified.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ImageToolScenes.h"

using namespace DovadoTesting;
using namespace ImageToolScenes;
using Dovado::FltPixel;

namespace {

constexpr int kW = 40;
constexpr int kH = 24;

struct ToolCase {
  const char* id;
  Settings settings;
  // A second picture into this numbered input, when named.
  const char* secondInput = nullptr;
};

void ExpectEveryWayAgrees(const ToolCase& c, int w = kW, int h = kH) {
  const Painter second = [](int x, int y) { return Fx(0.2f, 0.1f * float(x % 5), 0.8f, float((x + y) % 2)); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(std::string(c.id) + (floatImage ? " float" : " int"));
    Scene scene(c.id, w, h, PictureOf(w, h), floatImage);
    if (c.secondInput) ConnectImage(scene, c.secondInput, ToolScenes::ImageOf(w / 2, h / 2, second, floatImage));
    scene.Set(c.settings);
    const Held out = RenderEveryWay(scene);
    ASSERT_TRUE(out.AsImage());
    EXPECT_EQ(out.AsImage()->Width, w);
  }
}

}  // namespace

TEST(ImageToolsRequest, NoiseCombineEatFiltersAndSortRenderTheSameAtAnyThreadCount) {
  const std::vector<ToolCase> cases = {
      {"VessikLantry.VX_Noise", {}},
      {"VessikLantry.VX_Noise", {{"Base", 1}, {"Noise Type", 0}, {"Random Seed Offset", 7}, {"How to combine", 1}}},
      {"VessikLantry.VX_Noise", {{"Size", 1}, {"Size X", 3}, {"Colors", 1}, {"Number of colors", 5}}},
      {"VessikLantry.VX_Combine", {{"Fraction Merge Under", 0.5}, {"Fraction Average", 0.3}, {"Substractive/Additive", 0.4}},
       "Combineimage"},
      {"VessikLantry.VX_Eat", {{"Length", 0.2}, {"Left", 1}, {"Right", 1}, {"Bottom", 1}}},
      {"VessikLantry.VX_MapFilter", {{"Map width", 5}, {"Map height", 3}, {"Edges", 1}}, "MapMappermap"},
      {"VessikLantry.VX_Smear", {{"Length", -0.2}, {"Direction", 1}}},
      {"VessikLantry.VX_Smear", {}},
      {"VessikLantry.VX_Sort", {}},
      {"VessikLantry.VX_Sort", {{"Direction", 1}, {"Sort Length", 1}, {"Range Max", 0.6}}, "Ordermap"},
      {"VessikLantry.VX_Sort", {{"Sort Length", 1}, {"Line Length", 0.3}, {"Range Type", 2}, {"Range Min", 0.2}}},
  };
  for (const ToolCase& c : cases) ExpectEveryWayAgrees(c);
}

TEST(ImageToolsRequest, StreakAndShiftToolsRenderTheSameAtAnyThreadCount) {
  const std::vector<ToolCase> cases = {
      {"VessikLantry.VX_Beams", {}},
      {"VessikLantry.VX_Beams", {{"Perspective Type", 0}, {"Color Type", 1}, {"Brightness", 3.0}}},
      {"VessikLantry.VX_Beams", {{"Adapt Length To Perspective", 0.5}, {"Blend Original", 0.3}, {"Quality", 0.02}}},
      {"VessikLantry.VX_Extrude", {{"Length", 0.1}}},
      {"VessikLantry.VX_Extrude", {{"Perspective type", 1}, {"Color type", 1}, {"Length", 0.3}, {"Importance", 0.5}}},
      {"VessikLantry.VX_Extrude", {{"Use light", 0}, {"Length", 0.2}, {"Remove lighting detail", 2}}},
      {"VessikLantry.VX_ChannelShifter",
       {{"Size X 2", 1.2}, {"Angle 3", 30}, {"Blur X 4", 3}, {"Blend 5", 0.5}, {"Blur X 1", 2}}},
  };
  for (const ToolCase& c : cases) ExpectEveryWayAgrees(c);
}

TEST(ImageToolsRequest, LightingMatteAndBorderToolsRenderTheSameAtAnyThreadCount) {
  const std::vector<ToolCase> cases = {
      {"VessikLantry.VX_Bevel", {}},
      {"VessikLantry.VX_Bevel", {{"Lock X/Y", 0}, {"Bevel Size Y", 9}, {"Bevel Filter", 3}}},
      {"VessikLantry.VX_Plastic", {{"Combine", 1}, {"Red low", 0.2}}},
      {"VessikLantry.VX_Plastic", {{"Type", 1}, {"Combine", 2}, {"Red low", 0.5}, {"high", 0.5}}},
      {"VessikLantry.VX_Relight", {}},
      {"VessikLantry.VX_MatteCleaner", {{"Threshold Fine", 0.5}, {"Size", 2}, {"Post-Multiply Image", 1},
                                         {"Visual Overlay Edge (Disable for final render)", 1}},
       "ImageWithSoftMatte"},
      {"VessikLantry.VX_CutAndBleed", {}, "Cuttingimage"},
      {"VessikLantry.VX_CutAndBleed", {{"Color type", 0}, {"Cutting channel", 4}, {"Invert channel", 1},
                                        {"Lock inner and outer cut width", 0}, {"Cut outer width", 2}},
       "Cuttingimage"},
      {"VessikLantry.VX_Border", {{"Enable Drop Shadow", 1}, {"Enable Inner Shadow", 1}, {"Blend original", 0.6}}},
  };
  for (const ToolCase& c : cases) ExpectEveryWayAgrees(c);
}

// A 3 x 2 map whose alpha is 1 at (0, 0), 0.5 at (2, 0) and 0.25 at (1, 1): flipped about its
// centre (1, 1) it weighs the pixel to the right by 1, the one to the left by 0.5 and the one
// below by 0.25. On a picture coded R = x / 16, G = y / 8 each output is that weighted mean;
// at the left border the edge mode decides what the missing left sample is.
TEST(ImageToolsRequest, MapFilterWeighsItsNeighboursByTheMap) {
  const auto map = [](int x, int y) {
    const float a = (x == 0 && y == 0) ? 1.0f : (x == 2 && y == 0) ? 0.5f : (x == 1 && y == 1) ? 0.25f : 0.0f;
    return Fx(0.3f, 0.6f, 0.9f, a);
  };
  const auto coded = [](int x, int y) { return Fx(float(x) / 16.0f, float(y) / 8.0f, 0.5f, 1.0f); };
  struct Case {
    double edges;
    int x, y;
    float r, g;
  };
  const Case cases[] = {
      // (1 * 6 + 0.5 * 4 + 0.25 * 5) / 1.75 and (1 * 3 + 0.5 * 3 + 0.25 * 2) / 1.75, then at (10, 6).
      {0, 5, 3, 9.25f / 1.75f / 16.0f, 5.0f / 1.75f / 8.0f},
      {0, 10, 6, 18.0f / 1.75f / 16.0f, 10.25f / 1.75f / 8.0f},
      // Black leaves the missing sample out: (1 * 1 + 0.25 * 0) / 1.25.
      {0, 0, 3, 1.0f / 1.25f / 16.0f, 3.5f / 1.25f / 8.0f},
      // Duplicate reads column 0 for it, Wrap column 15.
      {2, 0, 3, 1.0f / 1.75f / 16.0f, 5.0f / 1.75f / 8.0f},
      {1, 0, 3, 8.5f / 1.75f / 16.0f, 5.0f / 1.75f / 8.0f},
  };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_MapFilter", 16, 8, coded, floatImage);
    ConnectImage(scene, "MapMappermap", ToolScenes::ImageOf(3, 2, map, floatImage));
    scene.Set({{"Resize map", 0}, {"Channel", 3}});
    for (const double edges : {0.0, 1.0, 2.0}) {
      scene.Set({{"Edges", edges}});
      const Held out = scene.Render(8, 1.0 + edges);
      for (const Case& c : cases)
        if (c.edges == edges) ExpectPixel(out, c.x, c.y, Fx(c.r, c.g, 0.5f, 1.0f), 1e-4f);
    }
  }
}

// Cut and Bleed without blurs (widths 0): inner and outer equal the cut value c and the bleed is
// the input, so the bleed strength is k = 2 c (1 - c) * "Brightness" and what is kept of the
// input keep = ("Cut original" * (c' - 1) + 1) * "Blend original", c' being c or 1 - c. The
// cutting image's alpha is 0, 0.25, 0.5 and 1 in bands of four columns; the input is
// (0.2, 0.1, 0.3, 0.5) everywhere.
TEST(ImageToolsRequest, CutAndBleedBleedsByTheBrightnessAcrossTheCut) {
  const auto band = [](int x, int) {
    const float c[] = {0.0f, 0.25f, 0.5f, 1.0f};
    return Fx(0.7f, 0.7f, 0.7f, c[x / 4]);
  };
  const FltPixel o = Fx(0.2f, 0.1f, 0.3f, 0.5f);
  struct Case {
    const char* what;
    Settings settings;
    FltPixel bands[4];
  };
  const Case cases[] = {
      // Original: the input times k + c.
      {"original, brightness 2",
       {{"Brightness", 2}},
       {Fx(0, 0, 0, 0), o, Fx(0.3f, 0.15f, 0.45f, 0.75f), o}},
      // Solid (colour (0.5, 0.75, 1, 1)) from a = k * 0.5, inverted cut, cut original 0.5, blend 0.8.
      {"solid, brightness 0.5, inverted",
       {{"Color type", 0}, {"Brightness", 0.5}, {"Invert channel", 1}, {"Cut original", 0.5}, {"Blend original", 0.8}},
       {Fx(0.16f, 0.08f, 0.24f, 0.4f), Fx(0.186875f, 0.1403125f, 0.30375f, 0.44375f),
        Fx(0.1825f, 0.15375f, 0.305f, 0.425f), Fx(0.08f, 0.04f, 0.12f, 0.2f)}},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (floatImage ? " float" : " int"));
      Scene scene("VessikLantry.VX_CutAndBleed", 16, 6, [&o](int, int) { return o; }, floatImage);
      ConnectImage(scene, "Cuttingimage", ToolScenes::ImageOf(16, 6, band, floatImage));
      scene.Set({{"Cut inner width", 0}, {"Bleed width", 0}});
      scene.Set(c.settings);
      const Held out = scene.Render();
      for (int b = 0; b < 4; ++b) ExpectPixel(out, 4 * b + 1, 3, c.bands[b], 2e-4f);
    }
}

// Border's inner shadow: an opaque square moved 2 pixels right ("Inner Shadow Center"
// (0.6, 0.5) on a 20-pixel-wide frame) and not blurred leaves the square's two left columns
// uncovered; there the shadow colour (0, 0, 0) at alpha 0.75 lies over the image. Elsewhere in
// the square the image is unchanged, and outside it nothing shows. "Blend original" 0.5 then
// mixes that half and half with the shadow alone.
TEST(ImageToolsRequest, BorderInnerShadowFallsWhereTheMovedImageLeavesTheInside) {
  const FltPixel colour = Fx(0.8f, 0.6f, 0.4f, 1.0f);
  const auto square = [&colour](int x, int y) { return (x >= 5 && x <= 14 && y >= 2 && y <= 7) ? colour : Fx(0, 0, 0, 0); };
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Border", 20, 10, square, floatImage);
    scene.Set({{"Enable Inner Shadow", 1}, {"Inner Shadow Blur Size", 0}});
    scene.tool.Input("Inner Shadow Center").SetPoint(0.6, 0.5);
    const Held out = scene.Render();
    for (const int x : {5, 6}) ExpectPixel(out, x, 4, Fx(0.2f, 0.15f, 0.1f, 1.0f), 2e-4f);
    for (const int x : {7, 10, 14}) ExpectPixel(out, x, 4, colour, 2e-4f);
    for (const int x : {3, 16}) ExpectPixel(out, x, 4, Fx(0, 0, 0, 0), 2e-4f);
    scene.Set({{"Blend original", 0.5}});
    const Held blended = scene.Render(8, 2.0);
    ExpectPixel(blended, 5, 4, Fx(0.1f, 0.075f, 0.05f, 0.875f), 2e-4f);
    ExpectPixel(blended, 10, 4, Fx(0.4f, 0.3f, 0.2f, 0.5f), 2e-4f);
    ExpectPixel(blended, 16, 4, Fx(0, 0, 0, 0), 2e-4f);
  }
}

namespace {

// A grey frame of value v, opaque.
Dovado::Image* Grey(float v, bool floatImage) {
  return ToolScenes::ImageOf(8, 4, [v](int, int) { return Fx(v, v, v, 1.0f); }, floatImage);
}

}  // namespace

// Frame k of the sequence is grey k / 20. Five frames from t average frames t to t + 4; without
// the current frame the four after it; missing frames count as black or are left out.
TEST(TimeToolsRequest, AverageFetchesItsFramesThroughTheSequence) {
  struct Case {
    const char* what;
    Settings settings;
    double time;
    float expected;
    float alpha = 1.0f;
  };
  const Case cases[] = {
      {"t to t + 4", {{"Number of frames", 5}}, 3.0, 5.0f / 20},
      {"t + 1 to t + 4", {{"Number of frames", 5}, {"Include current frame", 0}}, 3.0, 5.5f / 20},
      {"two before, step 2", {{"Number of frames", 2}, {"Number of frames before", 2}, {"Frames step", 2}}, 6.0,
       5.0f / 20},
      {"missing frames are black", {{"Number of frames", 1}, {"Number of frames before", 2}}, 1.0, 1.0f / 60, 1.0f / 3},
      {"missing frames are left out",
       {{"Number of frames", 1}, {"Number of frames before", 2}, {"Non-existing frames", 1}},
       1.0,
       1.0f / 20},
      {"time stretch reads the source time", {{"Main Time", 2}, {"Source time", 8}, {"Number of frames", 1}}, 2.0,
       8.0f / 20},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (floatImage ? " float" : " int"));
      SequenceScene scene("VessikLantry.VX_Average", 8, 4, 1, 12,
                          [floatImage](int k) { return Grey(float(k) / 20.0f, floatImage); });
      scene.Set(c.settings);
      const Held many = scene.Render(c.time, 8);
      ExpectPixel(scene.Render(c.time, 8), 3, 2, Fx(c.expected, c.expected, c.expected, c.alpha), 2e-4f);
    }
}

// "Time Steps" blends the key frames around t. The reference time is brought below 0 by whole
// steps in the frames asked for and in the weight alike, so a time before the reference time
// blends (not extrapolates): on frames that grow linearly the blend is the current frame itself
// and the correction leaves it unchanged.
TEST(TimeToolsRequest, DeflickerTimeStepsBlendsWithTheReducedReference) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    SequenceScene scene("VessikLantry.VX_Deflicker", 8, 4, -30, 30,
                        [floatImage](int k) { return Grey(0.4f + 0.01f * float(k), floatImage); });
    scene.Set({{"Reference", 1}, {"Reference Time", 3}, {"Time Step", 25}});
    for (const double t : {1.0, 10.0, -5.0}) {
      SCOPED_TRACE(t);
      const Held out = scene.Render(t);
      const float v = 0.4f + 0.01f * float(t);
      ExpectPixel(out, 2, 1, Fx(v, v, v, 1.0f), 2e-3f);
    }
  }
}

// "Average" reference: the mean of the neighbours that exist; with none the input passes.
TEST(TimeToolsRequest, DeflickerAverageReference) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    // Frame 5 flickers bright; its neighbours are 0.3.
    SequenceScene scene("VessikLantry.VX_Deflicker", 8, 4, 1, 9,
                        [floatImage](int k) { return Grey(k == 5 ? 0.6f : 0.3f, floatImage); });
    scene.Set({{"Reference", 2}, {"Frames before", 2}, {"Frames After", 2}, {"Operation", 0}});
    ExpectPixel(scene.Render(5.0), 1, 1, Fx(0.3f, 0.3f, 0.3f, 1.0f), 2e-4f);
    scene.Set({{"Frames before", 0}, {"Frames After", 0}});
    ExpectPixel(scene.Render(5.0, 1), 1, 1, Fx(0.6f, 0.6f, 0.6f, 1.0f), 2e-4f);
    // Zoned correction over a flat frame brings it to the reference too.
    scene.Set({{"Frames before", 1}, {"Frames After", 1}, {"Type", 1}});
    ExpectPixel(scene.Render(5.0, 4), 3, 2, Fx(0.3f, 0.3f, 0.3f, 1.0f), 2e-4f);
  }
}

// Values the sliders do not stop, typed into inputs that count, divide or size something: every
// request finishes with an image of the right size.
TEST(ImageToolsRequest, TypedExtremesGiveDefinedResults) {
  constexpr double kHuge = 1e9;
  const std::vector<ToolCase> cases = {
      {"VessikLantry.VX_Noise", {{"Size X", 0}, {"Size Y", -3}}},
      {"VessikLantry.VX_Noise", {{"Size", 1}, {"Size X", kHuge}, {"Size Y", 0}, {"Colors", 1}, {"Number of colors", kHuge}}},
      {"VessikLantry.VX_Noise", {{"Colors", 1}, {"Number of colors", -4}}},
      {"VessikLantry.VX_Eat", {{"Length", kHuge}, {"Noise length", kHuge}, {"Left", 1}}},
      {"VessikLantry.VX_Eat", {{"Length", -1}, {"Noise length", 0}}},
      {"VessikLantry.VX_Smear", {{"Length", kHuge}, {"Normalize", kHuge}}},
      {"VessikLantry.VX_Smear", {{"Length", -kHuge}, {"Direction", 1}}},
      {"VessikLantry.VX_MapFilter", {{"Map width", kHuge}, {"Map height", -5}}, "MapMappermap"},
      {"VessikLantry.VX_MapFilter", {{"Map width", 0}, {"Map height", 0}, {"Edges", 7}}, "MapMappermap"},
      {"VessikLantry.VX_Sort", {{"Sort Length", 1}, {"Line Length", 0}, {"Range Seeds", kHuge}, {"Range Seeds Jitter", kHuge}}},
      {"VessikLantry.VX_Sort", {{"Sort Length", 1}, {"Line Length", kHuge}, {"Range Length", -1}, {"Range Min", 0.9}, {"Range Max", 0.1}}},
  };
  // A small picture: the huge settings make long lines for every pixel.
  for (const ToolCase& c : cases) ExpectEveryWayAgrees(c, 16, 10);
}

TEST(ImageToolsRequest, TypedExtremesInStreakAndLightingToolsGiveDefinedResults) {
  constexpr double kHuge = 1e9;
  const std::vector<ToolCase> cases = {
      {"VessikLantry.VX_Beams", {{"Quality", kHuge}, {"Length", kHuge}, {"Brightness", kHuge}}},
      {"VessikLantry.VX_Beams", {{"Quality", -2}, {"Length", -1}, {"Adapt Length To Perspective", -3}}},
      {"VessikLantry.VX_Beams", {{"Perspective Type", 0}, {"Length", 0}}},
      {"VessikLantry.VX_Extrude", {{"Perspective type", 1}, {"Length", 100}, {"Remove lighting detail", kHuge}}},
      {"VessikLantry.VX_Extrude", {{"Length", -kHuge}, {"Importance", -kHuge}}},
      {"VessikLantry.VX_ChannelShifter", {{"Size X 1", 0}, {"Size X 2", kHuge}, {"Blur X 3", kHuge}, {"Overall Effect", -1}}},
      {"VessikLantry.VX_Bevel", {{"Bevel Size", kHuge}, {"Height", 0}}},
      {"VessikLantry.VX_Plastic", {{"Blur size", -5}, {"Height", 0}, {"Type", 1}, {"Height", kHuge}}},
      {"VessikLantry.VX_Relight", {{"Sample Count", kHuge}, {"Shadow Length", kHuge}}},
      {"VessikLantry.VX_Relight", {{"Sample Count", 0}, {"Light Position Z", 0}}},
      {"VessikLantry.VX_MatteCleaner", {{"Size", kHuge}, {"Edge Width", kHuge}, {"Threshold Fine", 0}}},
      {"VessikLantry.VX_MatteCleaner", {{"Size", -3}, {"Softness", 0}}},
      {"VessikLantry.VX_CutAndBleed", {{"Bleed width", kHuge}, {"Cut inner width", -4}}, "Cuttingimage"},
      {"VessikLantry.VX_Border", {{"Enable Drop Shadow", 1}, {"Drop Shadow Blur Size", kHuge}, {"Enable Inner Shadow", 1},
                                   {"Inner Shadow Blur Size", -2}}},
      {"VessikLantry.VX_Combine", {{"Sum Of Fractions", 1}, {"Fraction Merge", -kHuge}}, "Combineimage"},
  };
  // A small picture: the huge settings make long lines for every pixel.
  for (const ToolCase& c : cases) ExpectEveryWayAgrees(c, 16, 10);
}

TEST(TimeToolsRequest, TypedExtremesGiveDefinedResults) {
  struct Case {
    const char* id;
    Settings settings;
    // A base time far outside the sequence has no frame to show: no image, and no failure.
    bool image = true;
  };
  const Case cases[] = {
      {"VessikLantry.VX_Average", {{"Number of frames", 1e9}, {"Number of frames before", 1e9}, {"Frames step", 0}}},
      {"VessikLantry.VX_Average", {{"Number of frames", -3}, {"Number of frames before", -3}}},
      {"VessikLantry.VX_Average", {{"Main Time", 1}, {"Speed", -1e9}}, false},
      {"VessikLantry.VX_Deflicker", {{"Reference", 1}, {"Time Step", 0}, {"Reference Time", 1e30}}},
      {"VessikLantry.VX_Deflicker", {{"Reference", 1}, {"Time Step", -4}, {"Reference Time", -1e9}}},
      {"VessikLantry.VX_Deflicker", {{"Reference", 2}, {"Frames before", 1e9}, {"Frames After", -1}, {"Type", 1},
                                      {"Detail", 0}}},
      {"VessikLantry.VX_Deflicker", {{"Reference", 3}}},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.id) + (floatImage ? " float" : " int"));
      SequenceScene scene(c.id, 8, 4, 1, 9, [floatImage](int k) {
        return ToolScenes::ImageOf(8, 4, [k](int, int) { return Fx(0.1f * float(k), 0.5f, 0.2f, 1); }, floatImage);
      });
      scene.Set(c.settings);
      const Held many = scene.Render(4.0, 8);
      const Held one = scene.Render(5.0, 1);
      ASSERT_EQ(many.AsImage() && one.AsImage(), c.image);
      if (c.image) {
        EXPECT_EQ(many.AsImage()->Width, 8);
      }
    }
}

// "Global" correction measured over the whole frame or over the reference rectangle alone.
TEST(TimeToolsRequest, DeflickerGlobalMeasuresTheFrameOrARectangle) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    // Frame 1, the reference, is 0.3 on the left and 0.2 on the right; the others 0.6 and 0.2.
    SequenceScene scene("VessikLantry.VX_Deflicker", 8, 4, 1, 6, [floatImage](int k) {
      return ToolScenes::ImageOf(8, 4, [k](int x, int) {
        const float v = x < 4 ? (k == 1 ? 0.3f : 0.6f) : 0.2f;
        return Fx(v, v, v, 1.0f);
      }, floatImage);
    });
    scene.Set({{"Reference Time", 1}});
    // Whole frames: the means are 0.25 and 0.4.
    Held all = scene.Render(5.0);
    ExpectPixel(all, 1, 1, Fx(0.375f, 0.375f, 0.375f, 1.0f), 2e-4f);
    ExpectPixel(all, 6, 1, Fx(0.125f, 0.125f, 0.125f, 1.0f), 2e-4f);
    // The left half alone: 0.3 against 0.6 halves the frame.
    scene.Set({{"Based On", 1}, {"Rectangle Reference Width", 0.5}, {"Rectangle Reference Height", 1.0}});
    scene.tool.Input("Rectangle Reference").SetPoint(0.25, 0.5);
    Held left = scene.Render(4.0);
    ExpectPixel(left, 1, 1, Fx(0.3f, 0.3f, 0.3f, 1.0f), 2e-4f);
    ExpectPixel(left, 6, 1, Fx(0.1f, 0.1f, 0.1f, 1.0f), 2e-4f);
    // "Add" shifts by the difference of the means instead (float images below 0, integer ones
    // clamped there).
    scene.Set({{"Operation", 0}});
    const Held shifted = scene.Render(3.0);
    ExpectPixel(shifted, 1, 1, Fx(0.3f, 0.3f, 0.3f, 1.0f), 2e-4f);
    const float right = floatImage ? -0.1f : 0.0f;
    ExpectPixel(shifted, 6, 1, Fx(right, right, right, 1.0f), 2e-4f);
  }
}
