// The procedural textures: the whirl's reach and centre factor, the fire's ramp ends and its
// unchanged transparency, the marble in both branches, and the kinds' 3-D flags.
#include "KTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "shd_math.h"

namespace {

std::unique_ptr<VX_Texture_Fractal> MakeFractalTexture(int mode) {
  auto t = std::make_unique<VX_Texture_Fractal>(false, FracTypeFBm, 0.5, 2.0, 0.2, 4.0, 0.1, 0.7, 1.0,
                                                FracNoisePerlin, FracCalcAdd);
  t->mode = mode;
  return t;
}

TEST(KTexture, PlainFractalAndWhirl) {
  VX_Texture plain;
  EXPECT_EQ(plain.GetValue(KVector3(1, 2, 3), 0.0), 1.0);
  EXPECT_EQ(plain.GetPixel(KVector3(), 0.0).g, 1.0f);

  auto flat = MakeFractalTexture(0);
  auto two = MakeFractalTexture(2);
  EXPECT_TRUE(flat->fractal->flag);
  const KVector3 p(0.41f, -0.73f, 1.37f);
  EXPECT_EQ(flat->GetValue(p, 0.0), flat->fractal->evaluate(p));
  EXPECT_EQ(two->GetValue(p, 0.0), flat->fractal->evaluate(p));

  auto whirl = MakeFractalTexture(1);
  for (const KVector3& q : {KVector3(1.0f, 0.0f, 0.3f), KVector3(0.8f, 0.7f, 0.1f), KVector3(-3.0f, 2.0f, 0.0f)})
    EXPECT_EQ(whirl->GetValue(q, 0.0), 0.0);
  const KVector3 axis(0.0f, 0.0f, 0.43f);
  EXPECT_NEAR(whirl->GetValue(axis, 0.0), whirl->fractal->evaluate(axis) * 0.0625, 1e-12);
  // Inside the disc but away from the centre the point is turned, not just scaled.
  const KVector3 inside(0.3f, 0.2f, 0.43f);
  EXPECT_NE(whirl->GetValue(inside, 0.0), whirl->fractal->evaluate(inside));

  // The colour ramps the value from the fractal's ridge gain to 1.
  const double v = flat->GetValue(p, 0.0);
  const KColor c = flat->GetPixel(p, 0.0);
  EXPECT_NEAR(c.r, smoothstep(0.1, 1.0, v), 1e-6);
  EXPECT_EQ(c.r, c.a);
}

TEST(KTexture, FireRampEnds) {
  VX_Texture_Fire fire;
  EXPECT_FALSE(fire.Is3d());
  // Far below the flames v is 0: black.
  const KColor low = fire.GetPixel(KVector3(0.3f, -5.0f, 0.0f), 0.2);
  EXPECT_EQ(low.r, 0.0f);
  EXPECT_EQ(low.g, 0.0f);
  EXPECT_EQ(low.b, 0.0f);
  EXPECT_EQ(low.a, 1.0f);
  EXPECT_DOUBLE_EQ(fire.time, 0.2 * 25.0);
  // High above, v is 1: 1.5 times the last ramp colour.
  const KColor high = fire.GetPixel(KVector3(0.3f, 50.0f, 0.0f), 0.2);
  EXPECT_NEAR(high.r, 1.5f, 1e-5);
  EXPECT_NEAR(high.g, 1.5f, 1e-5);
  EXPECT_NEAR(high.b, 1.2f, 1e-5);
  const KColor again = fire.GetPixel(KVector3(0.3f, 0.6f, 0.0f), 1.0);
  const KColor same = fire.GetPixel(KVector3(0.3f, 0.6f, 0.0f), 1.0);
  EXPECT_EQ(again.r, same.r);
  EXPECT_EQ(again.g, same.g);
  EXPECT_EQ(fire.shader.transparency, 0.0);
}

TEST(KTexture, MarbleBothBranches) {
  VX_Texture_Marble marble(false, FracTypeFBm, 0.5, 2.0, 0.1, 3.0, 0.1, 0.7, 0.8, FracNoiseGradient, FracCalcAdd,
                           4.0, 1.5, 0.3, 2.0, 0.9);
  EXPECT_TRUE(marble.Is3d());
  EXPECT_EQ(marble.veinOctaves, 4.0);
  EXPECT_EQ(marble.veinSharpness, 1.5);
  EXPECT_EQ(marble.warpAmount, 0.3);
  EXPECT_EQ(marble.veinScale, 2.0);
  EXPECT_EQ(marble.warpFrequency, 0.9);
  double lo = 1.0, hi = 0.0;
  for (bool fractal : {true, false}) {
    marble.useFractal = fractal;
    for (int i = 0; i < 40; i++) {
      const double v = marble.GetValue(KVector3(0.05f * i, 0.031f * i, 0.2f), 0.0);
      ASSERT_GE(v, 0.0);
      ASSERT_LE(v, 1.0);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  EXPECT_LT(lo, hi);
  marble.veinOctaves = 0.0;
  EXPECT_EQ(marble.GetValue(KVector3(0.3f, 0.2f, 0.1f), 0.0), 0.0);
  // The colour goes through the marble's own value.
  marble.veinOctaves = 4.0;
  const KVector3 p(0.17f, 0.29f, 0.2f);
  EXPECT_NEAR(marble.GetPixel(p, 0.0).g, smoothstep(0.1, 1.0, marble.GetValue(p, 0.0)), 1e-6);
}

}  // namespace
