// The Threshold and Recolor tools end to end through the host: their worked examples on integer
// and float images, the same image with multi-threading on one worker, eight, or off, the inputs
// their locks and counts show and hide, and settings the slider limits do not stop.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ToolScenes;
using Dovado::FltPixel;

namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 2;

// Premultiplied colours in 0 to 1 terms, one a pixel in row order.
using Colours = std::vector<FltPixel>;

Dovado::Image* ImageOf(const Colours& colours, bool floatImage) {
  const auto at = [&colours](int x, int y) { return colours[size_t(y * kWidth + x) % colours.size()]; };
  return ToolScenes::ImageOf(kWidth, kHeight, at, floatImage);
}

// Lightness 0.2, 0.45, 0.6 (alpha 0.3), 0.75, 0.9, 1, 0 and 0.75 across the frame.
const Colours kGreys = {Fx(0.2f, 0.2f, 0.2f, 1), Fx(0.45f, 0.45f, 0.45f, 1), Fx(0.6f, 0.6f, 0.6f, 0.3f),
                        Fx(0.5f, 1.0f, 0.75f, 1), Fx(0.9f, 0.9f, 0.9f, 1), Fx(1, 1, 1, 1),
                        Fx(0, 0, 0, 0),          Fx(0.75f, 0.75f, 0.75f, 1)};

// The tool with these settings on integer and float images: every way of rendering agrees.
void ExpectThreadingAgrees(const char* id, const Colours& colours, const Settings& settings) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene(id, ImageOf(colours, floatImage));
    scene.Set(settings);
    RenderEveryWay(scene);
  }
}

}  // namespace

// Defaults: lightness above 0.5 gives opaque white, at or below it transparent black.
TEST(ThresholdRequest, DefaultsClipAtHalfOnBothDepths) {
  const float expected[] = {0, 0, 1, 1, 1, 1, 0, 1};
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Threshold", ImageOf(kGreys, floatImage));
    const Held out = scene.harness.Render(scene.tool);
    ASSERT_TRUE(out.AsImage());
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const float v = expected[i];
      ExpectPixel(out, i % kWidth, i / kWidth, Fx(v, v, v, v), 0.0f);
    }
    scene.tool.Input("Invert").Set(1.0);
    const Held inverted = scene.harness.Render(scene.tool);
    ExpectPixel(inverted, 0, 0, Fx(1, 1, 1, 1), 0.0f);
    ExpectPixel(inverted, 1, 1, Fx(0, 0, 0, 0), 0.0f);
  }
}

// Repeat 1.5 with ping-pong over a band of softness 1: the output rises to 1 and falls back to
// the end value 0.5. Repeat 2 without ping-pong rises twice and ends at 1.
TEST(ThresholdRequest, SoftBandsRepeatAndPingPong) {
  struct Case {
    const char* what;
    double repeat;
    bool pingPong;
    float expected[8];
  };
  const Case cases[] = {
      {"ping-pong 1.5", 1.5, true, {0.3f, 0.675f, 0.9f, 0.875f, 0.65f, 0.5f, 0.0f, 0.875f}},
      {"saw 2", 2.0, false, {0.4f, 0.9f, 0.2f, 0.5f, 0.8f, 1.0f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases)
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (floatImage ? " float" : " int"));
      Scene scene("VessikLantry.VX_Threshold", ImageOf(kGreys, floatImage));
      scene.tool.Input("Softness").Set(1.0);
      scene.tool.Input("Repeat").Set(c.repeat);
      scene.tool.Input("Ping-pong").Set(c.pingPong ? 1.0 : 0.0);
      const Held out = scene.harness.Render(scene.tool);
      ASSERT_TRUE(out.AsImage());
      for (int i = 0; i < kWidth * kHeight; ++i) {
        SCOPED_TRACE(i);
        const float v = c.expected[i];
        ExpectPixel(out, i % kWidth, i / kWidth, Fx(v, v, v, v), 1e-4f);
      }
    }
}

// "Each" with unlocked thresholds tests every channel against its own value.
TEST(ThresholdRequest, EachChannelAgainstItsOwnThreshold) {
  Scene scene("VessikLantry.VX_Threshold", ImageOf({Fx(0.3f, 0.45f, 0.7f, 0.9f)}, false));
  scene.Set({{"Channel used as threshold", 5.0},
             {"Lock threshold for all color channels", 0.0},
             {"Threshold", 0.2},
             {"Threshold Green", 0.5},
             {"Threshold Blue", 0.8},
             {"Threshold Alpha", 0.85}});
  const Held out = scene.harness.Render(scene.tool);
  ExpectPixel(out, 2, 1, Fx(1, 0, 0, 1), 0.0f);
}

