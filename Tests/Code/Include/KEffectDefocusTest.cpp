// Defocus bloom on its class: the carried window sums against sums taken afresh for every pixel,
// exact return to unchanged pixels after a bright run, dark images, "Bloom level" 0 and the zero
// radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KColor.h"
#include "KEffectDefocus.h"
#include "KImageTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;
using KImageTests::ReadInt;

namespace {

std::unique_ptr<KImage> RunRows(KEffectDefocus& e, KImage& source) {
  std::unique_ptr<KImage> out(source.LikeOf(-1, -1, -1.0f, -1.0f));
  e.Init(&source);
  for (int y = 0; y < e.ThreadCount(0); ++y) e.F(0, y, &source, out.get());
  KImage* slot = out.release();
  e.Done(&slot);
  return std::unique_ptr<KImage>(slot);
}

// The window sums taken afresh at (x, y), in doubles, from the window list.
Dovado::Pixel Reference(const KEffectDefocus& e, const KImage& in, int x, int y) {
  double r = 0, g = 0, b = 0, sw = 0, se = 0;
  for (int i = 0; i < e.windowOffsets->count; ++i) {
    const KOffset& o = e.windowOffsets->entries[i];
    Dovado::Pixel p;
    in.GetPixel(std::clamp(x + o.x, 0, in.width - 1), std::clamp(y + o.y, 0, in.height - 1), p);
    const float L = float(KColor32(p).Luminance()) / 65536.0f;
    if (!(L > e.bloomStart)) continue;
    const double w = L > e.fullBloom ? 1.0 : (L - e.bloomStart) / (e.fullBloom - e.bloomStart);
    r += w * p.R;
    g += w * p.G;
    b += w * p.B;
    sw += w;
    se += L - e.bloomStart;
  }
  Dovado::Pixel c;
  in.GetPixel(x, y, c);
  if (sw <= 0) return c;
  const double k = se * e.bloomLevel / sw;
  Dovado::Pixel o = c;
  o.R = uint32_t(std::clamp(std::floor(r / sw) * k + c.R * (1 - k), 0.0, 65535.0));
  o.G = uint32_t(std::clamp(std::floor(g / sw) * k + c.G * (1 - k), 0.0, 65535.0));
  o.B = uint32_t(std::clamp(std::floor(b / sw) * k + c.B * (1 - k), 0.0, 65535.0));
  return o;
}

}  // namespace

TEST(KEffectDefocusTest, CarriedSumsMatchTheWindowAtEveryPixel) {
  auto source = MakeImage(47, 23, Depth::Int16);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 47; ++x) {
      const uint32_t v = ((x * 7 + y * 13) % 11 < 3) ? 65535u - uint32_t(x * 300) : 9000u + uint32_t(y * 100);
      source->SetPixel(x, y, Px(v, v - 500, v / 2, 65535));
    }
  for (const int type : {KEffectDefocus::kSquare, KEffectDefocus::kCircle}) {
    KEffectDefocus e;
    e.type = type;
    e.radius = 80.0f;  // 47 x 80 / 720: half sizes of 6
    e.bloomStart = 0.5f;
    e.fullBloom = 0.95f;
    auto out = RunRows(e, *source);
    // Init again to read the lists the run used.
    e.Init(source.get());
    EXPECT_EQ(e.radiusX, 6);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 47; ++x) {
        const Dovado::Pixel expected = Reference(e, *source, x, y), got = ReadInt(*out, x, y);
        ASSERT_NEAR(double(got.R), double(expected.R), 1.0) << type << " at " << x << ", " << y;
        ASSERT_NEAR(double(got.B), double(expected.B), 1.0) << type << " at " << x << ", " << y;
        ASSERT_EQ(got.A, 65535u);
      }
    e.Done(nullptr);
  }
}

// A bright block followed by a long dark run: once the block has left the window every pixel
// is exactly its own colour again.
TEST(KEffectDefocusTest, LeavingTheWindowCancelsExactly) {
  auto source = MakeImage(3000, 1, Depth::Int16);
  for (int x = 0; x < 3000; ++x) {
    const uint32_t v = x < 400 ? 60000u + uint32_t(x % 7) * 700u : 1000u + uint32_t(x % 5);
    source->SetPixel(x, 0, Px(v, v, v / 3, 65535));
  }
  KEffectDefocus e;
  e.type = KEffectDefocus::kSquare;
  e.radius = 2.0f;  // 3000 x 2 / 720: half size 9
  e.bloomStart = 0.3f;
  e.fullBloom = 0.99f;
  auto out = RunRows(e, *source);
  for (int x = 420; x < 3000; ++x) {
    Dovado::Pixel s, o;
    source->GetPixel(x, 0, s);
    out->GetPixel(x, 0, o);
    ASSERT_EQ(o.R, s.R) << x;
    ASSERT_EQ(o.B, s.B) << x;
  }
}

