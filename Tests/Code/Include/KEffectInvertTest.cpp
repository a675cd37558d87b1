/*
 * Tests the Invert effect: its one "Type" parameter with three button items, its menu texts, the
 * per-colour function on float and on 16-bit colours, and the whole effect run through the test
 * runner on both image depths. The float and integer cases share one input, (0.2, 0.4, 0.6, 1),
 * which is 13107, 26214 and 39321 in 16-bit codes, so their expected results mirror each other.
 */
#include "KEffectInvert.h"

#include <gtest/gtest.h>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

TEST(KEffectInvertTest, DeclaresType) {
  KEffectInvert effect;
  ExpectDeclarations(effect, {
                                 {"Invert", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
                                 {"Type", "InTy", KPT_Int, KCT_Buttons, 0, &effect.type, 0, 0, 0,
                                  {"Color", "Luminance", "Hue"}},
                             });
  EXPECT_EQ(effect.type, KEffectInvert::kColor);
  EXPECT_EQ(effect.ProcessType(), 0);
  EXPECT_TRUE(effect.Init(nullptr));
  ExpectNoMessages(effect);
}

TEST(KEffectInvertTest, MenuTexts) {
  EXPECT_STREQ(KEffectInvert::Category(), "Talvix\\Image Color");
  EXPECT_STREQ(KEffectInvert::Name(KProcessNameType(0)), "Inv");
  EXPECT_STREQ(KEffectInvert::Name(KProcessNameType(1)), "Invert");
  EXPECT_STREQ(KEffectInvert::Name(KProcessNameType(2)), "Invert color, luminance or hue");
  // A name type outside 0 to 2, here -1, falls back to the plain name "Invert".
  EXPECT_STREQ(KEffectInvert::Name(KProcessNameType(-1)), "Invert");
}

// Alpha is inverted in every mode; a type no item stands for inverts each channel.
TEST(KEffectInvertTest, FloatPath) {
  struct Case {
    int type;
    KColor expected;
  };
  const KColor in(0.2f, 0.4f, 0.6f, 1.0f);
  // With m the channel mean (0.4 here), the expected values follow c + (1 - 2m) for luminance,
  // giving 0.2 + 0.2 = 0.4, and 2m - c for hue, giving 0.8 - 0.2 = 0.6.
  const Case cases[] = {
      {KEffectInvert::kColor, KColor(0.8f, 0.6f, 0.4f, 0)},
      {KEffectInvert::kLuminance, KColor(0.4f, 0.6f, 0.8f, 0)},
      {KEffectInvert::kHue, KColor(0.6f, 0.4f, 0.2f, 0)},
      {5, KColor(0.8f, 0.6f, 0.4f, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KEffectInvert effect;
    effect.type = c.type;
    ExpectNear(effect.F(in), c.expected);
  }
}

// Brightness and hue inversions clamp each colour channel to 0..65535; alpha is 65535 − a.
TEST(KEffectInvertTest, IntegerPath) {
  struct Case {
    int type;
    KColor32 in, expected;
  };
  // The clamps at work: for (0, 0, 65535) m is 21845, so blue becomes 65535 + 21845, held to
  // 65535; for (65535, 0, 0) the hue red is 43690 - 65535, held to 0.
  const Case cases[] = {
      {KEffectInvert::kColor, {13107, 26214, 39321, 65535}, {52428, 39321, 26214, 0}},
      {KEffectInvert::kLuminance, {13107, 26214, 39321, 65535}, {26214, 39321, 52428, 0}},
      {KEffectInvert::kLuminance, {0, 0, 65535, 65535}, {21845, 21845, 65535, 0}},
      {KEffectInvert::kHue, {13107, 26214, 39321, 65535}, {39321, 26214, 13107, 0}},
      {KEffectInvert::kHue, {65535, 0, 0, 1000}, {0, 43690, 43690, 64535}},
      {5, {1, 2, 3, 4}, {65534, 65533, 65532, 65531}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    KEffectInvert effect;
    effect.type = c.type;
    ExpectColor(effect.F(c.in), c.expected);
  }
}

// Inverting the colour twice through the runner gives the source back exactly, on one thread and
// on eight; one pass turns the worked pixel into its complement.
TEST(KEffectInvertTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    KEffectInvert effect;
    std::unique_ptr<KImage> source = PatternImage(depth, {Px(13107, 26214, 39321, 65535)});
    const std::unique_ptr<KImage> once = RunOnOneAndEight(effect, *source);
    const Dovado::FltPixel p = ReadFloat(*once, 0, 0);
    EXPECT_NEAR(p.R, 0.8f, 1e-6f);
    EXPECT_NEAR(p.G, 0.6f, 1e-6f);
    EXPECT_NEAR(p.B, 0.4f, 1e-6f);
    EXPECT_NEAR(p.A, 0.0f, 1e-6f);
    // Only the 16-bit image is run a second time and compared exactly with the source.
    if (depth == Depth::Int16) {
      const std::unique_ptr<KImage> twice = RunOnOneAndEight(effect, *once);
      EXPECT_TRUE(SamePixels(*twice, *source));
    }
  }
}
