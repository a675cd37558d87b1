// The colour runner: F on every pixel, channel switches, pre-division by alpha, super-sampling.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KEffectColor.h"
#include "KEffectHueSaturation.h"
#include "KEffectInvert.h"
#include "KEffectSolid.h"
#include "KEffectThreshold.h"
#include "KProcessImageColor.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

// Records what F receives (tests that read it run on the calling thread) and answers a fixed
// colour, or the colour it got when no answer is set.
class Answer : public KEffectColor {
 public:
  KColor32 F(const KColor32& c) override {
    seen32.push_back(c);
    return fixed ? answer32 : c;
  }
  KColor F(const KColor& c) override {
    seen.push_back(c);
    return fixed ? answer : c;
  }
  bool fixed = false;
  KColor32 answer32;
  KColor answer;
  std::vector<KColor32> seen32;
  std::vector<KColor> seen;
};

class Warm : public KEffectColor {
 public:
  KColor F(const KColor& c) override { return KColor(c.r * 0.5f + 0.5f, c.g * 0.25f, 1.0f - c.b, c.a * 0.5f); }
};

}  // namespace

TEST(KProcessImageColorTest, IntegerImagesGoThroughTheIntegerFormAndFloatImagesThroughTheFloatForm) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    auto source = KImageTests::MakeImage(2, 1, depth);
    source->SetPixel(0, 0, Px(6553, 13107, 19660, 32767));
    Answer effect;
    Render<KProcessImageColor>(effect, source.get(), SettingsFor(*source));
    EXPECT_EQ(effect.seen32.size(), depth == Depth::Int16 ? 2u : 0u);
    EXPECT_EQ(effect.seen.size(), depth == Depth::Int16 ? 0u : 2u);
  }
}

TEST(KProcessImageColorTest, FloatFormOnIntegerImagesConvertsBothWays) {
  auto source = KImageTests::MakeImage(1, 1, Depth::Int16);
  source->SetPixel(0, 0, Px(0, 65535, 65535, 65535));
  Warm effect;
  const auto out = Render<KProcessImageColor>(effect, source.get(), SettingsFor(*source));
  const Dovado::Pixel p = ReadInt(*out, 0, 0);
  EXPECT_EQ(p.R, 32767u);  // 0.5 x 65535, truncated
  EXPECT_EQ(p.G, 16383u);
  EXPECT_EQ(p.B, 0u);
  EXPECT_EQ(p.A, 32767u);
}

TEST(KProcessImageColorTest, SwitchedOffChannelsKeepTheSourceAlsoWhenSuperSampled) {
  for (const Depth depth : {Depth::Int16, Depth::Float32})
    for (const int n : {1, 3}) {
      SCOPED_TRACE(std::string(KImageTests::DepthName(depth)) + " n=" + std::to_string(n));
      auto source = Pattern(13, 8, depth);
      KProcessImageData d = SettingsFor(*source);
      SetChannels(d, false, false, false, true);
      d.superSampling = n;
      Warm effect;
      const auto out = Render<KProcessImageColor>(effect, source.get(), d, Mode::EightWorkers);
      int changedAlpha = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 13; ++x) {
          const Dovado::FltPixel o = ReadFloat(*out, x, y), s = ReadFloat(*source, x, y);
          ASSERT_EQ(o.R, s.R);
          ASSERT_EQ(o.G, s.G);
          ASSERT_EQ(o.B, s.B);
          changedAlpha += o.A != s.A;
        }
      EXPECT_GT(changedAlpha, 13 * 8 / 2);
    }
}

TEST(KProcessImageColorTest, PreDivideHandsTheEffectStraightColourAndMultipliesBack) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = KImageTests::MakeImage(2, 1, depth);
    source->SetPixel(0, 0, Px(16384, 8192, 0, 32768));  // colour (0.5, 0.25, 0) at half alpha
    source->SetPixel(1, 0, Px(0, 0, 0, 0));
    KProcessImageData d = SettingsFor(*source);
    d.preDivide = true;
    Answer effect;
    effect.fixed = true;
    effect.answer32 = KColor32(65535, 65535, 65535, 65535);
    effect.answer = KColor(1.0f, 1.0f, 1.0f, 1.0f);
    const auto out = Render<KProcessImageColor>(effect, source.get(), d);
    if (depth == Depth::Int16) {
      ASSERT_EQ(effect.seen32.size(), 2u);
      EXPECT_EQ(effect.seen32[0].r, 32767);
      EXPECT_EQ(effect.seen32[0].a, 32768);
      // A transparent pixel reaches the effect as white without alpha.
      EXPECT_EQ(effect.seen32[1].r, 65535);
      EXPECT_EQ(effect.seen32[1].b, 65535);
      EXPECT_EQ(effect.seen32[1].a, 0);
    } else {
      ASSERT_EQ(effect.seen.size(), 2u);
      EXPECT_NEAR(effect.seen[0].r, 0.5f, 1e-4f);
      EXPECT_NEAR(effect.seen[0].g, 0.25f, 1e-4f);
      EXPECT_EQ(effect.seen[1].r, 1.0f);
      EXPECT_EQ(effect.seen[1].a, 0.0f);
    }
    // White at the source's alpha; the transparent pixel stays black however opaque F makes it.
    const Dovado::Pixel half = ReadInt(*out, 0, 0), clear = ReadInt(*out, 1, 0);
    EXPECT_EQ(half.R, 32768u);
    EXPECT_EQ(half.A, 65535u);
    EXPECT_EQ(clear.R + clear.G + clear.B, 0u);
    EXPECT_EQ(clear.A, 65535u);
  }
}

