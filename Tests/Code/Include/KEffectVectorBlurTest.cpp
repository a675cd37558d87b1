/*
 * Tests of the vector blur that spreads each pixel along the velocity stored in its own channels.
 * Blurred renders the effect through the test runner in a chosen mode, and Moving builds pattern
 * images whose velocity channels come from a function of the position. The checks cover input
 * without velocity, still pixels with straight or premultiplied alpha, sums without normalising,
 * the direction of a spread, the LIC choice, equal bits across worker counts, and non-finite or
 * huge vectors.
 */
#include "KEffectVectorBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KProcessImagePixel.h"
#include "KRunnerTestSupport.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;
using KImageTests::Fx;
using KRunnerTests::Mode;

namespace {

// The effect receives the same settings through SetData that Render is given. multiThreading is
// set apart from the mode, so a test can pair the serial settings with any runner mode.
std::unique_ptr<KImage> Blurred(KEffectVectorBlur& effect, KImage& source, Mode mode = Mode::Calling,
                            bool multiThreading = false) {
  KProcessImageData data = KRunnerTests::SettingsFor(source);
  data.multiThreading = multiThreading;
  effect.SetData(data);
  return KRunnerTests::Render<KProcessImagePixel>(effect, &source, data, mode);
}

// The pattern's colours with a velocity a pixel from velocity(x, y).
std::unique_ptr<KImage> Moving(int width, int height, Depth depth,
                               const std::function<KVector2(int, int)>& velocity) {
  auto pattern = KRunnerTests::Pattern(width, height, depth);
  return KVectorTests::Paint(width, height, depth, true, [&](int x, int y) {
    Dovado::FltPixel p = KImageTests::ReadFloat(*pattern, x, y);
    const KVector2 v = velocity(x, y);
    p.VelX = v.x;
    p.VelY = v.y;
    return p;
  });
}

}  // namespace

TEST(KEffectVectorBlur, WithoutVelocityTheInputPassesThrough) {
  auto source = KRunnerTests::Pattern(16, 5, Depth::Int16);
  KEffectVectorBlur effect;
  const auto out = Blurred(effect, *source);
  // With no velocity channels nothing moves, so the output must match the input bit for bit.
  EXPECT_TRUE(KRunnerTests::SameBits(*out, *source));
}

TEST(KEffectVectorBlur, StillPixelsComeOutAsTheyWentInOrThinnedByTheirAlpha) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = Moving(16, 6, depth, [](int, int) { return KVector2(0, 0); });
    KEffectVectorBlur straight;
    straight.preMultiplied = false;
    EXPECT_TRUE(KImageTests::SamePixels(*Blurred(straight, *source), *source));

    // Normalising a premultiplied image: opaque stays, alpha A becomes trunc(A * A / 65535).
    auto half = KVectorTests::Paint(4, 2, depth, true, [](int x, int) {
      // Pixel 0 has half alpha and pixel 1 is opaque. In Int16, 32768 × 32768 / 65535 = 16384.25
      // truncates to 16384. In Float32 the same product is about 0.25001.
      return x == 0 ? Fx(0.25f, 0.25f, 0.25f, 32768.0f / 65535.0f) : Fx(0.5f, 0.25f, 1.0f, 1.0f);
    });
    KEffectVectorBlur premultiplied;
    const auto out = Blurred(premultiplied, *half);
    if (depth == Depth::Int16) {
      EXPECT_EQ(KImageTests::ReadInt(*out, 0, 1).A, 16384u);
      EXPECT_EQ(KImageTests::ReadInt(*out, 1, 1).A, 65535u);
      EXPECT_EQ(KImageTests::ReadInt(*out, 1, 1).R, KImageTests::ReadInt(*half, 1, 1).R);
    } else {
      EXPECT_NEAR(KImageTests::ReadFloat(*out, 0, 1).A, 0.25f, 1e-4f);
      EXPECT_NEAR(KImageTests::ReadFloat(*out, 1, 1).R, 0.5f, 1e-5f);
    }
  }
}

TEST(KEffectVectorBlur, WithoutNormalisingOverlappingSplatsSaturate) {
  // Still white columns between moving white columns receive themselves and their neighbours.
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    auto source = KVectorTests::Paint(40, 3, depth, true, [](int x, int) {
      Dovado::FltPixel p = Fx(1, 1, 1, 1);
      // Odd columns move 10 pixels along x and even columns stay still, so column 20 is a still
      // column that also receives splats from the moving columns on both sides.
      p.VelX = x % 2 ? 10.0f : 0.0f;
      return p;
    });
    KEffectVectorBlur effect;
    effect.normalize = false;
    const auto out = Blurred(effect, *source);
    // Int16 stops at its maximum of 65535, while Float32 has no ceiling, so the same sum goes
    // above 1.2.
    if (depth == Depth::Int16) EXPECT_EQ(KImageTests::ReadInt(*out, 20, 1).R, 65535u);
    else EXPECT_GT(KImageTests::ReadFloat(*out, 20, 1).R, 1.2f);
  }
}

