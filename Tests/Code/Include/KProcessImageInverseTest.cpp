// The inverse-warp runner: passes and chunks, exact identity in every mode, "None" truncation,
// the warp mask, rejections, pass-through, and the faults it mends (masks of another size,
// one-pixel images, answers that are not finite, a rejected left edge in area sampling).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "KEffectWarp.h"
#include "KProcessImageInverse.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

using Mapping = std::function<bool(KVector2&, const KVector2&)>;

// A warp whose F is given by the test; it counts its Init and F calls, and knows the width
// and height unit so that mappings can be written in pixels.
class TestWarp : public KEffectWarp {
 public:
  explicit TestWarp(Mapping m) : mapping(std::move(m)) {}
  bool Init(KImage* source) override {
    ++inits;
    return KEffectWarp::Init(source);
  }
  bool F(KVector2& s, const KVector2& d) override {
    ++calls;
    return mapping(s, d);
  }
  Mapping mapping;
  std::atomic<int> inits{0};
  std::atomic<int> calls{0};
};

Mapping Identity() {
  return [](KVector2& s, const KVector2& d) {
    s = d;
    return true;
  };
}

// A shift by dx pixels to the right in the source (the picture moves left), for an image w wide.
Mapping ShiftPixels(float dx, int w) {
  return [dx, w](KVector2& s, const KVector2& d) {
    s.Set(d.x + dx / float(w - 1), d.y);
    return true;
  };
}

Mapping Constant(KVector2 at) {
  return [at](KVector2& s, const KVector2&) {
    s = at;
    return true;
  };
}

Mapping Reject() {
  return [](KVector2&, const KVector2&) { return false; };
}

KProcessImageData Settings(const KImage& source, int filtering, int underSample, int edges = 0) {
  KProcessImageData d = SettingsFor(source);
  d.filtering = filtering;
  d.underSample = underSample;
  d.edges = edges;
  return d;
}

// A matte whose alpha is the given value everywhere.
std::unique_ptr<KImage> Matte(int width, int height, uint32_t alpha) {
  auto m = KImageTests::MakeImage(width, height, Depth::Int16);
  KImageTests::SetAll(*m, Px(alpha, alpha, alpha, alpha));
  return m;
}

std::unique_ptr<KImage> RenderWarp(TestWarp& warp, KImage* source, KProcessImageData d,
                                   Mode mode = Mode::EightWorkers) {
  return Render<KProcessImageInverse>(warp, source, d, mode);
}

}  // namespace

TEST(KProcessImageInverseTest, PassesChunksAndMapSize) {
  auto source = Pattern(100, 60, Depth::Int16);
  KImage* slot = source->LikeOf(-1, -1, -1.0f, -1.0f);
  TestWarp warp(Identity());
  {
    KProcessImageData d = Settings(*source, 1, 4);
    KProcessImageInverse runner(source.get(), &slot, &warp, d);
    EXPECT_EQ(runner.GetStepCount(), 2);
    EXPECT_EQ(runner.GetThreadCount(0), 17);
    EXPECT_EQ(runner.GetThreadCount(1), 60);
    EXPECT_EQ(runner.MapWidth(), 27);
    EXPECT_EQ(runner.MapHeight(), 17);
  }
  for (const int s : {1, 0, -3}) {
    KProcessImageData d = Settings(*source, 1, s);
    KProcessImageInverse runner(source.get(), &slot, &warp, d);
    EXPECT_EQ(runner.GetStepCount(), 1) << s;
    EXPECT_EQ(runner.GetThreadCount(0), 60) << s;
    EXPECT_EQ(runner.MapWidth(), 0) << s;
  }
  delete slot;
}