TEST(ThresholdRequest, ThreadingDoesNotChangeTheResult) {
  ExpectThreadingAgrees("VessikLantry.VX_Threshold", kGreys, {{"Softness", 0.6}, {"Repeat", 3.3}});
}

// Each lock shows its group's per-channel inputs while it is off. The per-channel softness
// sliders start visible, the threshold and repeat ones hidden.
TEST(ThresholdRequest, LocksShowAndHideTheirInputs) {
  Scene scene("VessikLantry.VX_Threshold", ImageOf(kGreys, false));
  const auto visible = [&scene](const char* input) { return scene.tool.Input(input)->IsVisible(); };
  struct Group {
    const char* lock;
    std::vector<const char*> inputs;
    bool visibleAtFirst;
  };
  const Group groups[] = {
      {"Lock threshold for all color channels", {"Threshold Green", "Threshold Blue", "Threshold Alpha"}, false},
      {"Lock Softness for all color channels", {"Softness Green", "Softness Blue", "Softness Alpha"}, true},
      {"Lock Repeat for all color channels",
       {"Repeat Green", "Ping-pong Green", "Repeat Blue", "Ping-pong Blue", "Repeat Alpha", "Ping-pong Alpha"},
       false},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.lock);
    for (const char* input : g.inputs) EXPECT_EQ(visible(input), g.visibleAtFirst) << input;
    scene.tool.Input(g.lock).Set(0.0);
    for (const char* input : g.inputs) EXPECT_TRUE(visible(input)) << input;
    scene.tool.Input(g.lock).Set(1.0);
    for (const char* input : g.inputs) EXPECT_FALSE(visible(input)) << input;
  }
  EXPECT_TRUE(visible("Threshold"));
  EXPECT_TRUE(visible("Repeat"));
  EXPECT_TRUE(visible("Ping-pong"));
}

// The softness and repeat sliders bound only their scale, so an infinite value reaches the tool:
// the step then passes the image through instead of turning every pixel into NaN.
TEST(ThresholdRequest, InfiniteSettingsPassTheImageThrough) {
  for (const char* input : {"Softness", "Repeat"})
    for (const bool floatImage : {false, true}) {
      SCOPED_TRACE(std::string(input) + (floatImage ? " float" : " int"));
      Scene scene("VessikLantry.VX_Threshold", ImageOf(kGreys, floatImage));
      scene.tool.Input(input).Set(std::numeric_limits<double>::infinity());
      const Held out = scene.harness.Render(scene.tool);
      ASSERT_TRUE(out.AsImage());
      Dovado::Image* original = ImageOf(kGreys, floatImage);
      EXPECT_EQ(CompareImages(out.AsImage(), original), "");
      original->Recycle();
    }
}

// ---- Recolor ----

const float kGrey1 = 1.0f / 64.0f;

// Red, a near black half transparent, an opaque grey of pair 2, an unmatched blue, ...
const Colours kSwatches = {Fx(1, 0, 0, 1),      Fx(0.004f, 0.0f, 0.0f, 0.5f), Fx(kGrey1, kGrey1, kGrey1, 1),
                           Fx(0.2f, 0.4f, 0.9f, 1), Fx(0.25f, 0.25f, 0.25f, 0.5f), Fx(0, 1, 0, 1),
                           Fx(0, 0, 0, 0),       Fx(0.6f, 0.6f, 0.6f, 1)};

// With the defaults an opaque image stays as it is, while a half-transparent near black becomes
// opaque black; "Clear" keeps only the greys of the three pairs.
TEST(RecolorRequest, DefaultsAndClear) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Recolor", ImageOf(kSwatches, floatImage));
    const Held out = scene.harness.Render(scene.tool);
    ASSERT_TRUE(out.AsImage());
    ExpectPixel(out, 0, 0, Fx(1, 0, 0, 1), 1e-4f);
    ExpectPixel(out, 1, 0, Fx(0, 0, 0, 1), 0.0f);
    ExpectPixel(out, 2, 0, Fx(kGrey1, kGrey1, kGrey1, 1), 1e-4f);
    ExpectPixel(out, 3, 0, Fx(0.2f, 0.4f, 0.9f, 1), 1e-4f);

    scene.tool.Input("Other Pixels").Set(1.0);
    const Held cleared = scene.harness.Render(scene.tool);
    ExpectPixel(cleared, 0, 0, Fx(0, 0, 0, 0), 0.0f);
    ExpectPixel(cleared, 1, 0, Fx(0, 0, 0, 1), 0.0f);
    ExpectPixel(cleared, 2, 0, Fx(kGrey1, kGrey1, kGrey1, 1), 1e-4f);
    ExpectPixel(cleared, 3, 1, Fx(0, 0, 0, 0), 0.0f);
  }
}

