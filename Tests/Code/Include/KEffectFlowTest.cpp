// The flow warp and the vector flow effect, run directly: shifts on a flat and a sloped map, a
// negative scale, a missing map; a still scene, a missing or odd-sized previous frame.
#include "KEffectFlow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KEffectVectorFlow.h"
#include "KProcessImageThreads.h"
#include "KRunnerTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;

namespace {

// Builds a grey, opaque map whose value grows by steepness per column and is capped at 65535.
// Steepness 0 gives a flat map. With 6000, column 10 holds 60000 and column 11 and beyond are
// capped, so the slope ends there.
std::unique_ptr<KImage> Ramp(int width, int height, int steepness) {
  auto image = MakeImage(width, height, Depth::Int16);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint32_t v = uint32_t(std::min(65535, x * steepness));
      image->SetPixel(x, y, Px(v, v, v, 65535));
    }
  return image;
}

TEST(KEffectFlow, FlatMapShiftsDownByScaleAndSlopesAlongTheNormal) {
  auto source = Ramp(20, 10, 0);
  KEffectFlow flow;
  // With no flow map set, Init fails; it succeeds once flowMap points at an image.
  EXPECT_FALSE(flow.Init(source.get()));
  auto flat = Ramp(20, 10, 0);
  flow.flowMap = flat.get();
  ASSERT_TRUE(flow.Init(source.get()));
  EXPECT_EQ(flow.mapScale.x, 20.0f);
  KVector2 src;
  // On a flat map the sample moves only in y, by 0.01 with the default settings.
  ASSERT_TRUE(flow.F(src, KVector2(0.4f, 0.3f)));
  EXPECT_FLOAT_EQ(src.x, 0.4f);
  EXPECT_FLOAT_EQ(src.y, 0.3f + 0.01f);

  // Each slope is run with a positive and a negative scale. Dividing the offset by scale must give
  // the same vector either way, so a sign flip only mirrors the shift.
  for (int steepness : {300, 3000, 6000}) {
    auto ramp = Ramp(20, 10, steepness);
    for (float scale : {0.05f, -0.05f}) {
      KEffectFlow sloped;
      sloped.flowMap = ramp.get();
      sloped.scale = scale;
      sloped.bumpHeight = 1.0f;
      ASSERT_TRUE(sloped.Init(source.get()));
      KVector2 s;
      sloped.F(s, KVector2(0.5f, 0.5f));
      // The normal is read at pixel (10, 5), the centre of the 20 x 10 map, which matches the
      // sampled point (0.5, 0.5).
      const KVector3 n = ramp->GetNormal(10, 5, 4, 1.0f, nullptr);
      const float len = std::hypot(n.x, n.y);
      // The shift is the normal plus the rest of a unit towards its upward perpendicular.
      EXPECT_NEAR((s.x - 0.5f) / scale, n.x, 1e-5) << steepness;
      EXPECT_NEAR((s.y - 0.5f) / scale, n.y + (1.0f - len) * std::fabs(n.x) / len, 1e-5) << steepness;
      EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    }
  }
}

// Builds a frame of a sine/cosine pattern moved right by shift pixels. Float frames get alpha
// 0.75; integer frames get 49151, about three quarters of 65535.
std::unique_ptr<KImage> Frame(int width, int height, float shift, Depth depth) {
  auto image = MakeImage(width, height, depth);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const float s = 0.5f + 0.3f * std::sin((x - shift) * 0.5f) * std::cos(y * 0.4f);
      if (depth == Depth::Float32) image->SetPixel(x, y, KImageTests::Fx(s, s * 0.5f, 1.0f - s, 0.75f));
      else image->SetPixel(x, y, Px(uint32_t(s * 65535), uint32_t(s * 32767), uint32_t((1 - s) * 65535), 49151));
    }
  return image;
}

// Returns null when Init fails, deleting the velocity-carrying slot first. Otherwise one F call at
// (0, 0) fills the slot and the caller owns the result.
std::unique_ptr<KImage> Measured(KEffectVectorFlow& effect, KImage& current) {
  KProcessImageData data = KRunnerTests::SettingsFor(current);
  effect.SetData(data);
  KImage* slot = current.LikeOfPlusVelocity();
  if (!effect.Init(&current)) {
    delete slot;
    return nullptr;
  }
  effect.F(0, 0, &current, slot);
  return std::unique_ptr<KImage>(slot);
}

TEST(KEffectVectorFlow, StillSceneMovingSceneAndMissingFrames) {
  float times[3];
  KEffectVectorFlow effect;
  // Three input times are reported whether or not an array is passed. They are the frame time and
  // its neighbours one before and one after.
  EXPECT_EQ(effect.GetInputTimes(0, 5.0f, nullptr), 3);
  EXPECT_EQ(effect.GetInputTimes(0, 5.0f, times), 3);
  EXPECT_EQ(times[1], 4.0f);
  EXPECT_EQ(times[2], 6.0f);
  EXPECT_TRUE(effect.GetFlag(KPF_Velocity));
  EXPECT_FALSE(effect.GetFlag(KPF_Resize));
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto current = Frame(24, 16, 0.0f, depth);
    KEffectVectorFlow still;
    // Init fails until both images[0] and images[1] are set.
    EXPECT_FALSE(still.Init(current.get()));
    still.images[0] = current->CopyOf();
    EXPECT_FALSE(still.Init(current.get()));
    still.images[1] = current->CopyOf();
    auto out = Measured(still, *current);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 24; x++) {
        const Dovado::FltPixel p = KImageTests::ReadFloat(*out, x, y), c = KImageTests::ReadFloat(*current, x, y);
        EXPECT_EQ(p.VelX, 0.0f);
        EXPECT_EQ(p.VelY, 0.0f);
        EXPECT_EQ(p.R, c.R);
        EXPECT_EQ(p.A, c.A);
      }
    KEffectVectorFlow moving;
    moving.iterations = 10;
    moving.images[0] = current->CopyOf();
    moving.images[1] = Frame(24, 16, -1.0f, depth).release();
    out = Measured(moving, *current);
    ASSERT_NE(out, nullptr);
    // The previous frame lies one pixel to the left: the flow points left.
    EXPECT_LT(KImageTests::ReadFloat(*out, 12, 8).VelX, 0.0f);
    KEffectVectorFlow odd;
    odd.images[0] = current->CopyOf();
    // A previous frame one column narrower than the current one makes Init fail, so no image comes
    // back.
    odd.images[1] = Frame(23, 16, 0.0f, depth).release();
    EXPECT_EQ(Measured(odd, *current), nullptr);
  }
}

}  // namespace
