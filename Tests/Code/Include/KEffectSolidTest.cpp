/*
 * Checks the solid-colour effect, which combines each pixel with one set colour by replacing,
 * adding, subtracting, multiplying or dividing. It is checked through its declared inputs, its
 * menu texts and its per-colour F on the 16-bit integer and float paths. Each case writes the type
 * and colour targets and calls Init before F, as Prepare does. Tables of worked pixels pin down
 * clamping, truncation and the handling of zero and NaN channels. The last test runs the effect
 * through the runner on one and eight threads and compares every output pixel with F.
 */
#include "KEffectSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KColorToolTestSupport.h"

using namespace KColorToolTests;
using namespace KImageTests;

namespace {

// Half grey gives color32 channels of 32767 (0.5 × 65535 = 32767.5, truncated), the value the
// integer cases below are worked from.
const KColor kHalfGrey(0.5f, 0.5f, 0.5f, 1.0f);

void ExpectColor32(const KColor32& c, const KColor32& e) {
  EXPECT_EQ(c.r, e.r);
  EXPECT_EQ(c.g, e.g);
  EXPECT_EQ(c.b, e.b);
  EXPECT_EQ(c.a, e.a);
}

void ExpectColor(const KColor& c, const KColor& e) {
  EXPECT_FLOAT_EQ(c.r, e.r);
  EXPECT_FLOAT_EQ(c.g, e.g);
  EXPECT_FLOAT_EQ(c.b, e.b);
  EXPECT_FLOAT_EQ(c.a, e.a);
}

// The effect set up as a request would leave it: targets written, then Init.
void Prepare(KEffectSolid& effect, int type, const KColor& colour) {
  effect.type = type;
  effect.color = colour;
  // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on, but it is
  // already marked failed.
  ASSERT_TRUE(effect.Init(nullptr));
}

}  // namespace

TEST(KEffectSolidTest, DeclaresColourAndType) {
  KEffectSolid effect;
  ExpectDeclarations(effect, {
                                 {"Color", "", KPT_None, KCT_Chapter, 0, nullptr, 0, 0, 0, {}},
                                 {"Color", "ColR", KPT_Color, KCT_Color, 0, &effect.color, 0, 0, 0, {}},
                                 {"Type", "InTy", KPT_Int, KCT_Buttons, 0, &effect.type, 0, 0, 0,
                                  {"Replace", "Add", "Subtract", "Multiply", "Divide"}},
                             });
  // The colour parameter follows the chapter heading; its first id is ColR, checked above, and ids
  // 1 to 3 name the other three channels.
  const KParameter* colour = effect.FirstParameter()->Next();
  EXPECT_EQ(colour->ids[1], KId("ColG"));
  EXPECT_EQ(colour->ids[2], KId("ColB"));
  EXPECT_EQ(colour->ids[3], KId("ColA"));
  EXPECT_EQ(colour->controlGroup, 11);
  ExpectColor(colour->defaultColor, KColor(1, 1, 1, 1));
  // The defaults are in the targets from the start.
  ExpectColor(effect.color, KColor(1, 1, 1, 1));
  EXPECT_EQ(effect.type, KEffectSolid::kReplace);
  EXPECT_EQ(effect.ProcessType(), 0);
  ExpectNoMessages(effect);
}

TEST(KEffectSolidTest, MenuTexts) {
  EXPECT_STREQ(KEffectSolid::Category(), "Talvix\\Image Color");
  EXPECT_STREQ(KEffectSolid::Name(KProcessNameType(0)), "Col");
  EXPECT_STREQ(KEffectSolid::Name(KProcessNameType(1)), "Color");
  EXPECT_STREQ(KEffectSolid::Name(KProcessNameType(2)), "Simple tool for easy fading to a certain color");
  EXPECT_STREQ(KEffectSolid::Name(KProcessNameType(7)), "Color");
}

