// The forward-mapping runner: identity copies, everything mapped away, collisions keep the
// later pixel, the skip flag does not stop it, and one-pixel images map to coordinate 0.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "KEffectWarp.h"
#include "KProcessImageDirect.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

using Mapping = std::function<void(KVector2&, const KVector2&)>;

class ForwardWarp : public KEffectWarp {
 public:
  explicit ForwardWarp(Mapping m) : mapping(std::move(m)) {}
  bool F(KVector2& out, const KVector2& in) override {
    mapping(out, in);
    return false;
  }
  Mapping mapping;
};

bool AllTransparentBlack(const KImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      Dovado::FltPixel p;
      image.GetPixel(x, y, p);
      if (p.R != 0.0f || p.G != 0.0f || p.B != 0.0f || p.A != 0.0f) return false;
    }
  return true;
}

}  // namespace

TEST(KProcessImageDirectTest, IdentityCopiesAndAwayLeavesTransparentBlack) {
  struct Size {
    int w, h;
  };
  for (const Size s : {Size{37, 23}, Size{1, 5}, Size{5, 1}, Size{1, 1}})
    for (const Depth depth : {Depth::Int16, Depth::Float32})
      for (const Mode mode : {Mode::Calling, Mode::EightWorkers}) {
        auto source = Pattern(s.w, s.h, depth);
        ForwardWarp identity([](KVector2& o, const KVector2& i) { o = i; });
        KProcessImageData settings = SettingsFor(*source);
        KProcessImageDirect probe(source.get(), nullptr, &identity, settings);
        EXPECT_EQ(probe.GetStepCount(), 1);
        EXPECT_EQ(probe.GetThreadCount(0), 1);
        auto out = Render<KProcessImageDirect>(identity, source.get(), SettingsFor(*source), mode);
        EXPECT_TRUE(SameBits(*out, *source)) << s.w << "x" << s.h << " " << ModeName(mode);
        ForwardWarp away([](KVector2& o, const KVector2& i) { o = KVector2(i.x + 2.0f, i.y); });
        auto gone = Render<KProcessImageDirect>(away, source.get(), SettingsFor(*source), mode);
        // One pixel wide, every x is coordinate 0: the image stays where it is.
        if (s.w > 1)
          EXPECT_TRUE(AllTransparentBlack(*gone));
        else
          EXPECT_TRUE(SameBits(*gone, *source));
      }
}

TEST(KProcessImageDirectTest, CollisionsKeepTheLaterPixelAndTheSkipFlagDoesNotStopIt) {
  auto source = Pattern(9, 7, Depth::Int16);
  // Everything lands on (4, 3): the last source pixel (8, 6) wins.
  ForwardWarp centre([](KVector2& o, const KVector2&) { o = KVector2(0.5f, 0.5f); });
  auto out = Render<KProcessImageDirect>(centre, source.get(), SettingsFor(*source));
  Dovado::Pixel got, last;
  out->GetPixel(4, 3, got);
  source->GetPixel(8, 6, last);
  EXPECT_EQ(got.R, last.R);
  EXPECT_EQ(got.A, last.A);
  out->GetPixel(0, 0, got);
  EXPECT_EQ(got.A, 0u);
  // Not-a-number lands nowhere.
  ForwardWarp nan([](KVector2& o, const KVector2&) { o = KVector2(std::nanf(""), 0.0f); });
  EXPECT_TRUE(AllTransparentBlack(*Render<KProcessImageDirect>(nan, source.get(), SettingsFor(*source))));
  // With every channel off it still carries the image in full.
  KProcessImageData off = SettingsFor(*source);
  SetChannels(off, false, false, false, false);
  ForwardWarp identity([](KVector2& o, const KVector2& i) { o = i; });
  EXPECT_TRUE(SameBits(*Render<KProcessImageDirect>(identity, source.get(), off), *source));
}
