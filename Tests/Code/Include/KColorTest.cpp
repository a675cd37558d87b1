/*
 * Checks the colour types against exact expected values. It covers float KColor, integer KColor32
 * holding 16-bit codes in wider ints, and the host's integer and float pixels. Conversions scale
 * by 65535, truncating and clamping on the way to integers. The 16-bit arithmetic is pinned down
 * where it truncates, where it rounds, and where it saturates or leaves values unclamped. The HLS
 * and HSV helpers are checked by known values and round trips, and the integer colour correction
 * must match the float correction of the same channels exactly.
 */
#include "KColor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KImageTestSupport.h"

namespace {

// The channels spelled out, as most cases here check a single conversion.
void ExpectColor(const KColor32& c, int r, int g, int b, int a) { KImageTests::ExpectColor(c, KColor32(r, g, b, a)); }

// The default tolerance of 1e-6 suits values that are exact sums or products of short decimals.
void ExpectNear(const KColor& c, float r, float g, float b, float a, float tol = 1e-6f) {
  KImageTests::ExpectNear(c, KColor(r, g, b, a), tol);
}

}  // namespace

// ---------------------------------------------------------------- conversions

TEST(KColorTest, FloatToIntegerClampsAndTruncates) {
  // 0.5 × 65535 = 32767.5 truncates to 32767, and 0.25 × 65535 = 16383.75 truncates to 16383. NaN
  // and -1e30 give 0, and 1e30 clamps to 65535.
  KColor32 c;
  c = KColor(-0.1f, 1.2f, 0.5f, 1.0f);
  ExpectColor(c, 0, 65535, 32767, 65535);
  c = KColor(std::nanf(""), 1e30f, -1e30f, 0.25f);
  ExpectColor(c, 0, 65535, 0, 16383);

  Dovado::Pixel p;
  PixelFromColor(p, KColor(-0.1f, 1.2f, 0.5f, 1.0f));
  EXPECT_EQ(p.R, 0u);
  EXPECT_EQ(p.G, 65535u);
  EXPECT_EQ(p.B, 32767u);
  EXPECT_EQ(p.A, 65535u);
}

// Integer pixels turn into fractions by dividing by 65535, so 13107 becomes 0.2. Float pixels pass
// through unclamped, keeping 1.5 and -0.5.
TEST(KColorTest, HostPixelsAndIntegerColours) {
  Dovado::Pixel p;
  p.R = 65535;
  p.G = 0;
  p.B = 13107;
  p.A = 32768;
  ExpectNear(KColor(p), 1.0f, 0.0f, 0.2f, 32768.0f / 65535.0f);
  ExpectColor(KColor32(p), 65535, 0, 13107, 32768);
  KColor32 set;
  set.Set(p);
  ExpectColor(set, 65535, 0, 13107, 32768);
  KColor fromInt;
  fromInt = KColor32(65535, 0, 13107, 32768);
  ExpectNear(fromInt, 1.0f, 0.0f, 0.2f, 32768.0f / 65535.0f);

  Dovado::FltPixel f;
  f.R = 1.5f;
  f.G = -0.5f;
  f.B = 0.25f;
  f.A = 1.0f;
  ExpectNear(KColor(f), 1.5f, -0.5f, 0.25f, 1.0f);
  KColor viaSet;
  viaSet.Set(f);
  ExpectNear(viaSet, 1.5f, -0.5f, 0.25f, 1.0f);
}