// Every filtering, edge mode and step keeps an unwarped image bit for bit, last row and column
// included, on wide images (where x / (w - 1) * (w - 1) rounds below x) and one-pixel ones.
TEST(KProcessImageInverseTest, IdentityIsExactEverywhere) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{37, 23}, Size{2999, 3}, Size{1, 9}, Size{9, 1}, Size{1, 1}})
    for (const Depth depth : {Depth::Int16, Depth::Float32})
      for (const int filtering : {0, 1, 2})
        for (const int s : {1, 4})
          for (const int edges : {0, 2}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " " + DepthName(depth) +
                         " filtering " + std::to_string(filtering) + " s " + std::to_string(s) + " edges " +
                         std::to_string(edges));
            // Area sampling under-sampled puts the corners on whole pixels and so averages
            // neighbours: it is no identity by design.
            if (filtering == 2 && s > 1) continue;
            auto source = Pattern(size.w, size.h, depth);
            TestWarp warp(Identity());
            const auto out = RenderWarp(warp, source.get(), Settings(*source, filtering, s, edges));
            ASSERT_TRUE(SameBits(*out, *source));
          }
}

TEST(KProcessImageInverseTest, NoneTruncatesTowardZero) {
  auto source = Pattern(8, 6, Depth::Int16);
  // Y is in units of (h - 1) times the frame aspect 8 / 6.
  TestWarp warp(Constant(KVector2(-0.7f / 7.0f, 3.9f / (5.0f * 8.0f / 6.0f))));
  const auto out = RenderWarp(warp, source.get(), Settings(*source, 0, 1));
  const Dovado::Pixel expected = ReadInt(*source, 0, 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Dovado::Pixel p = ReadInt(*out, x, y);
      ASSERT_TRUE(p.R == expected.R && p.G == expected.G && p.B == expected.B && p.A == expected.A) << x << "," << y;
    }
  EXPECT_EQ(KProcessImageInverse::Truncate(-0.7f), 0);
  EXPECT_EQ(KProcessImageInverse::Truncate(-1.3f), -1);
  EXPECT_EQ(KProcessImageInverse::Truncate(4.9999f), 5);
  EXPECT_EQ(KProcessImageInverse::Truncate(4.99f), 4);
  EXPECT_EQ(KProcessImageInverse::Truncate(1e30f), 32767);
}

// Alpha 0 keeps the pixel without asking F, 32768 samples halfway along a 10-pixel shift,
// 65535 warps fully; full rate and under-sampled alike.
TEST(KProcessImageInverseTest, MaskBlendsTheWarp) {
  constexpr int kW = 40, kH = 4;
  struct Case {
    uint32_t alpha;
    int shift;
  };
  for (const int s : {1, 4})
    for (const Case c : {Case{0, 0}, Case{32768, 5}, Case{65535, 10}}) {
      SCOPED_TRACE("s " + std::to_string(s) + " alpha " + std::to_string(c.alpha));
      auto source = Pattern(kW, kH, Depth::Int16);
      auto mask = Matte(kW, kH, c.alpha);
      KProcessImageData d = Settings(*source, 0, s, 2);
      d.warpMask = mask.get();
      TestWarp warp(ShiftPixels(10.0f, kW));
      const auto out = RenderWarp(warp, source.get(), d);
      if (c.alpha == 0 && s == 1) {
        EXPECT_EQ(warp.calls.load(), 0);
      }
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const Dovado::Pixel p = ReadInt(*out, x, y), e = ReadInt(*source, std::min(x + c.shift, kW - 1), y);
          ASSERT_TRUE(p.R == e.R && p.G == e.G && p.A == e.A) << x << "," << y;
        }
    }
}

// Where a smaller mask does not reach, nothing warps and F is not asked; a larger mask is read
// only where the destination is.
TEST(KProcessImageInverseTest, MaskOfAnotherSizeCountsAsZeroBeyondIt) {
  constexpr int kW = 20, kH = 10;
  for (const int filtering : {0, 2}) {
    auto source = Pattern(kW, kH, Depth::Int16);
    auto small = Matte(5, 3, 65535);
    KProcessImageData d = Settings(*source, filtering, 1, 2);
    d.warpMask = small.get();
    TestWarp warp(Reject());
    const auto out = RenderWarp(warp, source.get(), d);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Dovado::Pixel p = ReadInt(*out, x, y), e = ReadInt(*source, x, y);
        if (x < 5 && y < 3) {
          ASSERT_EQ(p.A, 0u) << x << "," << y;
        } else {
          ASSERT_TRUE(p.R == e.R && p.G == e.G && p.B == e.B && p.A == e.A) << x << "," << y;
        }
      }
    auto large = Matte(kW * 3, kH * 2, 0);
    d.warpMask = large.get();
    const auto kept = RenderWarp(warp, source.get(), d);
    EXPECT_TRUE(SameBits(*kept, *source));
  }
}

