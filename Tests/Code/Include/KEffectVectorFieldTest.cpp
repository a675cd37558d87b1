/*
 * Tests of the effect that writes a velocity into each pixel, and of KVectorField, which gives an
 * angle, a length and a weight at a position from constants, channel maps or a centre. Rendered
 * runs the effect with eight workers into an image like the source plus velocity channels.
 * VelocityMap builds a grey Int16 image with one constant velocity everywhere.
 */
#include "KEffectVectorField.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KProcessImagePixel.h"
#include "KRunnerTestSupport.h"
#include "KVectorToolTestSupport.h"

using KImageTests::Depth;
using KImageTests::Fx;

namespace {

// The effect over source into a destination with velocity channels.
std::unique_ptr<KImage> Rendered(KEffectVectorField& effect, KImage& source) {
  // The settings passed to SetData are the same ones given to Render.
  const KProcessImageData data = KRunnerTests::SettingsFor(source);
  effect.SetData(data);
  return KRunnerTests::Render<KProcessImagePixel>(effect, &source, data, KRunnerTests::Mode::EightWorkers,
                                                  source.LikeOfPlusVelocity());
}

// A velocity map: every pixel (vx, vy), colour grey.
std::unique_ptr<KImage> VelocityMap(int width, int height, float vx, float vy) {
  return KVectorTests::Paint(width, height, Depth::Int16, true, [vx, vy](int, int) {
    Dovado::FltPixel p = Fx(0.5f, 0.5f, 0.5f, 1.0f);
    p.VelX = vx;
    p.VelY = vy;
    return p;
  });
}

}  // namespace

TEST(KEffectVectorField, DefaultsGiveAHundredthOfTheFullWidthAlongXAndKeepTheColours) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    for (const int proxy : {1, 2}) {
      SCOPED_TRACE(proxy);
      // At proxy 2 the image is 960 wide, and SetFullSize records the full width of 1920. One
      // hundredth of 1920 is 19.2, which is expected at both proxies.
      auto source = KRunnerTests::Pattern(1920 / proxy, 3, depth);
      if (proxy > 1) KVectorTests::SetFullSize(*source, 1920, 6);
      KEffectVectorField effect;
      const auto out = Rendered(effect, *source);
      for (int x = 0; x < source->width; x += 97) {
        const Dovado::FltPixel p = KImageTests::ReadFloat(*out, x, 1), s = KImageTests::ReadFloat(*source, x, 1);
        EXPECT_NEAR(p.VelX, 19.2f, 1e-4f);
        EXPECT_NEAR(p.VelY, 0.0f, 1e-6f);
        // Only the velocity channels change; the colour and alpha are copied as they are.
        EXPECT_EQ(p.R, s.R);
        EXPECT_EQ(p.A, s.A);
      }
    }
  }
}

TEST(KEffectVectorField, VelocityAnglesKeepTheirSpecialCases) {
  struct Case {
    float vx, vy;
    bool swap;
    float angle;
  } const cases[] = {
      {0.0f, 5.0f, false, 0.0f},                         // X = 0: angle 0
      {5.0f, 0.0f, false, float(M_PI / 2)},              // Y = 0: a quarter turn
      {3.0f, 3.0f, false, float(M_PI / 4)},              // atan(X / Y)
      {1.0f, 2.0f, true, std::atan(2.0f)},               // swapped: atan(Y / X), the usual angle
  };
  // Unswapped, the angle is atan(X / Y), so (3, 3) gives π/4. Swapped, (1, 2) gives atan(2 / 1).
  for (const Case& c : cases) {
    auto map = VelocityMap(4, 4, c.vx, c.vy);
    KVectorField field;
    field.orientationMap = map.get();
    field.swap = c.swap;
    // The angle and length start at −1 so the check shows that GetVector wrote them.
    float angle = -1.0f, length = -1.0f, weight = 0.0f;
    field.GetVector(1, 1, angle, length, weight);
    EXPECT_NEAR(angle, c.angle, 1e-6f) << c.vx << ", " << c.vy;
    EXPECT_EQ(weight, 1.0f);
    // Outside a smaller map: no angle and no length.
    field.lengthMap = map.get();
    // x = 9 lies outside the 4 × 4 map, so both results come back as 0.
    field.GetVector(9, 1, angle, length, weight);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(length, 0.0f);
  }
}

