// Render styles: colour preparation, the pen's thickness split, the texture map and the
// comparisons the renderer uses.
#include "KStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KImageChannelTestSupport.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(KStyleTest, InitConvertsFillAndPenColours) {
  const struct {
    float in;
    uint16_t color16;
  } cases[] = {{0.5f, 32767}, {1.0f, 65535}, {0.0f, 0}, {1.5f, 65535}, {-0.25f, 0}, {kNaN, 0}};
  // Colours become 16-bit by scaling to 65535 and dropping the fraction: 0.5 gives 32767.5, stored
  // as 32767, and 0.25 gives 16383. Values past 0 or 1 are clamped, and NaN gives 0.
  for (const auto& c : cases) {
    KStyle style;
    style.fill.color = KColor(c.in, 0.25f, 0.0f, 1.0f);
    style.pen.color = KColor(0.0f, 0.0f, c.in, 0.5f);
    style.Init();
    EXPECT_EQ(style.channelFill.color16[0], c.color16) << c.in;
    EXPECT_EQ(style.channelFill.color16[1], 16383);
    EXPECT_EQ(style.channelFill.color16[3], 65535);
    EXPECT_EQ(style.channelPen.color16[2], c.color16) << c.in;
    EXPECT_EQ(style.channelPen.color16[3], 32767);
    // The float colour is kept as given, so composing can tell it needs float work.
    if (!std::isnan(c.in)) {
      EXPECT_EQ(style.channelFill.color[0], c.in);
    }
    EXPECT_EQ(style.channelPen.color[3], 0.5f);
  }
}

TEST(KStyleTest, ThicknessSplitsAroundThePath) {
  const struct {
    float bias, outer, inner;
  } cases[] = {{-1.0f, 0.0f, 0.2f}, {0.0f, 0.1f, 0.1f}, {1.0f, 0.2f, 0.0f}, {0.5f, 0.15f, 0.05f}};
  // Outer is thickness × (1 + bias) / 2 and inner thickness × (1 − bias) / 2, so bias 0.5 on 0.2
  // gives 0.15 and 0.05.
  for (const auto& c : cases) {
    KPenStyle pen;
    pen.thickness = 0.2f;
    pen.thicknessBias = c.bias;
    EXPECT_FLOAT_EQ(pen.ThicknessOuter(), c.outer) << c.bias;
    EXPECT_FLOAT_EQ(pen.ThicknessInner(), c.inner) << c.bias;
  }
}

TEST(KStyleTest, TextureMapMovesScalesAndTurns) {
  // The move acts first, so differences of mapped points show the linear part alone.
  const struct {
    double angle, scale, aspect;
    KVector2 stepU, stepV;  // images of (1, 0) and (0, 1)
  } cases[] = {
      {0.0, 1.0, 1.0, {1, 0}, {0, 1}},
      {0.0, 2.0, 1.0, {0.5f, 0}, {0, 0.5f}},
      {0.0, 1.0, 4.0, {1, 0}, {0, 0.25f}},
      {1.5707963, 1.0, 1.0, {0, -1}, {1, 0}},
  };
  for (const auto& c : cases) {
    ChannelStyle style;
    style.textureAngle = c.angle;
    style.textureScale = c.scale;
    style.textureAspect = c.aspect;
    const KMatrix4 m = style.GetImageTransformInverse();
    // The (1, 0) and (0, 1) steps shrink by the scale, v also by the aspect, and a quarter turn
    // sends (1, 0) to (0, −1).
    const KVector2 o = m * KVector2(0, 0), u = m * KVector2(1, 0) - o, v = m * KVector2(0, 1) - o;
    EXPECT_NEAR(u.x, c.stepU.x, 1e-6f);
    EXPECT_NEAR(u.y, c.stepU.y, 1e-6f);
    EXPECT_NEAR(v.x, c.stepV.x, 1e-6f);
    EXPECT_NEAR(v.y, c.stepV.y, 1e-6f);
    if (c.angle == 0.0) {
      // At angle 0 the origin maps to 0.5 / scale in x, for example 0.25 at scale 2.
      EXPECT_NEAR(o.x, 0.5f / c.scale, 1e-6f);
    }
  }
  // A placement is undone first: moving the texture by 0.25 moves what (u, v) reads back.
  ChannelStyle placed;
  placed.texturePlacement.Move(0.25f, 0.0f, 0.0f);
  const KVector2 p = placed.GetImageTransformInverse() * KVector2(0, 0);
  // The unplaced origin reads 0.5 in x; the 0.25 placement takes it to 0.5 − 0.25, while y stays
  // 0.5.
  EXPECT_NEAR(p.x, 0.25f, 1e-6f);
  EXPECT_NEAR(p.y, 0.5f, 1e-6f);
}