// A pixel whose alpha comes out as 0 gets every colour channel set to 65535 instead of being
// divided by zero.
TEST(KColorTest, PreDivideAndPostMultiply) {
  Dovado::Pixel clear;
  clear.R = 5;
  unsigned alpha = 99;
  PixelPreDivide(clear, alpha);
  EXPECT_EQ(alpha, 0u);
  EXPECT_EQ(clear.R, 65535u);
  EXPECT_EQ(clear.G, 65535u);
  EXPECT_EQ(clear.B, 65535u);

  Dovado::Pixel half;
  half.R = 16384;
  half.G = 32768;
  half.B = 0;
  half.A = 32768;
  PixelPreDivide(half, alpha);
  EXPECT_EQ(alpha, 32768u);
  EXPECT_EQ(half.R, 32767u);  // 16384 · 65535 / 32768 truncated
  EXPECT_EQ(half.G, 65535u);
  EXPECT_EQ(half.A, 32768u);

  // Each row is channel × alpha / 65535 rounded to the nearest code. For example, 1 × 32768 gives
  // 0.50001, which rounds to 1, and 1 × 32767 gives 0.49998, which rounds to 0. Alpha itself (123)
  // is never touched.
  const struct {
    uint32_t channel, alpha, expected;
  } post[] = {{65535, 65535, 65535}, {65535, 32768, 32768}, {65535, 0, 0}, {1, 32768, 1}, {1, 32767, 0}, {40000, 40000, 24414}};
  for (const auto& c : post) {
    Dovado::Pixel p;
    p.R = p.G = p.B = c.channel;
    p.A = 123;
    PixelPostMultiply(p, c.alpha);
    EXPECT_EQ(p.R, c.expected) << c.channel << " × " << c.alpha;
    EXPECT_EQ(p.B, c.expected);
    EXPECT_EQ(p.A, 123u);
  }

  // The float pre-divide divides by alpha 0.5 and reports it, post-multiply restores the channels,
  // and a transparent float pixel gets channels of 1.
  Dovado::FltPixel f;
  f.R = 0.25f;
  f.G = 0.5f;
  f.B = 0.0f;
  f.A = 0.5f;
  float fa = 0.0f;
  PixelPreDivide(f, fa);
  EXPECT_EQ(fa, 0.5f);
  EXPECT_EQ(f.R, 0.5f);
  EXPECT_EQ(f.G, 1.0f);
  PixelPostMultiply(f, fa);
  EXPECT_EQ(f.R, 0.25f);
  EXPECT_EQ(f.A, 0.5f);
  Dovado::FltPixel transparent;
  PixelPreDivide(transparent, fa);
  EXPECT_EQ(transparent.R, 1.0f);
  EXPECT_EQ(transparent.B, 1.0f);
}

// Only channels no greater than alpha are tried, since only those come from premultiplying. Each
// code may move by at most one across the division and the rounding.
TEST(KColorTest, PreDivideThenPostMultiplyRestoresPremultipliedPixels) {
  for (uint32_t a = 1; a <= 65535; a += 997) {
    for (uint32_t c = 0; c <= a; c += 61 + a / 50) {
      Dovado::Pixel p;
      p.R = c;
      p.A = a;
      unsigned alpha = 0;
      PixelPreDivide(p, alpha);
      PixelPostMultiply(p, alpha);
      EXPECT_NEAR(double(p.R), double(c), 1.0) << "channel " << c << " alpha " << a;
    }
  }
}

// ---------------------------------------------------------------- KColor32 arithmetic

TEST(KColor32Test, ProductsTruncateAndTheDiv65535RuleRounds) {
  // Trace: 65535 × 32768 / 65535 = 32768 exactly. The second product's channels all fall below 1
  // and truncate to 0, while alpha gives 65535 × 2 / 65535 = 2.
  const KColor32 a(65535, 65535, 0, 65535), b(65535, 32768, 0, 65535);
  ExpectColor(a * b, 65535, 32768, 0, 65535);
  // Colour products truncate toward zero: 1 × 40000 / 65535 is 0.61 and gives 0.
  ExpectColor(KColor32(1, 32767, 32768, 65535) * KColor32(40000, 1, 1, 2), 0, 0, 0, 2);
  // The div65535 rule of the pixel arithmetic equals round(t / 65535) over the whole 16-bit range.
  for (int64_t x = 0; x <= 65535; x += 257)
    for (int64_t y = x; y <= 65535; y += 131) {
      const int64_t t = x * y;
      ASSERT_EQ(KColor32::Div65535(t), int64_t(std::floor(double(t) / 65535.0 + 0.5))) << x << " × " << y;
    }
  KColor32 c(65535, 65535, 65535, 65535);
  c *= KColor32(32767, 0, 65535, 16384);
  ExpectColor(c, 32767, 0, 65535, 16384);
}

