// The pixel runner: every destination pixel from F or FFlt, channels switched off from the source.
#include <gtest/gtest.h>

#include <string>

#include "KEffectPixel.h"
#include "KProcessImagePixel.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

// Writes its position into the pixel; integer and float forms agree exactly.
class Coordinates : public KEffectPixel {
 public:
  // Red carries x*100 and green y*100, so each output pixel shows where it came from; blue 777
  // marks the effect's own value.
  Dovado::Pixel F(int x, int y, KImage*) override { return Px(uint32_t(x * 100), uint32_t(y * 100), 777, 65535); }
  Dovado::FltPixel FFlt(int x, int y, KImage*) override {
    return Fx(x * 100 / 65535.0f, y * 100 / 65535.0f, 777 / 65535.0f, 1.0f);
  }
  // Only KPF_Source can be reported, and only when the source field is set.
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source && source; }
  bool source = false;
};

}  // namespace

TEST(KProcessImagePixelTest, EveryDestinationPixelComesFromTheEffect) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = Pattern(12, 7, depth);
    Coordinates effect;
    const auto out = Render<KProcessImagePixel>(effect, source.get(), SettingsFor(*source), Mode::EightWorkers);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 12; ++x) {
        const Dovado::Pixel p = ReadInt(*out, x, y);
        ASSERT_EQ(p.R, uint32_t(x * 100));
        ASSERT_EQ(p.G, uint32_t(y * 100));
        ASSERT_EQ(p.B, 777u);
      }
  }
}

TEST(KProcessImagePixelTest, SwitchedOffChannelsComeFromTheSource) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    SCOPED_TRACE(KImageTests::DepthName(depth));
    auto source = Pattern(9, 5, depth);
    KProcessImageData d = SettingsFor(*source);
    // Red and blue on, green and alpha off: the off channels must match the source pixel, the on
    // ones the effect.
    SetChannels(d, true, false, true, false);
    Coordinates effect;
    const auto out = Render<KProcessImagePixel>(effect, source.get(), d, Mode::OneWorker);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const Dovado::Pixel p = ReadInt(*out, x, y), s = ReadInt(*source, x, y);
        ASSERT_EQ(p.R, uint32_t(x * 100));
        ASSERT_EQ(p.G, s.G);
        ASSERT_EQ(p.B, 777u);
        ASSERT_EQ(p.A, s.A);
      }
  }
}

// A source-making effect has no source: it is never read, whatever the switches say.
TEST(KProcessImagePixelTest, SourceEffectWithChannelsOffNeverReadsTheAbsentSource) {
  Coordinates effect;
  effect.source = true;
  KImage* slot = new KImage(6, 4, 0.0f, false);
  KProcessImageData d;
  SetChannels(d, true, false, false, true);
  {
    // A null source with green and blue off: the runner must fill every channel without reading a
    // source.
    KProcessImagePixel runner(nullptr, &slot, &effect, d);
    Drive(runner, Mode::EightWorkers);
  }
  // The unique_ptr takes the slot only after the runner's scope has closed.
  std::unique_ptr<KImage> out(slot);
  // At (5, 3) red is 500 and green 300, so green, though off, still comes from the effect.
  EXPECT_EQ(ReadInt(*out, 5, 3).R, 500u);
  EXPECT_EQ(ReadInt(*out, 5, 3).G, 300u);
}

// A destination larger than the source: where no source pixel lies behind, switched-off
// channels are transparent black instead of a read outside the source.
TEST(KProcessImagePixelTest, KeptChannelsBeyondASmallerSourceAreTransparent) {
  auto source = Pattern(4, 3, Depth::Int16);
  KProcessImageData d = SettingsFor(*source);
  SetChannels(d, true, false, false, false);
  Coordinates effect;
  // The 10 by 8 destination is larger than the 4 by 3 source, and only red is on.
  const auto out = Render<KProcessImagePixel>(effect, source.get(), d, Mode::Calling,
                                              source->LikeOf(10, 8, -1.0f, -1.0f));
  // (9, 7) lies beyond the source: red is 9*100 = 900, while blue and alpha are 0.
  EXPECT_EQ(ReadInt(*out, 9, 7).R, 900u);
  EXPECT_EQ(ReadInt(*out, 9, 7).B, 0u);
  EXPECT_EQ(ReadInt(*out, 9, 7).A, 0u);
  // (3, 2) lies inside the source, so its alpha comes from there.
  EXPECT_EQ(ReadInt(*out, 3, 2).A, ReadInt(*source, 3, 2).A);
}

TEST(KProcessImagePixelTest, DefaultFormsConvertBetweenIntegerAndFloat) {
  class FloatOnly : public KEffectPixel {
   public:
    Dovado::FltPixel FFlt(int, int, KImage*) override { return Fx(1.5f, -0.2f, 0.99999f, 0.5f); }
  } floatOnly;
  // F here is the default conversion: 1.5 clamps to 65535, -0.2 to 0, 0.99999*65535 = 65534.3
  // gives 65534, and 0.5*65535 = 32767.5 gives 32767.
  const Dovado::Pixel p = floatOnly.F(0, 0, nullptr);
  EXPECT_EQ(p.R, 65535u);
  EXPECT_EQ(p.G, 0u);
  EXPECT_EQ(p.B, 65534u);  // truncated, not rounded
  EXPECT_EQ(p.A, 32767u);

  class IntegerOnly : public KEffectPixel {
   public:
    Dovado::Pixel F(int, int, KImage*) override { return Px(65535, 0, 13107, 32768); }
  } integerOnly;
  // FFlt here is the default, dividing by 65535: 13107 gives 0.2 and 32768 just over one half.
  const Dovado::FltPixel f = integerOnly.FFlt(0, 0, nullptr);
  EXPECT_EQ(f.R, 1.0f);
  EXPECT_EQ(f.G, 0.0f);
  EXPECT_FLOAT_EQ(f.B, 0.2f);
  EXPECT_FLOAT_EQ(f.A, 32768.0f / 65535.0f);
}
