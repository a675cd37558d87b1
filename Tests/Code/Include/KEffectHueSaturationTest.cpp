/*
 * These tests cover the hue/saturation/lightness colour correction. They check its declared
 * sliders and menu texts, whether Init reports a change, the float and integer pixel paths, and
 * settings beyond the sliders or not numbers. They also run it through the runner on one and eight
 * threads. Each test first writes the target fields and calls Init, then F, so Init must run
 * before any pixel is corrected.
 */
#include "KEffectHueSaturation.h"

#include <gtest/gtest.h>

#include <limits>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

namespace {

// The defaults are the identity correction: no hue turn, multipliers 1, additions 0 and colorize
// off. The "defaults" case shows that Init answers false for them.
struct Settings {
  float hue = 0.0f;
  float saturationMultiply = 1.0f;
  float saturationAdd = 0.0f;
  float lightnessMultiply = 1.0f;
  float lightnessAdd = 0.0f;
  bool colorize = false;
};

// Targets written as a request writes them; Init's answer comes back.
bool Prepare(KEffectHueSaturation& effect, const Settings& s) {
  effect.hue = s.hue;
  effect.saturationMultiply = s.saturationMultiply;
  effect.saturationAdd = s.saturationAdd;
  effect.lightnessMultiply = s.lightnessMultiply;
  effect.lightnessAdd = s.lightnessAdd;
  effect.colorize = s.colorize;
  // Init is given no image, so its answer depends only on the fields just written.
  return effect.Init(nullptr);
}

// Builds settings that differ from the defaults only in hue and, if asked, colorize.
Settings Hue(float h, bool colorize = false) {
  Settings s;
  s.hue = h;
  s.colorize = colorize;
  return s;
}

}  // namespace

TEST(KEffectHueSaturationTest, DeclaresSlidersAndColorize) {
  KEffectHueSaturation effect;
  ExpectDeclarations(
      effect, {
                  {"Hue/Saturation", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
                  {"Hue", "sHue", KPT_Float, KCT_Slider, kSoftMinMax, &effect.hue, 0, -1, 1, {}},
                  {"Saturation Multiply", "sSaM", KPT_Float, KCT_Slider, kSoftMax, &effect.saturationMultiply, 1,
                   0, 2, {}},
                  {"Saturation Add", "sSat", KPT_Float, KCT_Slider, kSoftMinMax, &effect.saturationAdd, 0, -1, 1, {}},
                  {"Lightness Multiply", "sLiM", KPT_Float, KCT_Slider, kSoftMax, &effect.lightnessMultiply, 1, 0,
                   2, {}},
                  {"Lightness Add", "sLig", KPT_Float, KCT_Slider, kSoftMinMax, &effect.lightnessAdd, 0, -1, 1, {}},
                  {"Colorize", "cCol", KPT_Bool, KCT_Checkbox, 0, &effect.colorize, 0, 0, 0, {}},
              });
  // Walks to the last declared parameter, the Colorize checkbox, to check that it spans one
  // column.
  const KParameter* colorize = effect.FirstParameter();
  while (colorize->Next()) colorize = colorize->Next();
  EXPECT_EQ(colorize->columns, 1.0f);
  EXPECT_EQ(effect.ProcessType(), 0);
  ExpectNoMessages(effect);
}

TEST(KEffectHueSaturationTest, MenuTexts) {
  EXPECT_STREQ(KEffectHueSaturation::Category(), "Talvix\\Image Color");
  EXPECT_STREQ(KEffectHueSaturation::Name(KProcessNameType(0)), "HSL");
  EXPECT_STREQ(KEffectHueSaturation::Name(KProcessNameType(1)), "Hue/Saturation");
  EXPECT_STREQ(KEffectHueSaturation::Name(KProcessNameType(2)),
               "A simple color correcting tool, operating in HLS color space");
  EXPECT_STREQ(KEffectHueSaturation::Name(KProcessNameType(3)), "Hue/Saturation");
}

// Init answers false only when nothing would change; a setting that is not a number changes
// nothing either.
TEST(KEffectHueSaturationTest, InitTellsWhetherAnythingChanges) {
  struct Case {
    const char* what;
    Settings settings;
    bool changes;
  };
  // Each setting moves a single field off its default, so every case tests one trigger for Init.
  Settings defaults, hue, satMul, satAdd, lightMul, lightAdd, colorize, notNumbers;
  hue.hue = 0.1f;
  satMul.saturationMultiply = 0.9f;
  satAdd.saturationAdd = -0.1f;
  lightMul.lightnessMultiply = 1.1f;
  lightAdd.lightnessAdd = 0.1f;
  colorize.colorize = true;
  notNumbers.hue = kNaN;
  notNumbers.saturationMultiply = kNaN;
  // An infinite lightness add is also left out, so this case still expects no change.
  notNumbers.lightnessAdd = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"defaults", defaults, false},
      {"hue", hue, true},
      {"saturation multiply", satMul, true},
      {"saturation add", satAdd, true},
      {"lightness multiply", lightMul, true},
      {"lightness add", lightAdd, true},
      {"colorize", colorize, true},
      {"not numbers", notNumbers, false},
  };
  for (const Case& c : cases) {
    KEffectHueSaturation effect;
    EXPECT_EQ(Prepare(effect, c.settings), c.changes) << c.what;
  }
}