// Products of two codes take a 32-bit route; it must truncate t / 65535 as the 64-bit division
// does: every code times a spread of others, and across the boundary of the codes.
TEST(KColor32Test, ProductsOfCodesAreTheTruncatedQuotient) {
  // The reference is the 64-bit quotient, which C++ truncates toward zero for negative products
  // too. The y values mix fixed edges, scrambled codes and the mirror 65535 - x, so every x meets
  // a spread of partners.
  const auto reference = [](int64_t x, int64_t y) { return int32_t(x * y / 65535); };
  for (int64_t x = 0; x <= 65535; ++x)
    for (const int64_t y : {int64_t(1), int64_t(2), int64_t(255), int64_t(32767), int64_t(32768), int64_t(65534),
                            int64_t(65535), (x * 40503) % 65536, (x * 7 + 12345) % 65536,
                            65535 - x})
      ASSERT_EQ((KColor32(int(x), 0, 0, 0) * KColor32(int(y), 0, 0, 0)).r, reference(x, y)) << x << " × " << y;
  const int64_t outside[] = {-65535, -1, 65536, 70000, 1 << 20};
  for (const int64_t x : outside)
    for (const int64_t y : {int64_t(0), int64_t(1), int64_t(65535), int64_t(-3), int64_t(65536)})
      EXPECT_EQ((KColor32(int(x), 0, 0, 0) * KColor32(int(y), 0, 0, 0)).r, reference(x, y)) << x << " × " << y;
}

TEST(KColor32Test, DivisionCountsBothAsFractions) {
  // Both sides are read as fractions: 16384 × 65535 / 32767 = 32768.5 truncates to 32768. In the
  // second case a zero divisor leaves the channel as it was, so 500 and 7 stay, while 40000
  // becomes 80001.
  ExpectColor(KColor32(16384, 0, 65535, 65535) / KColor32(32767, 0, 65535, 65535), 32768, 0, 65535, 65535);
  KColor32 c(40000, 500, 7, 65535);
  c /= KColor32(32767, 0, 0, 65535);
  ExpectColor(c, 80001, 500, 7, 65535);
  // Quotients beyond 32 bits saturate instead of wrapping.
  ExpectColor(KColor32(65535, -65535, 0, 0) / KColor32(1, 1, 1, 1), INT32_MAX, INT32_MIN, 0, 0);
}

// Scalar products truncate toward zero: 0.5 × 3 gives 1, 0.5 × -3 gives -1, and 30 / 4 gives 7.
TEST(KColor32Test, AdditiveAndScalarArithmeticDoNotClamp) {
  KColor32 c(60000, 10, 0, 65535);
  c += KColor32(10000, -20, 5, 1);
  ExpectColor(c, 70000, -10, 5, 65536);
  c -= KColor32(10000, -20, 5, 1);
  ExpectColor(c, 60000, 10, 0, 65535);
  ExpectColor(-c, -60000, -10, 0, -65535);
  ExpectColor(c + c - KColor32(1, 1, 1, 1), 119999, 19, -1, 131069);
  ExpectColor(0.5f * KColor32(3, -3, 65535, 7), 1, -1, 32767, 3);
  KColor32 s(10, 20, 30, 40);
  s *= 1.5f;
  ExpectColor(s, 15, 30, 45, 60);
  s /= 4.0f;
  ExpectColor(s, 3, 7, 11, 15);
  KColor32 limited(-5, 70000, 65535, 300);
  limited.Limit(0, 65535);
  ExpectColor(limited, 0, 65535, 65535, 300);
}