TEST(KProcessImageColorTest, NegativeIntegerResultsClampToBlackNotWhite) {
  auto source = KImageTests::MakeImage(1, 1, Depth::Int16);
  source->SetPixel(0, 0, Px(100, 100, 100, 65535));
  Answer effect;
  effect.fixed = true;
  effect.answer32 = KColor32(-5, 70000, 300, 65535);
  const Dovado::Pixel p = ReadInt(*Render<KProcessImageColor>(effect, source.get(), SettingsFor(*source)), 0, 0);
  EXPECT_EQ(p.R, 0u);
  EXPECT_EQ(p.G, 65535u);
  EXPECT_EQ(p.B, 300u);
}

// With filter size 4 and n = 2 the sub-samples of pixel (1, 1) fall on the centres of the four
// corner pixels, in the order (0, 0), (0, 2), (2, 0), (2, 2).
TEST(KProcessImageColorTest, IntegerSuperSamplingAveragesByTruncation) {
  auto source = KImageTests::MakeImage(3, 3, Depth::Int16);
  source->SetPixel(0, 0, Px(1, 0, 0, 65535));
  source->SetPixel(0, 2, Px(2, 0, 0, 65535));
  source->SetPixel(2, 0, Px(2, 0, 0, 65535));
  source->SetPixel(2, 2, Px(2, 0, 0, 65535));
  source->SetPixel(1, 1, Px(9, 9, 9, 9));
  KProcessImageData d = SettingsFor(*source);
  d.superSampling = 2;
  d.superSamplingFilterSize = 4.0f;
  Answer effect;
  const auto out = Render<KProcessImageColor>(effect, source.get(), d);
  EXPECT_EQ(ReadInt(*out, 1, 1).R, 1u);  // 7 / 4
  EXPECT_EQ(ReadInt(*out, 1, 1).A, 65535u);
  ASSERT_EQ(effect.seen32.size(), 9u * 4u);
  const int centre = 4 * 4;  // pixel (1, 1) is the fifth of the walk
  EXPECT_EQ(effect.seen32[centre].r, 1);
  EXPECT_EQ(effect.seen32[centre + 1].r, 2);
}

TEST(KProcessImageColorTest, FloatSuperSamplingAveragesTheSubSamples) {
  auto source = KImageTests::MakeImage(3, 1, Depth::Float32);
  source->SetPixel(0, 0, Fx(0.0f, 0.0f, 0.0f, 1.0f));
  source->SetPixel(1, 0, Fx(0.5f, 0.0f, 0.0f, 1.0f));
  source->SetPixel(2, 0, Fx(1.0f, 0.0f, 0.0f, 1.0f));
  KProcessImageData d = SettingsFor(*source);
  d.superSampling = 2;
  d.superSamplingFilterSize = 2.0f;  // samples at x - 0.5 and x + 0.5
  Answer effect;
  const auto out = Render<KProcessImageColor>(effect, source.get(), d);
  EXPECT_NEAR(ReadFloat(*out, 1, 0).R, 0.5f, 1e-6f);
  EXPECT_NEAR(ReadFloat(*out, 0, 0).R, 0.125f, 1e-6f);  // the border repeats to the left
}

// ---------------------------------------------------------------- effects the runner knows