TEST(KStyleTest, TextureMapCompensatesTheTextureShape) {
  // A texture twice as wide as high: across the image it is squeezed back to its own shape
  // only for texture fills that have an image.
  auto texture = channeltest::NewImage(20, 10);
  ChannelStyle style;
  style.kind = 1;
  style.textureImage = texture.get();
  style.textureAngle = 1.5707963;
  // A 20 × 10 image is twice as wide as high, so after the quarter turn the (0, 1) step becomes
  // (2, 0).
  const KMatrix4 m = style.GetImageTransformInverse();
  const KVector2 v = m * KVector2(0, 1) - m * KVector2(0, 0);
  EXPECT_NEAR(v.x, 2.0f, 1e-5f);
  EXPECT_NEAR(v.y, 0.0f, 1e-5f);
  style.kind = 0;
  // Kind 0 ignores the image, so the same step stays (1, 0).
  const KMatrix4 plain = style.GetImageTransformInverse();
  const KVector2 w = plain * KVector2(0, 1) - plain * KVector2(0, 0);
  EXPECT_NEAR(w.x, 1.0f, 1e-5f);
}

TEST(KStyleTest, RenderCompatibility) {
  const ChannelStyle base;
  const struct {
    const char* name;
    void (*change)(ChannelStyle&);
    bool compatible;
  } cases[] = {
      {"same", [](ChannelStyle&) {}, true},
      {"kind", [](ChannelStyle& s) { s.kind = 1; }, false},
      {"colour", [](ChannelStyle& s) { s.color16[2] = 1; }, false},
      {"float colour only", [](ChannelStyle& s) { s.color[2] = 0.5f; }, true},
      {"blur width", [](ChannelStyle& s) { s.blurWidth = 1.0; }, false},
      {"blur height", [](ChannelStyle& s) { s.blurHeight = 1.0; }, false},
      {"softness", [](ChannelStyle& s) { s.blurSoftness = 0.5; }, false},
      {"amount", [](ChannelStyle& s) { s.blurAmount = 0.5; }, false},
      {"whole blur", [](ChannelStyle& s) { s.blurWhole = true; }, false},
      {"opacity", [](ChannelStyle& s) { s.opacity = 0.5f; }, false},
      {"blur type", [](ChannelStyle& s) { s.blurType = 0; }, true},
  };
  // Kind, 16-bit colour, the blur settings and opacity all break compatibility here, while the
  // float colour and blurType do not.
  for (const auto& c : cases) {
    ChannelStyle other = base;
    c.change(other);
    EXPECT_EQ(base.IsRenderCompatibleWith(other), c.compatible) << c.name;
  }
  // Textures compare without their colour; NaN never compares equal.
  ChannelStyle a, b;
  a.kind = b.kind = 1;
  b.color16[0] = 7;
  // For kinds 1 and 2 the 16-bit colour is not compared.
  EXPECT_TRUE(a.IsRenderCompatibleWith(b));
  a.kind = b.kind = 2;
  EXPECT_TRUE(a.IsRenderCompatibleWith(b));
  ChannelStyle n;
  n.opacity = kNaN;
  // NaN opacity makes a style incompatible even with itself.
  EXPECT_FALSE(n.IsRenderCompatibleWith(n));
}

TEST(KStyleTest, RequiresNewImageByChannelSelector) {
  const struct {
    int kind, channel;
    bool r, g, b, expected;
  } cases[] = {
      {0, 5, false, false, false, false}, {1, 0, false, false, false, false}, {1, 1, false, false, false, false},
      {1, 2, true, false, false, false},  {1, 2, false, true, true, true},    {1, 3, true, true, true, false},
      {1, 3, true, false, true, true},    {1, 4, false, false, false, true},  {1, 4, false, false, true, false},
      {1, 5, true, true, true, true},     {2, -1, true, true, true, true},
  };
  // In these cases kind 0 needs no new image, and neither do channels 0 and 1. Channels 2 to 4
  // depend on the r, g and b flags as listed, and kind 2 needs one even with channel −1.
  for (const auto& c : cases) {
    ChannelStyle style;
    style.kind = c.kind;
    style.channel = c.channel;
    EXPECT_EQ(style.RequiresNewImage(0, c.r, c.g, c.b), c.expected) << c.kind << " " << c.channel;
  }
}
