// The older vector blur: the fallback of a velocity field on an image without velocities,
// transparent pixels that spread nothing, unnormalised sums, the LIC choice, a bounded quality,
// and the same pixels on one worker and on eight at both depths.
#include "KEffectVectorBlurOld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KProcessImagePixel.h"
#include "KRunnerTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;
using KImageTests::ReadFloat;
using KRunnerTests::Mode;

namespace {

std::unique_ptr<KImage> Blurred(KEffectVectorBlurOld& effect, KImage& source, Mode mode = Mode::Calling) {
  KProcessImageData data = KRunnerTests::SettingsFor(source);
  data.multiThreading = mode != Mode::Calling;
  effect.SetData(data);
  return KRunnerTests::Render<KProcessImagePixel>(effect, &source, data, mode);
}

// A constant field: angle 0, a length of the given fraction of the width.
void Constant(KEffectVectorBlurOld& effect, float length) {
  effect.vectorField.angleType = KVectorField::kLinear;
  effect.vectorField.lengthType = KVectorField::kLinear;
  effect.vectorField.angle = 0.0f;
  effect.vectorField.length = length;
}

TEST(KEffectVectorBlurOld, VelocityFieldWithoutVelocitiesLeavesTheImage) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = KRunnerTests::Pattern(17, 9, depth);
    KEffectVectorBlurOld effect;
    effect.vectorField.angleType = KVectorField::kBitmap;
    effect.vectorField.lengthType = KVectorField::kBitmap;
    effect.premultiplied = false;
    const auto out = Blurred(effect, *source);
    KEffectVectorBlurOld premultiplied;
    premultiplied.vectorField.angleType = KVectorField::kBitmap;
    premultiplied.vectorField.lengthType = KVectorField::kBitmap;
    const auto thinned = Blurred(premultiplied, *source);
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 17; x++) {
        const Dovado::FltPixel o = ReadFloat(*out, x, y), s = ReadFloat(*source, x, y);
        if (s.A == 0.0f) continue;
        ASSERT_NEAR(o.A, s.A, 2e-4);
        ASSERT_NEAR(o.R, s.R, 2e-4) << x << "," << y;
        ASSERT_NEAR(o.B, s.B, 2e-4) << x << "," << y;
        // Normalising a premultiplied image weighs each pixel by its alpha: alpha becomes A x A.
        ASSERT_NEAR(ReadFloat(*thinned, x, y).A, s.A * s.A, 2e-4);
      }
    // The inputs keep their values for the next pass.
    EXPECT_EQ(effect.vectorField.angleType, KVectorField::kBitmap);
  }
}

TEST(KEffectVectorBlurOld, OnlyOpaquePixelsSpreadAndUnreachedPixelsAreBlack) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = MakeImage(40, 5, depth);
    if (depth == Depth::Float32) source->SetPixel(20, 2, KImageTests::Fx(1.0f, 0.5f, 0.25f, 1.0f));
    else source->SetPixel(20, 2, Px(65535, 32768, 16384, 65535));
    KEffectVectorBlurOld effect;
    Constant(effect, 0.2f);
    const auto out = Blurred(effect, *source);
    int lit = 0;
    for (int y = 0; y < 5; y++)
      for (int x = 0; x < 40; x++) {
        const Dovado::FltPixel p = ReadFloat(*out, x, y);
        if (y != 2) {
          ASSERT_EQ(p.A, 0.0f);
        } else if (p.A > 0.0f) {
          lit++;
          // Normalised colours keep the spread pixel's colour.
          EXPECT_NEAR(p.G / p.A, 0.5f, 0.02f) << x;
        }
      }
    EXPECT_GE(lit, 5);
    EXPECT_LE(lit, 9);
    EXPECT_EQ(ReadFloat(*out, 0, 2).A, 0.0f);

    KEffectVectorBlurOld raw;
    Constant(raw, 0.2f);
    raw.normalize = false;
    const auto sums = Blurred(raw, *source);
    EXPECT_NEAR(ReadFloat(*sums, 20, 2).R, 1.0f / (40.0f * 0.2f + 1.0f), 1e-3);
  }
}

TEST(KEffectVectorBlurOld, SamePixelsOnOneWorkerAndEight) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = KRunnerTests::Pattern(61, 23, depth);
    for (int lengthType : {0, 1}) {
      KEffectVectorBlurOld one, eight;
      for (KEffectVectorBlurOld* e : {&one, &eight}) {
        Constant(*e, 0.08f);
        e->vectorField.lengthType = lengthType;
        e->vectorField.angle = 0.7f;
      }
      EXPECT_TRUE(KRunnerTests::SameBits(*Blurred(one, *source, Mode::OneWorker),
                                         *Blurred(eight, *source, Mode::EightWorkers)));
    }
  }
}

TEST(KEffectVectorBlurOld, LicChoiceHandsBackTheStraightColourAndQualityIsBounded) {
  auto source = MakeImage(6, 3, Depth::Int16);
  KImageTests::SetAll(*source, Px(16384, 8192, 0, 32768));
  KEffectVectorBlurOld lic;
  lic.apply = KEffectVectorBlurOld::kLic;
  const auto out = Blurred(lic, *source);
  const Dovado::Pixel p = KImageTests::ReadInt(*out, 3, 1);
  EXPECT_NEAR(p.R, 32767u, 1);
  EXPECT_EQ(p.A, 32768u);

  EXPECT_EQ(KEffectVectorBlurOld::AngleSteps(10.0f, false), 900);
  EXPECT_EQ(KEffectVectorBlurOld::AngleSteps(10.0f, true), 90);
  EXPECT_EQ(KEffectVectorBlurOld::AngleSteps(1e30f, false), 90000);
  EXPECT_EQ(KEffectVectorBlurOld::AngleSteps(std::nanf(""), false), 90);
  KEffectVectorBlurOld huge;
  Constant(huge, 0.05f);
  huge.quality = 1e30f;
  auto pattern = KRunnerTests::Pattern(12, 4, Depth::Int16);
  EXPECT_NE(Blurred(huge, *pattern), nullptr);
}

}  // namespace

// A request whose pixel depth differs from the source's cannot take the splats: Init fails with
// a message instead of letting the runner pass un-premultiplied copies on; matching depths run.
TEST(KEffectVectorBlurOld, InitFailsWhereTheDepthsDiffer) {
  const struct {
    Depth source;
    int requested;
    bool runs;
  } cases[] = {{Depth::Int16, 1, true}, {Depth::Int16, 2, false}, {Depth::Float32, 1, false}, {Depth::Float32, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KImageTests::DepthName(c.source)) + " into " + std::to_string(c.requested));
    auto source = KRunnerTests::Pattern(9, 5, c.source);
    KEffectVectorBlurOld effect;
    Constant(effect, 0.2f);
    KProcessImageData data = KRunnerTests::SettingsFor(*source);
    data.depth = c.requested;
    effect.SetData(data);
    effect.stepFailure.clear();
    EXPECT_EQ(effect.Init(source.get()), c.runs);
    EXPECT_EQ(effect.stepFailure.empty(), c.runs) << effect.stepFailure;
    effect.Done(nullptr);
  }
}