TEST(KEffectDefocusTest, DarkImagesBloomLevelZeroAndZeroRadiusChangeNothing) {
  struct Case {
    uint32_t level;
    float bloomLevel, radius;
    int type;
  };
  const Case cases[] = {{30000, 1.0f, 20.0f, KEffectDefocus::kCircle},
                        {65000, 0.0f, 20.0f, KEffectDefocus::kCircle},
                        {65000, 1.0f, 0.0f, KEffectDefocus::kCircle},
                        {65000, 1.0f, 0.0f, KEffectDefocus::kSquare},
                        // A custom brush without a brush image falls back to the square.
                        {65000, 0.0f, 5.0f, KEffectDefocus::kCustom}};
  for (const Case& c : cases) {
    auto source = MakeImage(30, 12, Depth::Int16);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 30; ++x) source->SetPixel(x, y, Px(c.level - uint32_t(x * 9), c.level, c.level / 2, 65535));
    KEffectDefocus e;
    e.type = c.type;
    e.bloomLevel = c.bloomLevel;
    e.radius = c.radius;
    auto out = RunRows(e, *source);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 30; ++x) {
        const Dovado::Pixel s = ReadInt(*source, x, y), o = ReadInt(*out, x, y);
        ASSERT_NEAR(double(o.R), double(s.R), 1.0) << c.level << " " << c.type << " at " << x << ", " << y;
        ASSERT_NEAR(double(o.B), double(s.B), 1.0);
      }
  }
}

// Typed radii far past the slider stay bounded.
TEST(KEffectDefocusTest, HugeOrNotANumberRadiusStaysBounded) {
  auto source = MakeImage(8, 4, Depth::Int16);
  for (const float r : {1e9f, std::nanf(""), -5.0f}) {
    KEffectDefocus e;
    e.radius = r;
    e.Init(source.get());
    EXPECT_LE(e.radiusX, KEffectDefocus::kMaxHalfSize) << r;
    EXPECT_GE(e.radiusX, 0) << r;
    e.Done(nullptr);
  }
}

// Rows of an image of another size than the one Init saw: every row is written, each pixel
// blooming from that image's own bright neighbours through the window Init built.
TEST(KEffectDefocusTest, AnImageOfAnotherSizeBloomsFromItsOwnPixels) {
  auto prepared = MakeImage(40, 20, Depth::Int16);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) prepared->SetPixel(x, y, Px(5000, 5000, 5000, 65535));
  for (const int size : {0, 1}) {
    SCOPED_TRACE(size == 0 ? "smaller" : "larger");
    const int w = size == 0 ? 25 : 52, h = size == 0 ? 14 : 27;
    auto other = MakeImage(w, h, Depth::Int16);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = (x * 5 + y * 3) % 9 < 2 ? 64000u - uint32_t(y * 200) : 8000u + uint32_t(x * 50);
        other->SetPixel(x, y, Px(v, v - 700, v / 2, 65535));
      }
    KEffectDefocus e;
    e.type = KEffectDefocus::kSquare;
    e.radius = 72.0f;  // 40 x 72 / 720: half size 4
    e.bloomStart = 0.5f;
    e.fullBloom = 0.9f;
    e.Init(prepared.get());
    std::unique_ptr<KImage> out(other->LikeOf(-1, -1, -1.0f, -1.0f));
    for (int y = 0; y < h; ++y) e.F(0, y, other.get(), out.get());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Dovado::Pixel expected = Reference(e, *other, x, y), got = ReadInt(*out, x, y);
        ASSERT_NEAR(double(got.R), double(expected.R), 1.0) << x << ", " << y;
        ASSERT_NEAR(double(got.G), double(expected.G), 1.0) << x << ", " << y;
        ASSERT_EQ(got.A, 65535u) << x << ", " << y;
      }
    e.Done(nullptr);
  }
}
