// The position runner: F with the source pixel and the pixel's normalised position.
#include <gtest/gtest.h>

#include <string>

#include "KEffectPosition.h"
#include "KProcessImagePosition.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

// Answers the position in red and green and keeps blue and alpha.
class Where : public KEffectPosition {
 public:
  Dovado::FltPixel F(Dovado::FltPixel& p, KVector2& at) override { return Fx(at.x, at.y, p.B, p.A); }
};

// Answers opaque white.
class White : public KEffectPosition {
 public:
  Dovado::Pixel F(Dovado::Pixel& p, KVector2&) override {
    Dovado::Pixel q = p;
    q.R = q.G = q.B = q.A = 65535;
    return q;
  }
};

}  // namespace

TEST(KProcessImagePositionTest, PositionsAreNormalisedToTheDestination) {
  auto source = Pattern(16, 8, Depth::Float32);
  KProcessImageData d = SettingsFor(*source);
  Where effect;
  const auto out = Render<KProcessImagePosition>(effect, source.get(), d, Mode::EightWorkers);
  const float aspect = source->FrameAspect();
  EXPECT_FLOAT_EQ(aspect, 2.0f);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const Dovado::FltPixel p = ReadFloat(*out, x, y);
      ASSERT_FLOAT_EQ(p.R, x / 16.0f);
      ASSERT_FLOAT_EQ(p.G, (y / 8.0f) / aspect);
      ASSERT_EQ(p.B, ReadFloat(*source, x, y).B);
    }
}

// Plain rows go through the effect's runs; the switched-off channels stay the source's there too.
TEST(KProcessImagePositionTest, PlainRowsKeepSwitchedOffChannels) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = Pattern(300, 3, depth);
    KProcessImageData d = SettingsFor(*source);
    SetChannels(d, false, true, true, true);
    Where effect;
    const auto out = Render<KProcessImagePosition>(effect, source.get(), d, Mode::EightWorkers);
    const float tolerance = depth == Depth::Int16 ? 1.0f / 65535.0f : 0.0f;
    for (const int x : {0, 255, 256, 299}) {
      const Dovado::FltPixel p = ReadFloat(*out, x, 1), s = ReadFloat(*source, x, 1);
      EXPECT_EQ(p.R, s.R) << x;
      EXPECT_NEAR(p.G, (1 / 3.0f) / source->FrameAspect(), tolerance) << x;
    }
  }
}

TEST(KProcessImagePositionTest, SuperSamplingAveragesSymmetricSubPositions) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = Pattern(20, 20, depth);
    KProcessImageData d = SettingsFor(*source);
    d.superSampling = 4;
    Where effect;
    const auto out = Render<KProcessImagePosition>(effect, source.get(), d, Mode::OneWorker);
    // Sub-positions lie evenly around the pixel (inside the image, so that no
    // integer sample clamps at 0), so their mean is the pixel's own position;
    // the integer path truncates each sample and the sum.
    const float tolerance = depth == Depth::Int16 ? 2.0f / 65535.0f : 1e-6f;
    for (const int x : {1, 7, 19}) EXPECT_NEAR(ReadFloat(*out, x, 3).R, x / 20.0f, tolerance) << x;
  }
}

TEST(KProcessImagePositionTest, PreDivideKeepsSwitchedOffChannelsAndBlackensTransparentPixels) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = KImageTests::MakeImage(2, 1, depth);
    source->SetPixel(0, 0, Px(10000, 20000, 30000, 40000));
    KProcessImageData d = SettingsFor(*source);
    d.preDivide = true;
    SetChannels(d, true, false, true, true);
    White effect;
    const auto out = Render<KProcessImagePosition>(effect, source.get(), d);
    const Dovado::Pixel p = ReadInt(*out, 0, 0), clear = ReadInt(*out, 1, 0);
    // Red and blue become white straight colour, multiplied by the source's alpha; green
    // survives the round trip; alpha is the effect's.
    EXPECT_EQ(p.R, 40000u);
    EXPECT_NEAR(double(p.G), 20000.0, 1.0);
    EXPECT_EQ(p.A, 65535u);
    EXPECT_EQ(clear.R + clear.G + clear.B, 0u);
  }
}

TEST(KProcessImagePositionTest, DefaultFormsConvertAndKeepTheFurtherChannels) {
  class FloatOnly : public KEffectPosition {
   public:
    Dovado::FltPixel F(Dovado::FltPixel& p, KVector2&) override {
      Dovado::FltPixel q = p;
      q.R = 1.5f;
      q.G = 0.25f;
      q.B = -1.0f;
      return q;
    }
  } effect;
  Dovado::Pixel p = Px(100, 30000, 5, 65535);
  p.VelX = 3.5f;
  KVector2 at(0.25f, 0.5f);
  KEffectPosition& base = effect;
  const Dovado::Pixel q = base.F(p, at);
  EXPECT_EQ(q.R, 65535u);
  EXPECT_EQ(q.G, 16383u);
  EXPECT_EQ(q.B, 0u);
  EXPECT_EQ(q.A, 65535u);
  EXPECT_EQ(q.VelX, 3.5f);
}