// Pairs tried in order: red and green replaced by their "to" colours (alpha included).
TEST(RecolorRequest, PairsReplaceTheWholeColour) {
  for (const bool floatImage : {false, true}) {
    SCOPED_TRACE(floatImage ? "float" : "int");
    Scene scene("VessikLantry.VX_Recolor", ImageOf(kSwatches, floatImage));
    scene.Set({{"Number of colors", 2.0},
               {"ColorFrom1Red", 1.0},
               {"ColorTo1Blue", 1.0},
               {"ColorFrom2Green", 1.0},
               {"ColorFrom2Red", 0.0},
               {"ColorFrom2Blue", 0.0},
               {"ColorTo2Red", 1.0},
               {"ColorTo2Green", 1.0},
               {"ColorTo2Blue", 0.0},
               {"ColorTo2Alpha", 0.5}});
    const Held out = scene.harness.Render(scene.tool);
    ASSERT_TRUE(out.AsImage());
    ExpectPixel(out, 0, 0, Fx(0, 0, 1, 1), 0.0f);
    ExpectPixel(out, 1, 1, Fx(1, 1, 0, 0.5f), 1e-4f);
    // Pair 2 now matches green only, so the grey of the default pair 2 is kept as it was.
    ExpectPixel(out, 2, 0, Fx(kGrey1, kGrey1, kGrey1, 1), 1e-4f);
  }
}

// The tool's own "Pre-Divide / Post-Multiply" shares its label with the standard input on the
// control page; the host gives the second one a numbered ID, and that standard input alone
// decides whether colours are compared un-premultiplied.
TEST(RecolorRequest, TheStandardPreDivideInputDecides) {
  Scene scene("VessikLantry.VX_Recolor", ImageOf(kSwatches, true));
  scene.tool.Input("Number of colors").Set(1.0);
  for (const char* c : {"ColorFrom1Red", "ColorFrom1Green", "ColorFrom1Blue"}) scene.tool.Input(c).Set(0.5);
  scene.tool.Input("ColorTo1Red").Set(1.0);
  scene.tool.Input("ColorTo1Green").Set(0.0);
  scene.tool.Input("ColorTo1Blue").Set(0.0);
  // The premultiplied (0.25, 0.25, 0.25, 0.5) is the grey 0.5 once divided by its alpha; the
  // opaque red it becomes is multiplied by that alpha again.
  scene.tool.Input("PreDividePostMultiply").Set(1.0);
  const Held own = scene.harness.Render(scene.tool);
  ExpectPixel(own, 0, 1, Fx(0.25f, 0.25f, 0.25f, 0.5f), 1e-6f);
  scene.tool.Input("PreDividePostMultiply2").Set(1.0);
  const Held standard = scene.harness.Render(scene.tool);
  ExpectPixel(standard, 0, 1, Fx(0.5f, 0, 0, 1), 1e-6f);
}

TEST(RecolorRequest, ThreadingDoesNotChangeTheResult) {
  ExpectThreadingAgrees("VessikLantry.VX_Recolor", kSwatches, {{"Other Pixels", 1.0}, {"Tolerance", 0.05}});
}

// "Number of colors" 5 shows pairs 1 to 5 and hides pairs 6 to 64; back at 63 all but the last
// are shown again.
TEST(RecolorRequest, NumberOfColorsShowsItsPairs) {
  Scene scene("VessikLantry.VX_Recolor", ImageOf(kSwatches, false));
  const auto visible = [&scene](const std::string& input) { return scene.tool.Input(input.c_str())->IsVisible(); };
  scene.tool.Input("Number of colors").Set(5.0);
  for (int k = 1; k <= 64; ++k) {
    EXPECT_EQ(visible("ColorFrom" + std::to_string(k) + "Red"), k <= 5) << k;
    EXPECT_EQ(visible("ColorTo" + std::to_string(k) + "Red"), k <= 5) << k;
  }
  scene.tool.Input("Number of colors").Set(63.0);
  EXPECT_TRUE(visible("ColorFrom63Red"));
  EXPECT_TRUE(visible("ColorTo6Red"));
  EXPECT_FALSE(visible("ColorTo64Red"));
}
