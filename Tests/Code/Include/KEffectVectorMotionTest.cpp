#include "KEffectVectorMotion.h"

#include <gtest/gtest.h>

#include "KProcessImageThreads.h"
#include "KThreadsToolTestSupport.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 48;

// The effect with its three frame slots filled (null for a missing frame); the slots take the
// frames over, as the tool's frame request does.
struct Clip {
  KEffectVectorMotion effect;
  std::unique_ptr<KImage> current;

  Clip(Depth depth, int step, bool previous, bool next, int proxy = 1) {
    const int w = kWidth / proxy, h = kHeight / proxy;
    current = KVectorTests::Frame(w, h, depth, 0, 0);
    effect.images[0] = KVectorTests::Frame(w, h, depth, 0, 0).release();
    effect.images[1] = previous ? KVectorTests::Frame(w, h, depth, -step, 0).release() : nullptr;
    effect.images[2] = next ? KVectorTests::Frame(w, h, depth, step, 0).release() : nullptr;
    if (proxy > 1) {
      KVectorTests::SetFullSize(*current, kWidth, kHeight);
      for (int i = 0; i < 3; ++i)
        if (effect.images[i]) KVectorTests::SetFullSize(*effect.images[i], kWidth, kHeight);
    }
  }

  // Rendered on eight workers; the frames are handed over again for every render.
  std::unique_ptr<KImage> Render(int underSample = 1) {
    KProcessImageData data = KThreadsToolTests::Settings(*current, true);
    data.underSample = underSample;
    effect.SetData(data);
    return KRunnerTests::Render<KProcessImageThreads>(effect, current.get(), data,
                                                      KRunnerTests::Mode::EightWorkers,
                                                      current->LikeOfPlusVelocity());
  }
};

KVector2 VelocityAt(const KImage& image, int x, int y) {
  const Dovado::FltPixel p = KImageTests::ReadFloat(image, x, y);
  return KVector2(p.VelX, p.VelY);
}

}  // namespace

TEST(KEffectVectorMotion, AsksForTheFrameAndBothNeighbours) {
  KEffectVectorMotion effect;
  float times[3] = {0, 0, 0};
  EXPECT_EQ(effect.GetInputTimes(0, 10.0f, nullptr), 3);
  EXPECT_EQ(effect.GetInputTimes(0, 10.0f, times), 3);
  EXPECT_EQ(times[0], 10.0f);
  EXPECT_EQ(times[1], 9.0f);
  EXPECT_EQ(times[2], 11.0f);
  EXPECT_EQ(effect.GetInputTimes(1, 10.0f, nullptr), 1);
  EXPECT_TRUE(effect.GetFlag(KPF_Velocity));
}

TEST(KEffectVectorMotion, EveryDirectionFindsTheMotionOfAMovingClip) {
  struct Case {
    int direction;
    bool previous, next;
  } const cases[] = {{KEffectVectorMotion::kForward, true, true},
                     {KEffectVectorMotion::kBackward, true, true},
                     {KEffectVectorMotion::kBoth, true, true},
                     {KEffectVectorMotion::kBoth, false, true}};
  for (const Depth depth : {Depth::Int16, Depth::Float32})
    for (const Case& c : cases) {
      Clip clip(depth, 2, c.previous, c.next);
      clip.effect.direction = c.direction;
      const auto out = clip.Render();
      for (const int x : {20, 60, 100}) {
        const KVector2 v = VelocityAt(*out, x, kHeight / 2);
        EXPECT_NEAR(v.x, 2.0f, 1e-3f) << "direction " << c.direction << " at " << x;
        EXPECT_NEAR(v.y, 0.0f, 1e-3f);
      }
      // Colours are the input's.
      EXPECT_EQ(KImageTests::ReadFloat(*out, 7, 7).G, KImageTests::ReadFloat(*clip.current, 7, 7).G);
    }
}

TEST(KEffectVectorMotion, HalfResolutionVectorsAreFullResolutionPixels) {
  Clip clip(Depth::Int16, 1, false, true, 2);
  clip.effect.direction = KEffectVectorMotion::kForward;
  const auto out = clip.Render();
  EXPECT_NEAR(VelocityAt(*out, 30, 12).x, 2.0f, 1e-3f);
}