TEST(KEffectVectorBlur, AMovingDotSpreadsAlongItsVector) {
  auto source = KVectorTests::Paint(31, 5, Depth::Int16, true, [](int x, int y) {
    Dovado::FltPixel p = x == 15 && y == 2 ? Fx(1, 1, 1, 1) : Fx(0, 0, 0, 0);
    p.VelX = 10.0f;
    return p;
  });
  KEffectVectorBlur effect;
  effect.normalize = false;
  // With normalize off, the dot's colour is shared along its line rather than scaled back, so the
  // dot's own pixel keeps well under full alpha.
  const auto out = Blurred(effect, *source);
  // A line of 10 pixels centred on the dot: 5 to each side along x, nothing across.
  EXPECT_GT(KImageTests::ReadInt(*out, 10, 2).A, 0u);
  EXPECT_GT(KImageTests::ReadInt(*out, 20, 2).A, 0u);
  EXPECT_EQ(KImageTests::ReadInt(*out, 9, 2).A, 0u);
  EXPECT_EQ(KImageTests::ReadInt(*out, 15, 1).A, 0u);
  // The dot's alpha is spread over about ten pixels, so its own pixel holds less than a fifth of
  // 65535.
  EXPECT_LT(KImageTests::ReadInt(*out, 15, 2).A, 65535u / 5);
}

TEST(KEffectVectorBlur, LicModeOnlyCopies) {
  auto source = Moving(12, 4, Depth::Int16, [](int, int) { return KVector2(4, 1); });
  KEffectVectorBlur effect;
  effect.apply = KEffectVectorBlur::kLic;
  EXPECT_TRUE(KRunnerTests::SameBits(*Blurred(effect, *source), *source));
}

TEST(KEffectVectorBlur, EveryWorkerCountGivesTheSerialResult) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    // x % 7 − 3 gives horizontal velocities from −3 to 3, and y % 5 gives vertical ones from 0 to
    // 4. Splats therefore cross between rows that different workers handle.
    auto source = Moving(48, 24, depth, [](int x, int y) { return KVector2(float(x % 7) - 3.0f, float(y % 5)); });
    KEffectVectorBlur effect;
    const auto serial = Blurred(effect, *source);
    // The same effect object renders the serial result and then each threaded mode.
    for (const Mode mode : {Mode::OneWorker, Mode::EightWorkers})
      EXPECT_TRUE(KRunnerTests::SameBits(*Blurred(effect, *source, mode, true), *serial)) << KRunnerTests::ModeName(mode);
  }
}

TEST(KEffectVectorBlur, HugeAndNonFiniteVectorsStayBounded) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Not-a-number and infinite vectors count as zero: a still image comes out as it went in.
  auto broken = Moving(20, 4, Depth::Float32, [&](int x, int) { return x % 2 ? KVector2(nan, 1) : KVector2(inf, 0); });
  KEffectVectorBlur straight;
  straight.preMultiplied = false;
  EXPECT_TRUE(KRunnerTests::SameBits(*Blurred(straight, *broken), *broken));
  // Vectors scaled by millions and a multiplier typed above 10: only what lands is built, and a
  // uniform colour stays uniform.
  auto huge = KVectorTests::Paint(64, 16, Depth::Float32, true, [](int, int) {
    Dovado::FltPixel p = Fx(0.5f, 0.25f, 0.75f, 1.0f);
    // 8388608 is 2^23, the size at which a float can no longer hold fractions. The vector is (3,
    // 1) times that.
    p.VelX = 8388608.0f * 3.0f;
    p.VelY = 8388608.0f;
    return p;
  });
  KEffectVectorBlur effect;
  effect.preMultiplied = false;
  // The multiplier stretches the already huge vectors further still.
  effect.lengthMultiplier = 40.0f;
  const auto out = Blurred(effect, *huge);
  // Every pixel has the same colour and alpha, so any mix of them keeps that colour however far
  // the splats reach.
  EXPECT_NEAR(KImageTests::ReadFloat(*out, 30, 8).R, 0.5f, 1e-3f);
  EXPECT_NEAR(KImageTests::ReadFloat(*out, 30, 8).B, 0.75f, 1e-3f);
}
