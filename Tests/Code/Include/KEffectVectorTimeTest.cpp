/*
 * Checks KEffectVectorTime, which mixes the frame at a source time with the next frame. Pair fills
 * the effect's two input slots with 16 by 4 frames, red 0.2 and 0.6, green rising by 1/16 per
 * pixel and an optional horizontal velocity vx. It also builds a current image painted like slot
 * 0. Render puts the time into the settings, calls SetData and runs the effect on eight workers.
 * The tests then read the image and the weights w0, w1 and velocityFactor that the render leaves
 * on the effect.
 */
#include "KEffectVectorTime.h"

#include <gtest/gtest.h>

#include "KProcessImageThreads.h"
#include "KThreadsToolTestSupport.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;
using KImageTests::Fx;

namespace {

// Two frames of one colour each, with velocity (vx, 0) when asked.
struct Pair {
  KEffectVectorTime effect;
  std::unique_ptr<KImage> current;

  // laterWidth narrows only slot 1, which lets a test build a pair whose frames differ in size.
  Pair(Depth depth, bool velocity, float vx, int laterWidth = 16) {
    const auto paint = [vx](float r) {
      return [r, vx](int x, int) {
        Dovado::FltPixel p = Fx(r, x / 16.0f, 0.5f, 1.0f);
        p.VelX = vx;
        return p;
      };
    };
    // Current and slot 0 are painted alike, so a pass-through result can be compared bit for bit
    // with current.
    current = KVectorTests::Paint(16, 4, depth, velocity, paint(0.2f));
    effect.images[0] = KVectorTests::Paint(16, 4, depth, velocity, paint(0.2f)).release();
    effect.images[1] = KVectorTests::Paint(laterWidth, 4, depth, velocity, paint(0.6f)).release();
  }

  std::unique_ptr<KImage> Render(float time) {
    KProcessImageData data = KThreadsToolTests::Settings(*current, true);
    data.time = time;
    effect.SetData(data);
    return KRunnerTests::Render<KProcessImageThreads>(effect, current.get(), data, KRunnerTests::Mode::EightWorkers);
  }
};

}  // namespace

TEST(KEffectVectorTime, SourceTimesFollowTheAdjustment) {
  KEffectVectorTime effect;
  float times[2];
  // Input 0 asks for the time and the step after it; input 1 gets a single time.
  EXPECT_EQ(effect.GetInputTimes(1, 4.0f, times), 1);
  EXPECT_EQ(effect.GetInputTimes(0, 4.0f, times), 2);
  EXPECT_EQ(times[0], 4.0f);
  EXPECT_EQ(times[1], 5.0f);
  effect.adjust = KEffectVectorTime::kTimeSpeed;
  effect.speed = 0.5f;
  // Speed scales the requested time, 5 × 0.5 = 2.5; with speed 0 the time 7 becomes 0.
  effect.GetInputTimes(0, 5.0f, times);
  EXPECT_EQ(times[0], 2.5f);
  effect.speed = 0.0f;
  effect.GetInputTimes(0, 7.0f, times);
  EXPECT_EQ(times[0], 0.0f);
  effect.adjust = KEffectVectorTime::kTimeStretch;
  // Stretch ignores the time passed in (1.0) and asks for sourceTime and sourceTime + 1.
  effect.sourceTime = 12.25f;
  effect.GetInputTimes(0, 1.0f, times);
  EXPECT_EQ(times[0], 12.25f);
  EXPECT_EQ(times[1], 13.25f);
}