// Alpha plays no part. A lone red of 65535 gives 19595, which is 0.299 × 65535 to the nearest
// code.
TEST(KColor32Test, Luminance) {
  EXPECT_EQ(KColor32(65535, 65535, 65535, 7).Luminance(), 65535);
  EXPECT_EQ(KColor32(1, 1, 1, 0).Luminance(), 1);
  EXPECT_EQ(KColor32(65535, 0, 0, 0).Luminance(), 19595);
}

// In every case shown, alpha becomes 65535 - a with no clamping, so 70000 gives -4465. Modes 0 and
// 7 also give 65535 - c for each colour channel.
TEST(KColor32Test, Inverse) {
  ExpectColor(KColor32(0, 0, 65535, 65535).Inverse(1), 21845, 21845, 65535, 0);
  ExpectColor(KColor32(0, 0, 65535, 65535).Inverse(2), 43690, 43690, 0, 0);
  ExpectColor(KColor32(100, 200, 70000, 65535).Inverse(0), 65435, 65335, -4465, 0);
  ExpectColor(KColor32(1, 2, 3, 70000).Inverse(7), 65534, 65533, 65532, -4465);
}

TEST(KColor32Test, CalcColorSpillsTheExcess) {
  ExpectColor(KColor32(0, 0, 0, 65535).CalcColor(KColor(2, 1, 1, 1)), 65535, 65535, 65535, 65535);
  // Two channels over: their excess is averaged.
  ExpectColor(KColor32(1000, 1000, 1000, 70000).CalcColor(KColor(1.1f, 1.3f, 0.5f, 1)), 14106, 14106, 13606, 65535);
  // A factor of 0.5 halves each channel, and the alpha of -5 comes out clamped to 0.
  ExpectColor(KColor32(30000, 20000, 10000, -5).CalcColor(KColor(0.5f, 0.5f, 0.5f, 1)), 15000, 10000, 5000, 0);
  // Values no channel can hold clamp rather than overflow; a channel that is no number gives 0.
  ExpectColor(KColor32(65535, 65535, 65535, 65535).CalcColor(KColor(1e30f, std::nanf(""), 1, 1)), 65535, 0, 65535,
              65535);
}

// A hue shift of 0.5 turns red half way round to cyan. A lightness offset of 0.25 lifts red's
// lightness from 0.5 to 0.75, and it also adds 0.25 × 65535 to alpha: 32768 + 16383.75 truncates
// to 49151.
TEST(KColor32Test, CorrectHLS) {
  ExpectColor(KColor32(65535, 0, 0, 65535).CorrectHLS(0.5f, 0, 0, 1, 1, 0), 0, 65535, 65535, 65535);
  ExpectColor(KColor32(65535, 0, 0, 32768).CorrectHLS(0, 0, 0.25f, 1, 1, 0), 65535, 32767, 32767, 49151);
}

// ---------------------------------------------------------------- KColor

TEST(KColorTest, Arithmetic) {
  // 0.2 / 0.5 = 0.4 and 0.6 / 2 = 0.3.
  KColor c(0.2f, 0.4f, 0.6f, 1.0f);
  c /= KColor(0.5f, 0.0f, 2.0f, 1.0f);  // a zero divisor keeps the channel
  ExpectNear(c, 0.4f, 0.4f, 0.3f, 1.0f);
  c *= KColor(2, 2, 2, 0.5f);
  ExpectNear(c, 0.8f, 0.8f, 0.6f, 0.5f);
  ExpectNear(0.5f * c, 0.4f, 0.4f, 0.3f, 0.25f);
  ExpectNear(c + KColor(1, 1, 1, 1) - KColor(0.5f, 0.5f, 0.5f, 0.5f), 1.3f, 1.3f, 1.1f, 1.0f);
  KColor d = c;
  d -= c;
  d += KColor(1, 2, 3, 4);
  d *= 2.0f;
  d /= 4.0f;
  ExpectNear(d, 0.5f, 1.0f, 1.5f, 2.0f);
  // Limit clamps all four channels, alpha included, so the alpha of 2.0 becomes 1.2.
  d.Limit(0.6f, 1.2f);
  ExpectNear(d, 0.6f, 1.0f, 1.2f, 1.2f);
  ExpectNear(KColor(0.1f, 0.9f, 0.5f, 0).Maximum(KColor(0.2f, 0.3f, 0.5f, 1)), 0.2f, 0.9f, 0.5f, 1);
  ExpectNear(KColor(0.1f, 0.9f, 0.5f, 0).Minimum(KColor(0.2f, 0.3f, 0.5f, 1)), 0.1f, 0.3f, 0.5f, 0);
}