namespace {

// Invert, Color, Threshold and Hue/Saturation in every mode (and a mode no item stands for): the
// runner calls their F without the virtual dispatch, looks a 16-bit result up in a table of F or
// works eight channels a step; whichever it does, every pixel must be what F itself gives.
// Effects are members of their tools and are never deleted through a base: each case builds two
// of its own class (one rendered, one for reference) and hands them to the check.
using Check = std::function<void(KEffectColor& rendered, KEffectColor& reference)>;
struct KnownCase {
  std::string name;
  std::function<void(const Check&)> with;
};

template <class Effect, class Set>
KnownCase Case(std::string name, Set set) {
  return {std::move(name), [set](const Check& check) {
            Effect rendered, reference;
            set(rendered);
            set(reference);
            check(rendered, reference);
          }};
}

std::vector<KnownCase> KnownCases() {
  std::vector<KnownCase> cases;
  for (const int type : {0, 1, 2, 7})
    cases.push_back(Case<KEffectInvert>("Invert" + std::to_string(type), [type](KEffectInvert& e) { e.type = type; }));
  const KColor colours[] = {KColor(0.3f, 0.75f, 1.0f, 0.5f), KColor(1.5f, -0.2f, 0.0f, 2.0f)};
  for (const int type : {0, 1, 2, 3, 4, 9})
    for (const KColor& colour : colours)
      cases.push_back(Case<KEffectSolid>("Color" + std::to_string(type) + "_" + std::to_string(colour.r),
                                         [type, colour](KEffectSolid& e) {
                                           e.type = type;
                                           e.color = colour;
                                         }));
  for (const int channel : {0, 1, 2, 3, 4, 5, 9})
    for (const bool soft : {false, true})
      cases.push_back(Case<KEffectThreshold>(
          "Threshold" + std::to_string(channel) + (soft ? "soft" : ""), [channel, soft](KEffectThreshold& e) {
            e.channel = channel;
            e.lockThreshold = e.lockSoftness = e.lockRepeat = !soft;
            const float thresholds[4] = {0.4f, 0.2f, 0.7f, 0.5f};
            for (int i = 0; i < 4; ++i) {
              e.threshold[i] = thresholds[i];
              e.softness[i] = soft ? 0.1f + 0.1f * float(i) : 0.0f;
              e.repeat[i] = soft ? 1.0f + 0.75f * float(i) : 1.0f;
              e.pingPong[i] = i % 2 == 0;
            }
          }));
  struct Correction {
    float hue, satMul, satAdd, lightMul, lightAdd;
    bool colorize;
  };
  const Correction corrections[] = {{0.3f, 1.0f, 0.0f, 1.0f, 0.0f, false},
                                    {-0.45f, 1.7f, -0.2f, 0.6f, 0.7f, false},
                                    {0.8f, 0.3f, 0.4f, 1.4f, -0.8f, true}};
  for (const Correction& c : corrections)
    cases.push_back(Case<KEffectHueSaturation>("HueSaturation" + std::to_string(c.hue), [c](KEffectHueSaturation& e) {
      e.hue = c.hue;
      e.saturationMultiply = c.satMul;
      e.saturationAdd = c.satAdd;
      e.lightnessMultiply = c.lightMul;
      e.lightnessAdd = c.lightAdd;
      e.colorize = c.colorize;
    }));
  return cases;
}

// 257 x 256 pixels (an odd row length, so that rows also end on a single pixel): red runs through
// every code, the other channels through scattered ones.
constexpr int kCodesWide = 257, kCodesHigh = 256;
std::unique_ptr<KImage> EveryCode(Depth depth) {
  auto image = KImageTests::MakeImage(kCodesWide, kCodesHigh, depth);
  for (uint32_t n = 0; n < uint32_t(kCodesWide * kCodesHigh); ++n) {
    const uint32_t i = n & 0xFFFFu;
    const uint32_t g = (i * 7919u) & 0xFFFFu, b = (i * 104729u + 13u) & 0xFFFFu, a = 65535u - i;
    const int x = int(n % kCodesWide), y = int(n / kCodesWide);
    if (depth == Depth::Float32)
      image->SetPixel(x, y, Fx(i / 65535.0f, g / 65535.0f, b / 65535.0f, a / 65535.0f));
    else
      image->SetPixel(x, y, Px(i, g, b, a));
  }
  return image;
}

}  // namespace

TEST(KProcessImageColorTest, KnownEffectsGiveTheirFOnEveryPixel) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    const auto source = EveryCode(depth);
    for (const KnownCase& known : KnownCases()) {
      SCOPED_TRACE(known.name + " " + KImageTests::DepthName(depth));
      known.with([&](KEffectColor& effect, KEffectColor& reference) {
        const auto out = Render<KProcessImageColor>(effect, source.get(), SettingsFor(*source), Mode::EightWorkers);
        ASSERT_TRUE(reference.Init(source.get()));
        int wrong = 0;
        for (int y = 0; y < kCodesHigh && wrong < 5; ++y)
          for (int x = 0; x < kCodesWide && wrong < 5; ++x) {
            bool same;
            if (depth == Depth::Int16) {
              KColor32 expected = reference.F(KColor32(ReadInt(*source, x, y)));
              expected.Limit(0, 65535);
              const KColor32 got(ReadInt(*out, x, y));
              same = got.r == expected.r && got.g == expected.g && got.b == expected.b && got.a == expected.a;
            } else {
              const KColor expected = reference.F(KColor(ReadFloat(*source, x, y)));
              const Dovado::FltPixel p = ReadFloat(*out, x, y);
              same = std::memcmp(&p.R, &expected.r, 4) == 0 && std::memcmp(&p.G, &expected.g, 4) == 0 &&
                     std::memcmp(&p.B, &expected.b, 4) == 0 && std::memcmp(&p.A, &expected.a, 4) == 0;
            }
            if (!same) ADD_FAILURE() << "pixel " << x << "," << y;
            wrong += same ? 0 : 1;
          }
      });
    }
  }
}