// The weights come from the fraction of the source time on a 16-bit scale summing to 65535: phase
// 0.25 gives w1 = 16384 and w0 = 65535 − 16384 = 49151; phase 0.5 gives 32768 and 32767; a whole
// time puts all weight on the first frame.
TEST(KEffectVectorTime, ThePhaseSetsTheIntegerWeights) {
  struct Case {
    float time;
    uint32_t w0, w1;
  } const cases[] = {{2.5f, 32767, 32768}, {2.25f, 49151, 16384}, {3.0f, 65535, 0}};
  for (const Case& c : cases) {
    Pair pair(Depth::Int16, false, 0.0f);
    pair.effect.adjust = KEffectVectorTime::kTimeStretch;
    pair.effect.sourceTime = c.time;
    const auto out = pair.Render(1.0f);
    EXPECT_EQ(pair.effect.w0, c.w0) << c.time;
    EXPECT_EQ(pair.effect.w1, c.w1) << c.time;
    // Without velocity: a plain dissolve, zero velocity.
    const uint32_t a = uint32_t(0.2f * 65535 + 0.5f), b = uint32_t(0.6f * 65535 + 0.5f);
    // Divides a product by 65535 with rounding: for n = 65535 × 65535 the two shifts give 65535,
    // the full value back.
    const auto down = [](uint32_t n) { return ((n + 32768u) + ((n + 32768u) >> 16)) >> 16; };
    // Each frame's red is weighted and rounded on its own before the two are added.
    EXPECT_EQ(KImageTests::ReadInt(*out, 3, 1).R, down(a * c.w0) + down(b * c.w1)) << c.time;
  }
}

TEST(KEffectVectorTime, SpeedZeroReadsFrameZeroAndScalesVelocityByTheSmallestStep) {
  Pair pair(Depth::Float32, true, 2.0f);
  pair.effect.adjust = KEffectVectorTime::kTimeSpeed;
  pair.effect.speed = 0.0f;
  const auto out = pair.Render(9.0f);
  // Speed 0 gives a zero step between source frames, so velocity is multiplied by this large
  // factor instead.
  EXPECT_EQ(pair.effect.velocityFactor, 8388608.0f);
  // Phase 0: frame T at (x, y) with its own velocity times the factor.
  const Dovado::FltPixel p = KImageTests::ReadFloat(*out, 5, 2);
  EXPECT_NEAR(p.R, 0.2f, 1e-6f);
  // Phase 0 samples frame T where it is, so green at x = 5 stays 5/16.
  EXPECT_NEAR(p.G, 5.0f / 16.0f, 1e-6f);
  EXPECT_EQ(p.VelX, 2.0f * 8388608.0f);
}

// Phase 0.5 with velocity 2 moves each frame one pixel: frame T is read at x − 1 (green 7/16) and
// the next at x + 1 (9/16), averaging 8/16; red mixes to 0.5 × 0.2 + 0.5 × 0.6 = 0.4.
TEST(KEffectVectorTime, HalfwayBothFramesMoveAlongTheirVectors) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    Pair pair(depth, true, 2.0f);
    pair.effect.adjust = KEffectVectorTime::kTimeStretch;
    pair.effect.sourceTime = 1.5f;
    const auto out = pair.Render(1.0f);
    // Green rises by 1/16 a pixel; both frames are sampled one pixel back and one ahead.
    const Dovado::FltPixel p = KImageTests::ReadFloat(*out, 8, 1);
    EXPECT_NEAR(p.G, 8.0f / 16.0f, 2e-4f);
    EXPECT_NEAR(p.R, 0.4f, 2e-4f);
    EXPECT_NEAR(p.VelX, 2.0f, 1e-6f);
  }
}

// With the default adjustment at a whole time, with frames of different widths, and with slot 1
// empty, the output is the current image bit for bit.
TEST(KEffectVectorTime, NotAndMissingOrMismatchedFramesPassThrough) {
  Pair still(Depth::Int16, true, 1.0f);
  EXPECT_TRUE(KRunnerTests::SameBits(*still.Render(1.0f), *still.current));
  Pair narrower(Depth::Int16, true, 1.0f, 12);
  narrower.effect.adjust = KEffectVectorTime::kTimeStretch;
  narrower.effect.sourceTime = 0.5f;
  EXPECT_TRUE(KRunnerTests::SameBits(*narrower.Render(1.0f), *narrower.current));
  Pair missing(Depth::Int16, true, 1.0f);
  missing.effect.adjust = KEffectVectorTime::kTimeStretch;
  KSAFE_DELETE(missing.effect.images[1]);
  EXPECT_TRUE(KRunnerTests::SameBits(*missing.Render(1.0f), *missing.current));
}