TEST(KEffectVectorMotion, ASingleFrameStandsStill) {
  Clip clip(Depth::Int16, 2, false, false);
  const auto out = clip.Render();
  for (const int x : {0, 50, kWidth - 1}) {
    EXPECT_EQ(VelocityAt(*out, x, 3).x, 0.0f);
    EXPECT_EQ(VelocityAt(*out, x, 3).y, 0.0f);
  }
  // No frame at t at all: the input passes through.
  Clip none(Depth::Int16, 2, false, false);
  KSAFE_DELETE(none.effect.images[0]);
  const auto copy = none.Render();
  EXPECT_EQ(KImageTests::ReadInt(*copy, 3, 3).G, KImageTests::ReadInt(*none.current, 3, 3).G);
  EXPECT_EQ(none.effect.Tracker(), nullptr);
}

TEST(KEffectVectorMotion, GridRowsAreEvaluatedAndTheRowsBetweenInterpolated) {
  // Both halves of the frame move apart: vectors vary across the image.
  Clip clip(Depth::Int16, 2, false, true);
  KSAFE_DELETE(clip.effect.images[2]);
  clip.effect.images[2] = KVectorTests::Paint(kWidth, kHeight, Depth::Int16, false, [](int x, int y) {
    const Dovado::Pixel p = x < kWidth / 2 ? KVectorTests::Textured(x, y, -2, 0) : KVectorTests::Textured(x, y, 2, 1);
    return KImageTests::Fx(p.R / 65535.0f, p.G / 65535.0f, p.B / 65535.0f, 1.0f);
  }).release();
  clip.effect.direction = KEffectVectorMotion::kForward;
  const int s = 4;
  const auto out = clip.Render(s);
  // Tracked rows: a pattern corner on a grid point gets exactly its vector.
  // Between grid points along a grid row, linear interpolation.
  for (int x = 1; x < kWidth - s; ++x) {
    if (x % s == 0) continue;
    const int x0 = x - x % s;
    const float f = float(x % s) / s;
    const KVector2 a = VelocityAt(*out, x0, 8), b = VelocityAt(*out, x0 + s, 8), v = VelocityAt(*out, x, 8);
    ASSERT_NEAR(v.x, b.x * f + a.x * (1 - f), 1e-4f) << x;
  }
  // Rows between grid rows, and rows below the last grid row copy it.
  const int last = (kHeight - 1) / s * s;
  for (int x = 0; x < kWidth; x += 7) {
    const KVector2 a = VelocityAt(*out, x, 8), b = VelocityAt(*out, x, 12), v = VelocityAt(*out, x, 9);
    EXPECT_NEAR(v.x, b.x * 0.25f + a.x * 0.75f, 1e-4f);
    for (int y = last + 1; y < kHeight; ++y) EXPECT_EQ(VelocityAt(*out, x, y).x, VelocityAt(*out, x, last).x);
  }
  // Vectors vary: the left half moves left, the right half right.
  EXPECT_LT(VelocityAt(*out, 12, 20).x, 0.0f);
  EXPECT_GT(VelocityAt(*out, kWidth - 12, 20).x, 0.0f);
}

TEST(KEffectVectorMotion, APatternCornerOnAGridPointGetsItsVectorTimesTheScale) {
  Clip clip(Depth::Int16, 3, false, true);
  clip.effect.direction = KEffectVectorMotion::kForward;
  const auto out = clip.Render(1);
  // The tracker lives for the render only; compare with a tracker of the same frames.
  KTracking t(clip.current.get());
  t.margin = t.separation = 0.02f;
  t.FindPatterns();
  t.PreFilterPatterns();
  auto next = KVectorTests::Frame(kWidth, kHeight, Depth::Int16, 3, 0);
  t.matchTolerance = 0.5f;
  t.TrackPatterns(nullptr, next.get());
  ASSERT_GT(t.TrackedCount(), 0);
  for (int i = 0; i < t.TrackedCount(); ++i) {
    const KPattern& p = t.Patterns()[i];
    EXPECT_EQ(VelocityAt(*out, p.position.x, p.position.y).x, float(p.vector.x));
  }
}