// Indices 0..3 read r, g, b and a, while 4 and -1 both give the luminance. Lightness is the mean
// of r, g and b, 1.4 / 3. Brightness is (max + min) / 2 = (0.8 + 0.2) / 2.
TEST(KColorTest, ChannelsAndMeasures) {
  const KColor c(0.2f, 0.4f, 0.8f, 0.5f);
  const float luminance = 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.8f;
  const float channels[] = {0.2f, 0.4f, 0.8f, 0.5f, luminance, luminance};
  const int indices[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c.GetChannel(indices[i]), channels[i]) << indices[i];
  EXPECT_FLOAT_EQ(c.Luminance(), luminance);
  EXPECT_FLOAT_EQ(c.Lightness(), 1.4f / 3.0f);
  EXPECT_FLOAT_EQ(c.Brightness(), 0.5f);
  ExpectNear(c.Difference(KColor(0.5f, 0.1f, 0.8f, 1.0f)), 0.3f, 0.3f, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(c.Difference(KColor(0.5f, 0.1f, 0.8f, 1.0f), 3), 0.5f);
}

// Grey has no hue and reports -1, and hues come in degrees. Saturation follows the HLS rule: for
// (0.4, 0.2, 0.2), 0.2 / (0.4 + 0.2) = 1/3. For (1, 0.6, 0.6), whose lightness is above a half,
// 0.4 / (2 - 1.6) = 1.
TEST(KColorTest, HueAndSaturation) {
  EXPECT_EQ(KColor(0.5f, 0.5f, 0.5f, 1).Hue(), -1.0f);
  EXPECT_FLOAT_EQ(KColor(0, 0, 1, 1).Hue(), 240.0f);
  EXPECT_FLOAT_EQ(KColor(1, 0, 0, 1).Hue(), 0.0f);
  EXPECT_FLOAT_EQ(KColor(1, 0, 1, 1).Hue(), 300.0f);
  EXPECT_FLOAT_EQ(KColor(0, 1, 0, 1).Hue(), 120.0f);
  EXPECT_EQ(KColor(0.3f, 0.3f, 0.3f, 1).Saturation(), 0.0f);
  EXPECT_FLOAT_EQ(KColor(0.4f, 0.2f, 0.2f, 1).Saturation(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(KColor(1.0f, 0.6f, 0.6f, 1).Saturation(), 1.0f);
}

// Alpha comes out as 1 - a in each mode. Mode 5 gives the same result as mode 0.
TEST(KColorTest, Inverse) {
  const KColor c(0.2f, 0.4f, 0.6f, 1.0f);
  ExpectNear(c.Inverse(0), 0.8f, 0.6f, 0.4f, 0.0f);
  ExpectNear(c.Inverse(1), 0.4f, 0.6f, 0.8f, 0.0f);
  ExpectNear(c.Inverse(2), 0.6f, 0.4f, 0.2f, 0.0f);
  ExpectNear(c.Inverse(5), 0.8f, 0.6f, 0.4f, 0.0f);
}

TEST(KColorTest, CorrectHLS) {
  ExpectNear(KColor(1, 0, 0, 1).CorrectHLS(0.5f, 0, 0, 1, 1, 0), 0, 1, 1, 1);
  // Colorize with hue 0 turns every colour into a red of its own lightness and saturation.
  for (const KColor& c : {KColor(0.2f, 0.7f, 0.4f, 1), KColor(0.1f, 0.1f, 0.9f, 0.5f), KColor(0.9f, 0.8f, 0.1f, 1)}) {
    const KColor red = c.CorrectHLS(0, 0, 0, 1, 1, 1);
    const float hue = red.Hue();  // rounding may put red just below 360
    EXPECT_NEAR(hue > 180.0f ? hue - 360.0f : hue, 0.0f, 1e-3f);
    EXPECT_NEAR(red.Brightness(), c.Brightness(), 1e-6f);
    EXPECT_NEAR(red.Saturation(), c.Saturation(), 1e-5f);
    EXPECT_EQ(red.a, c.a);
  }
  // Hue wraps; lightness and saturation clamp; alpha gains the lightness offset.
  EXPECT_NEAR(KColor(0, 0, 1, 1).CorrectHLS(0.5f, 0, 0, 1, 1, 0).Hue(), 60.0f, 1e-3f);
  EXPECT_NEAR(KColor(1, 0, 0, 1).CorrectHLS(-0.25f, 0, 0, 1, 1, 0).Hue(), 270.0f, 1e-3f);
  ExpectNear(KColor(0.2f, 0.4f, 0.6f, 0.5f).CorrectHLS(0, 0, 2.0f, 1, 1, 0), 1, 1, 1, 2.5f);
  ExpectNear(KColor(0.2f, 0.4f, 0.6f, 1).CorrectHLS(0, -1.0f, 0, 1, 1, 0), 0.4f, 0.4f, 0.4f, 1);
}

// ---------------------------------------------------------------- colour models

TEST(ColorModelTest, KnownValues) {
  // RGBtoHLS reports hue in degrees (red at 0), while RGBtoHSV reports it as a fraction of a turn.
  float h, l, s, v, r, g, b;
  RGBtoHLS(1, 0, 0, h, l, s);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(l, 0.5f);
  EXPECT_EQ(s, 1.0f);
  HLStoRGB(0, 0.5f, 1, r, g, b);
  EXPECT_NEAR(r, 1.0f, 1e-6f);
  EXPECT_NEAR(g, 0.0f, 1e-6f);
  EXPECT_NEAR(b, 0.0f, 1e-6f);
  RGBtoHLS(0.5f, 0.5f, 0.5f, h, l, s);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(l, 0.5f);

  RGBtoHSV(1, 0, 0, h, s, v);
  EXPECT_FLOAT_EQ(h, 1.0f);  // red sits at 1 when green is also smallest
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(v, 1.0f);
  HSVtoRGB(1, 1, 1, r, g, b);
  EXPECT_NEAR(r, 1.0f, 1e-6f);
  EXPECT_NEAR(g, 0.0f, 1e-6f);
  EXPECT_NEAR(b, 0.0f, 1e-6f);
  RGBtoHSV(0, 1, 0, h, s, v);
  EXPECT_FLOAT_EQ(h, 1.0f / 3.0f);
  RGBtoHSV(0, 0, 1, h, s, v);
  EXPECT_FLOAT_EQ(h, 2.0f / 3.0f);
  RGBtoHSV(0.25f, 0.25f, 0.25f, h, s, v);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(v, 0.25f);

  // toRGB treats its third argument as a fraction of a turn: 0.1 lies in the rising sixth and
  // gives m1 + (m2 - m1) × 0.6. 1.3 wraps to 0.3 and gives m2, and -0.1 wraps to 0.9 and gives m1.
  EXPECT_FLOAT_EQ(toRGB(0.2f, 0.8f, 0.1f), 0.2f + 0.6f * 0.6f);
  EXPECT_FLOAT_EQ(toRGB(0.2f, 0.8f, 1.3f), 0.8f);  // wraps into 0..1
  EXPECT_FLOAT_EQ(toRGB(0.2f, 0.8f, -0.1f), 0.2f);
}

TEST(ColorModelTest, RoundTrips) {
  // A step of 0.125 is exact in float, so each loop reaches 1.0 exactly and visits nine values.
  for (float r = 0.0f; r <= 1.0f; r += 0.125f)
    for (float g = 0.0f; g <= 1.0f; g += 0.125f)
      for (float b = 0.0f; b <= 1.0f; b += 0.125f) {
        float h, l, s, v, r2, g2, b2;
        RGBtoHLS(r, g, b, h, l, s);
        HLStoRGB(h, l, s, r2, g2, b2);
        EXPECT_NEAR(r2, r, 1e-5f) << "HLS " << r << " " << g << " " << b;
        EXPECT_NEAR(g2, g, 1e-5f) << "HLS " << r << " " << g << " " << b;
        EXPECT_NEAR(b2, b, 1e-5f) << "HLS " << r << " " << g << " " << b;
        RGBtoHSV(r, g, b, h, s, v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.0f);
        HSVtoRGB(h, s, v, r2, g2, b2);
        EXPECT_NEAR(r2, r, 1e-5f) << "HSV " << r << " " << g << " " << b;
        EXPECT_NEAR(g2, g, 1e-5f) << "HSV " << r << " " << g << " " << b;
        EXPECT_NEAR(b2, b, 1e-5f) << "HSV " << r << " " << g << " " << b;
      }
}

// The 16-bit colour corrections read every channel as a fraction of 65535 by multiplication: for
// every code it must be the quotient itself, so that integer results do not move.
TEST(KColor32Test, CodeFractionIsTheQuotientForEveryCode) {
  // The whole code range is compared bit for bit, then values outside it down to INT32_MIN and up
  // to INT32_MAX.
  int differing = 0;
  for (int32_t v = 0; v <= 65535; ++v) differing += KColor32::CodeFraction(v) != float(v) / 65535.0f;
  EXPECT_EQ(differing, 0);
  for (const int32_t v : {-1, -65535, 65536, 70000, 1 << 24, INT32_MAX, INT32_MIN})
    EXPECT_EQ(KColor32::CodeFraction(v), float(v) / 65535.0f) << v;
}

// The 16-bit colour correction gives exactly what the float correction of the channels as
// fractions gives, truncated and clamped by FromFloat, for codes and for values outside 0..65535,
// with settings that push results below 0 and above 1.
TEST(KColor32Test, CorrectHLSIsTheFloatCorrectionOfTheFractions) {
  // The values include codes on both sides of 32768, the two ends, and -40 and 70000 outside the
  // range. The third setting also sets the hue. Every mismatch in any channel is counted, so the
  // single check reports them all at once.
  const int32_t values[] = {0, 1, 257, 12345, 32767, 32768, 50000, 65534, 65535, -40, 70000};
  struct Settings {
    float hue, satAdd, lightAdd, satMul, lightMul;
    int setHue;
  };
  const Settings settings[] = {{0.3f, 0.0f, 0.0f, 1.0f, 1.0f, 0}, {-0.7f, 0.4f, 0.5f, 1.5f, 1.2f, 0},
                               {0.25f, -0.3f, -0.6f, 0.5f, 2.0f, 1}};
  int differing = 0;
  for (const Settings& s : settings)
    for (const int32_t r : values)
      for (const int32_t g : values)
        for (const int32_t b : values)
          for (const int32_t a : {0, 30000, 65535}) {
            const KColor32 c(r, g, b, a);
            const KColor f(float(r) / 65535.0f, float(g) / 65535.0f, float(b) / 65535.0f, float(a) / 65535.0f);
            const KColor expected = f.CorrectHLS(s.hue, s.satAdd, s.lightAdd, s.satMul, s.lightMul, s.setHue);
            const KColor32 got = c.CorrectHLS(s.hue, s.satAdd, s.lightAdd, s.satMul, s.lightMul, s.setHue);
            differing += got.r != KColor32::FromFloat(expected.r) || got.g != KColor32::FromFloat(expected.g) ||
                         got.b != KColor32::FromFloat(expected.b) || got.a != KColor32::FromFloat(expected.a);
          }
  EXPECT_EQ(differing, 0);
}