TEST(KEffectHueSaturationTest, FloatPath) {
  struct Case {
    const char* what;
    Settings settings;
    KColor in, expected;
  };
  Settings desaturate, greyByAdd, darken, brighten, lighterAndOpaquer;
  desaturate.saturationMultiply = 0.0f;
  greyByAdd.saturationAdd = -1.0f;
  darken.lightnessMultiply = 0.0f;
  brighten.lightnessMultiply = 2.0f;
  lighterAndOpaquer.lightnessAdd = 0.2f;
  // A hue of 0.5 moves red (hue 0) to 0.5, cyan. A hue of -1/3 gives -1/3, which wraps to 2/3,
  // blue. With colorize, (0.8, 0.2, 0.2) has lightness 0.5 and saturation 0.6; its hue is set to
  // -0.5, wrapped to 0.5, which gives (0.2, 0.8, 0.8). Taking saturation to 0 leaves grey at the
  // lightness, 0.5 for both inputs here.
  const Case cases[] = {
      {"half a turn makes red cyan", Hue(0.5f), KColor(1, 0, 0, 1), KColor(0, 1, 1, 1)},
      {"a third of a turn makes red green", Hue(1.0f / 3.0f), KColor(1, 0, 0, 0.5f), KColor(0, 1, 0, 0.5f)},
      {"turning back wraps below 0", Hue(-1.0f / 3.0f), KColor(1, 0, 0, 1), KColor(0, 0, 1, 1)},
      {"colorize sets the hue", Hue(-0.5f, true), KColor(0.8f, 0.2f, 0.2f, 1), KColor(0.2f, 0.8f, 0.8f, 1)},
      {"colorize leaves grey", Hue(-0.5f, true), KColor(0.3f, 0.3f, 0.3f, 0.4f), KColor(0.3f, 0.3f, 0.3f, 0.4f)},
      {"saturation multiply 0", desaturate, KColor(1, 0, 0, 1), KColor(0.5f, 0.5f, 0.5f, 1)},
      {"saturation add -1", greyByAdd, KColor(0, 0.5f, 1, 1), KColor(0.5f, 0.5f, 0.5f, 1)},
      {"lightness multiply 0", darken, KColor(0.2f, 0.6f, 0.9f, 1), KColor(0, 0, 0, 1)},
      {"lightness clamps at 1", brighten, KColor(0.75f, 0.75f, 0.75f, 1), KColor(1, 1, 1, 1)},
      // Lightness Add raises alpha as well.
      {"lightness add", lighterAndOpaquer, KColor(0.5f, 0.5f, 0.5f, 0.5f), KColor(0.7f, 0.7f, 0.7f, 0.7f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectHueSaturation effect;
    Prepare(effect, c.settings);
    ExpectNear(effect.F(c.in), c.expected, 1e-5f);
  }
}

// The integer path corrects the colour as fractions of 65535 and converts back with clamping and
// truncation.
TEST(KEffectHueSaturationTest, IntegerPath) {
  struct Case {
    const char* what;
    Settings settings;
    KColor32 in, expected;
  };
  Settings desaturate, lighter, darker;
  desaturate.saturationMultiply = 0.0f;
  lighter.lightnessAdd = 0.2f;
  darker.lightnessAdd = -0.5f;
  // Desaturated red has lightness 0.5, and 0.5 x 65535 = 32767.5 truncates to 32767. Adding 0.2 to
  // black gives 0.2 x 65535 = 13107 in every channel, alpha included. Starting from 13107 (0.2),
  // adding -0.5 clamps to 0.
  const Case cases[] = {
      {"half a turn makes red cyan", Hue(0.5f), {65535, 0, 0, 65535}, {0, 65535, 65535, 65535}},
      // The way back truncates: the low channel's 0.2 lands a hair below 13107, and alpha 1000 on 999.
      {"colorize sets the hue", Hue(-0.5f, true), {52428, 13107, 13107, 1000}, {13106, 52428, 52428, 999}},
      {"saturation multiply 0", desaturate, {65535, 0, 0, 65535}, {32767, 32767, 32767, 65535}},
      {"lightness add raises alpha", lighter, {0, 0, 0, 0}, {13107, 13107, 13107, 13107}},
      {"lightness and alpha stay within range", darker, {13107, 13107, 13107, 13107}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectHueSaturation effect;
    Prepare(effect, c.settings);
    ExpectColor(effect.F(c.in), c.expected);
  }
}

// The correction wraps a shifted hue by one turn only; a hue typed beyond a full turn (the
// slider's limits do not bound the value) still lands on the right colour, and a setting that is
// not a number is left out instead of turning pixels into NaN.
TEST(KEffectHueSaturationTest, ValuesBeyondTheSliderOrNotNumbers) {
  struct Case {
    const char* what;
    Settings settings;
  };
  Settings notNumbers = Hue(0.5f);
  notNumbers.saturationAdd = kNaN;
  notNumbers.lightnessMultiply = kNaN;
  notNumbers.lightnessAdd = kNaN;
  // Both 3.5 and -2.5 turns must land on half a turn, which turns red into cyan. The not-numbers
  // case keeps its hue of 0.5, so Init still reports a change and the NaN settings must not touch
  // the result.
  const Case cases[] = {
      {"three and a half turns", Hue(3.5f)},
      {"minus two and a half turns", Hue(-2.5f)},
      {"colorize at three and a half turns", Hue(3.5f, true)},
      {"colorize at minus two and a half turns", Hue(-2.5f, true)},
      {"not numbers", notNumbers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectHueSaturation effect;
    ASSERT_TRUE(Prepare(effect, c.settings));
    const KColor out = effect.F(KColor(1, 0, 0, 1));
    EXPECT_NEAR(out.r, 0.0f, 1e-5f);
    EXPECT_NEAR(out.g, 1.0f, 1e-5f);
    EXPECT_NEAR(out.b, 1.0f, 1e-5f);
    EXPECT_NEAR(out.a, 1.0f, 1e-5f);
  }
}

// With nothing to change the runner copies the image untouched; with a hue shift it gives the
// same result on one thread and on eight, the worked pixel turning from red to cyan.
TEST(KEffectHueSaturationTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    // PatternImage receives a single opaque red pixel; pixel (0, 0) below is read back as floats
    // for both depths.
    std::unique_ptr<KImage> source = PatternImage(depth, {Px(65535, 0, 0, 65535)});

    KEffectHueSaturation untouched;
    // With default settings nothing changes, so the output must equal the source pixel for pixel.
    const std::unique_ptr<KImage> copy = RunOnOneAndEight(untouched, *source);
    EXPECT_TRUE(SamePixels(*copy, *source));

    KEffectHueSaturation shifted;
    shifted.hue = 0.5f;
    const std::unique_ptr<KImage> out = RunOnOneAndEight(shifted, *source);
    const Dovado::FltPixel p = ReadFloat(*out, 0, 0);
    EXPECT_NEAR(p.R, 0.0f, 1e-5f);
    EXPECT_NEAR(p.G, 1.0f, 1e-5f);
    EXPECT_NEAR(p.B, 1.0f, 1e-5f);
    EXPECT_NEAR(p.A, 1.0f, 1e-5f);
    // The hue-shifted output must differ from the source, which shows the runner ran the
    // correction on this pass.
    EXPECT_FALSE(SamePixels(*out, *source));
  }
}