// Full rate: transparent black. Under-sampled: the map holds (0, 0), so source pixel (0, 0).
// Answers that are not finite count as rejections.
TEST(KProcessImageInverseTest, RejectionsAndNonFiniteAnswers) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Mapping rejecting[] = {Reject(), Constant(KVector2(nan, 0.5f)), Constant(KVector2(0.2f, inf)),
                               Constant(KVector2(-inf, nan))};
  for (const Depth depth : {Depth::Int16, Depth::Float32})
    for (const Mapping& m : rejecting)
      for (const int filtering : {0, 1, 2})
        for (const int s : {1, 2, 5}) {
          SCOPED_TRACE(std::string(DepthName(depth)) + " filtering " + std::to_string(filtering) + " s " +
                       std::to_string(s));
          if (filtering == 2 && s > 1) continue;
          auto source = Pattern(13, 7, depth);
          TestWarp warp(m);
          const auto out = RenderWarp(warp, source.get(), Settings(*source, filtering, s, 1));
          const Dovado::FltPixel first = ReadFloat(*source, 0, 0);
          for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
              const Dovado::FltPixel p = ReadFloat(*out, x, y);
              if (s == 1) ASSERT_TRUE(p.R == 0 && p.G == 0 && p.B == 0 && p.A == 0) << x << "," << y;
              else ASSERT_TRUE(p.R == first.R && p.G == first.G && p.A == first.A) << x << "," << y;
            }
        }
}

// With every channel off, or an Init that declines, the input is copied without Init or F.
TEST(KProcessImageInverseTest, SwitchedOffCopiesWithoutTheEffect) {
  for (const int s : {1, 3}) {
    auto source = Pattern(11, 6, Depth::Float32);
    KProcessImageData d = Settings(*source, 2, s);
    SetChannels(d, false, false, false, false);
    TestWarp warp(Reject());
    const auto out = RenderWarp(warp, source.get(), d, Mode::OneWorker);
    EXPECT_TRUE(SameBits(*out, *source));
    EXPECT_EQ(warp.inits.load(), 0);
    EXPECT_EQ(warp.calls.load(), 0);
  }
}

// Area sampling: a first pixel whose left edge F rejects takes its unwarped left corners rather
// than stretching to the image origin; rejected right corners give transparent black.
TEST(KProcessImageInverseTest, AreaRejectedLeftEdgeStaysUnwarped) {
  auto source = Pattern(9, 6, Depth::Int16);
  TestWarp warp([](KVector2& s, const KVector2& d) {
    s = d;
    return d.x >= 0.0f;
  });
  const auto out = RenderWarp(warp, source.get(), Settings(*source, 2, 1));
  EXPECT_TRUE(SameBits(*out, *source));
}

// Every worker count gives the same image in every mode.
TEST(KProcessImageInverseTest, WorkersAgree) {
  for (const Depth depth : {Depth::Int16, Depth::Float32})
    for (const int filtering : {0, 1, 2})
      for (const int s : {1, 3}) {
        auto source = Pattern(31, 17, depth);
        auto mask = Pattern(31, 17, Depth::Int16);
        KProcessImageData d = Settings(*source, filtering, s, 1);
        d.warpMask = mask.get();
        const Mapping swirl = [](KVector2& out, const KVector2& in) {
          const float a = 0.8f * in.y;
          out.Set(0.5f + (in.x - 0.5f) * std::cos(a) - in.y * std::sin(a), in.x * std::sin(a) + in.y * std::cos(a));
          return in.x < 0.9f;
        };
        TestWarp one(swirl), many(swirl), calling(swirl);
        const auto a = RenderWarp(one, source.get(), d, Mode::OneWorker);
        const auto b = RenderWarp(many, source.get(), d, Mode::EightWorkers);
        const auto c = RenderWarp(calling, source.get(), d, Mode::Calling);
        EXPECT_TRUE(SameBits(*a, *b)) << DepthName(depth) << " " << filtering << " " << s;
        EXPECT_TRUE(SameBits(*a, *c)) << DepthName(depth) << " " << filtering << " " << s;
      }
}