TEST(KEffectVectorField, ChannelsBlendBetweenBlackAndWhiteValues) {
  // Pixel 0 is black and pixel 1 is white, and both are read from the red channel.
  auto map = KVectorTests::Paint(2, 1, Depth::Int16, false, [](int x, int) {
    return x == 0 ? Fx(0.0f, 0.0f, 0.0f, 1.0f) : Fx(1.0f, 1.0f, 1.0f, 1.0f);
  });
  KVectorField field;
  field.orientationMap = field.lengthMap = map.get();
  field.angleChannel = field.lengthChannel = KVectorField::kRed;
  field.angle = -0.5f;  // negated as the effect receives it
  field.angleWhite = -1.5f;
  field.length = 0.01f;
  field.lengthWhite = 0.05f;
  float angle = 0, length = 0, weight = 0;
  // Black gives the negated angle 0.5 and length 0.01; white gives 1.5 and 0.05.
  field.GetVector(0, 0, angle, length, weight);
  EXPECT_NEAR(angle, 0.5f, 1e-6f);
  EXPECT_NEAR(length, 0.01f, 1e-7f);
  field.GetVector(1, 0, angle, length, weight);
  EXPECT_NEAR(angle, 1.5f, 1e-6f);
  EXPECT_NEAR(length, 0.05f, 1e-7f);
  // Luminance takes (R + 2G + B) / 4 over 65536.
  EXPECT_NEAR(KVectorField::ChannelValue(*map, 1, 0, KVectorField::kLuminance), 65535.0f / 65536.0f, 1e-7f);
}

TEST(KEffectVectorField, BitmapVelocityWithoutVelocityFallsBackToLinearAtAngleZero) {
  auto source = KRunnerTests::Pattern(100, 2, Depth::Int16);
  KEffectVectorField effect;
  effect.angleType = KVectorField::kBitmap;
  // The pattern has no velocities, so both bitmap inputs fall back to linear. The angle of −1 is
  // replaced by 0.
  effect.angle = -1.0f;
  effect.lengthType = KVectorField::kBitmap;
  const auto out = Rendered(effect, *source);
  // The length falls back to a constant 0: no vector at all.
  EXPECT_EQ(KImageTests::ReadFloat(*out, 5, 1).VelX, 0.0f);
  EXPECT_EQ(effect.field.angleType, KVectorField::kLinear);
  EXPECT_EQ(effect.field.angle, 0.0f);
  EXPECT_EQ(effect.field.lengthType, KVectorField::kLinear);
  EXPECT_EQ(effect.field.length, 0.0f);
}

TEST(KEffectVectorField, VelocityLengthsStayInPixelsAtEveryProxy) {
  for (const int proxy : {1, 2}) {
    // A velocity of (6, 8) has length 10. Only the length comes from the map, so the default angle
    // 0 puts all 10 pixels along x, at either proxy.
    auto source = VelocityMap(1920 / proxy, 2, 6.0f, 8.0f);
    if (proxy > 1) KVectorTests::SetFullSize(*source, 1920, 4);
    KEffectVectorField effect;
    effect.lengthType = KVectorField::kBitmap;
    const auto out = Rendered(effect, *source);
    const Dovado::FltPixel p = KImageTests::ReadFloat(*out, 7, 1);
    EXPECT_NEAR(p.VelX, 10.0f, 1e-3f) << "proxy " << proxy;
    EXPECT_NEAR(p.VelY, 0.0f, 1e-6f);
  }
}

TEST(KEffectVectorField, RadialAnglesPointAwayFromTheCentre) {
  auto source = KRunnerTests::Pattern(20, 20, Depth::Int16);
  KEffectVectorField effect;
  // The centre (0.5, 0.5) falls at pixel (10, 10) of the 20 × 20 image.
  effect.angleType = KVectorField::kRadial;
  effect.centre = KVector2(0.5f, 0.5f);
  const auto out = Rendered(effect, *source);
  // Right of the centre the vector points along +x; above it (larger y) along +y.
  EXPECT_GT(KImageTests::ReadFloat(*out, 18, 10).VelX, 0.0f);
  EXPECT_NEAR(KImageTests::ReadFloat(*out, 18, 10).VelY, 0.0f, 1e-3f);
  EXPECT_GT(KImageTests::ReadFloat(*out, 10, 18).VelY, 0.0f);
}