TEST(KEffectSolidTest, InitConvertsTheColourForTheIntegerPath) {
  KEffectSolid effect;
  Prepare(effect, KEffectSolid::kReplace, KColor(-0.1f, 1.2f, 0.5f, 1.0f));
  // Each channel is clamped to 0..1 before scaling: -0.1 becomes 0, 1.2 becomes 65535, and 0.5
  // gives 32767.5, truncated to 32767.
  ExpectColor32(effect.color32, KColor32(0, 65535, 32767, 65535));
}

// Every type on the integer path: results are clamped to 0..65535, products and quotients
// truncate, and a zero channel of the colour leaves that channel alone when dividing.
TEST(KEffectSolidTest, IntegerPath) {
  struct Case {
    const char* what;
    int type;
    KColor colour;
    KColor32 in, expected;
  };
  // Worked against half grey (32767): add clamps 40000 + 32767 to 65535. Subtract gives 40000 -
  // 32767 = 7233 and 65535 - 32767 = 32768, while 1000 stops at 0. Multiply takes 40000 × 32767 /
  // 65535 = 19999.7 down to 19999. Divide takes 16384 × 65535 / 32767 = 32768.99 down to 32768,
  // and 40000 clamps. With colour (0, 0.5, 0.5, 0), division leaves red and alpha alone and
  // doubles the rest (100 → 200). Type 9 matches no type and passes the pixel through.
  const Case cases[] = {
      {"replace by default white", KEffectSolid::kReplace, KColor(1, 1, 1, 1), {1, 2, 3, 0},
       {65535, 65535, 65535, 65535}},
      {"add clamps above", KEffectSolid::kAdd, kHalfGrey, {40000, 0, 100, 65535}, {65535, 32767, 32867, 65535}},
      {"subtract never below 0", KEffectSolid::kSubtract, kHalfGrey, {1000, 40000, 65535, 65535},
       {0, 7233, 32768, 0}},
      {"multiply halves", KEffectSolid::kMultiply, kHalfGrey, {65535, 40000, 0, 65535}, {32767, 19999, 0, 65535}},
      {"divide", KEffectSolid::kDivide, kHalfGrey, {16384, 40000, 0, 65535}, {32768, 65535, 0, 65535}},
      {"divide by a zero channel", KEffectSolid::kDivide, KColor(0, 0.5f, 0.5f, 0), {12345, 100, 200, 4000},
       {12345, 200, 400, 4000}},
      {"unknown type", 9, kHalfGrey, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectSolid effect;
    Prepare(effect, c.type, c.colour);
    ExpectColor32(effect.F(c.in), c.expected);
  }
}

// The float path does not clamp.
TEST(KEffectSolidTest, FloatPath) {
  struct Case {
    const char* what;
    int type;
    KColor colour, in, expected;
  };
  // Nothing is clamped here: replace keeps 1.5 and -0.5, add takes alpha to 2, subtract takes
  // green to -0.5, and divide gives 0.8 / 0.5 = 1.6. Type -1 matches no type and passes the colour
  // through.
  const Case cases[] = {
      {"replace", KEffectSolid::kReplace, KColor(0.1f, 1.5f, -0.5f, 0.25f), KColor(0.3f, 0.3f, 0.3f, 1),
       KColor(0.1f, 1.5f, -0.5f, 0.25f)},
      {"add", KEffectSolid::kAdd, kHalfGrey, KColor(0.8f, 0, 0.25f, 1), KColor(1.3f, 0.5f, 0.75f, 2)},
      {"subtract", KEffectSolid::kSubtract, kHalfGrey, KColor(0.8f, 0, 0.25f, 1), KColor(0.3f, -0.5f, -0.25f, 0)},
      {"multiply halves", KEffectSolid::kMultiply, kHalfGrey, KColor(1, 0.4f, 0, 0.6f), KColor(0.5f, 0.2f, 0, 0.6f)},
      {"divide", KEffectSolid::kDivide, kHalfGrey, KColor(0.8f, 0.2f, 0, 0.6f), KColor(1.6f, 0.4f, 0, 0.6f)},
      {"divide by a zero channel", KEffectSolid::kDivide, KColor(0, 0.5f, 0.5f, 0), KColor(0.3f, 0.1f, 0.2f, 0.7f),
       KColor(0.3f, 0.2f, 0.4f, 0.7f)},
      {"unknown type", -1, kHalfGrey, KColor(0.1f, 0.2f, 0.3f, 0.4f), KColor(0.1f, 0.2f, 0.3f, 0.4f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KEffectSolid effect;
    Prepare(effect, c.type, c.colour);
    ExpectColor(effect.F(c.in), c.expected);
  }
}

// A colour channel that is not a number counts as 0 on both paths instead of spreading NaN.
TEST(KEffectSolidTest, NotANumberInTheColourCountsAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  KEffectSolid effect;
  // With replace and a NaN red, both paths write 0 in red, and green 0.5 becomes 32767 on the
  // integer path.
  Prepare(effect, KEffectSolid::kReplace, KColor(nan, 0.5f, 0.5f, 1));
  ExpectColor(effect.F(KColor(0.3f, 0.3f, 0.3f, 1)), KColor(0, 0.5f, 0.5f, 1));
  ExpectColor32(effect.F(KColor32(9, 9, 9, 9)), KColor32(0, 32767, 32767, 65535));

  // Dividing with NaN in red and green leaves those channels as they came in, the same as a zero
  // channel. Blue is still divided by 0.5 (0.2 → 0.4, 100 → 200).
  Prepare(effect, KEffectSolid::kDivide, KColor(nan, nan, 0.5f, 1));
  ExpectColor(effect.F(KColor(0.3f, 0.2f, 0.2f, 1)), KColor(0.3f, 0.2f, 0.4f, 1));
  ExpectColor32(effect.F(KColor32(300, 200, 100, 65535)), KColor32(300, 200, 200, 65535));
}

// Multiply by half grey through the runner: identical on one and eight threads, every pixel as
// the per-colour function gives it, and the worked pixel at the origin.
TEST(KEffectSolidTest, RunnerOnIntegerAndFloatImages) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(DepthName(depth));
    KEffectSolid effect;
    effect.type = KEffectSolid::kMultiply;
    effect.color = kHalfGrey;
    std::unique_ptr<KImage> source = PatternImage(depth, {Px(65535, 40000, 0, 65535)});
    const std::unique_ptr<KImage> out = RunOnOneAndEight(effect, *source);
    if (depth == Depth::Int16) {
      const Dovado::Pixel p = ReadInt(*out, 0, 0);
      EXPECT_EQ(p.R, 32767u);
      EXPECT_EQ(p.G, 19999u);
      EXPECT_EQ(p.B, 0u);
      EXPECT_EQ(p.A, 65535u);
    } else {
      const Dovado::FltPixel p = ReadFloat(*out, 0, 0);
      EXPECT_FLOAT_EQ(p.R, 0.5f);
      // On the float image, green is 40000 / 65535 halved, which is 20000 / 65535.
      EXPECT_FLOAT_EQ(p.G, 20000.0f / 65535.0f);
      EXPECT_FLOAT_EQ(p.B, 0.0f);
      EXPECT_FLOAT_EQ(p.A, 1.0f);
    }
    // Each output pixel must equal F of its source pixel exactly, with no tolerance. ASSERT_EQ
    // ends the test at the first mismatch instead of reporting every pixel.
    for (int y = 0; y < source->height; ++y)
      for (int x = 0; x < source->width; ++x) {
        if (depth == Depth::Int16) {
          const KColor32 e = effect.F(KColor32(ReadInt(*source, x, y)));
          const Dovado::Pixel p = ReadInt(*out, x, y);
          ASSERT_EQ(KColor32(p).r, e.r);
          ASSERT_EQ(KColor32(p).g, e.g);
          ASSERT_EQ(KColor32(p).b, e.b);
          ASSERT_EQ(KColor32(p).a, e.a);
        } else {
          const KColor e = effect.F(KColor(ReadFloat(*source, x, y)));
          const Dovado::FltPixel p = ReadFloat(*out, x, y);
          ASSERT_EQ(p.R, e.r);
          ASSERT_EQ(p.G, e.g);
          ASSERT_EQ(p.B, e.b);
          ASSERT_EQ(p.A, e.a);
        }
      }
  }
}
