// Drip on its class: no buffers before the first frame, flat water keeps the image, damping 1
// keeps the water flat, drops per frame in point mode land on the centre and add up, reset and
// a size change start afresh, and values typed far past the sliders stay bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KEffectDrip.h"
#include "KImageTestSupport.h"
#include "KRandom.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;

namespace {

std::unique_ptr<KImage> Picture(int w, int h) {
  auto image = MakeImage(w, h, Depth::Int16);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->SetPixel(x, y, Px(uint32_t(x * 1500), uint32_t(y * 1700), 20000, 65535));
  return image;
}

// One frame at time t; true when every output pixel equals the source's.
bool FrameKeepsTheImage(KEffectDrip& drip, KImage& source, float t) {
  KProcessImageData d;
  d.time = t;
  drip.SetData(d);
  drip.Init(&source);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      const Dovado::Pixel o = drip.F(x, y, &source), s = KImageTests::ReadInt(source, x, y);
      if (o.R != s.R || o.G != s.G || o.B != s.B || o.A != s.A) return false;
    }
  return true;
}

}  // namespace

TEST(KEffectDripTest, FlatWaterAndFullDampingKeepTheImage) {
  auto source = Picture(30, 20);
  KEffectDrip drip;
  EXPECT_EQ(drip.current, nullptr);
  EXPECT_EQ(drip.previous, nullptr);
  drip.dripsPerFrame = 0.0f;
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(FrameKeepsTheImage(drip, *source, float(f))) << f;
  KEffectDrip damped;
  damped.position = KEffectDrip::kPoint;
  damped.center = KVector2(0.5f, 0.5f);
  damped.dripsPerFrame = 3.0f;
  damped.damping = 1.0f;
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(FrameKeepsTheImage(damped, *source, float(f))) << f;
}

TEST(KEffectDripTest, DropsPerFrameLandOnTheCentreInPointMode) {
  auto source = Picture(40, 40);
  for (const float t : {1.0f, 2.0f, 3.0f, 4.0f}) {
    KEffectDrip drip;
    drip.position = KEffectDrip::kPoint;
    drip.center = KVector2(0.5f, 0.5f);
    drip.dripsPerFrame = 2.5f;
    drip.damping = 0.1f;
    drip.dripRadius = 0.1f;  // four pixels
    EXPECT_FALSE(FrameKeepsTheImage(drip, *source, t));
    // After one step the centre holds -(drops x 0.0625) x 0.9.
    const float drops = -drip.H(drip.current, 20, 20) / (0.0625f * 0.9f);
    const float r = KRandomTimeSeed(t, unsigned(432.0f * t));
    EXPECT_NEAR(drops, 0.5f > r ? 3.0f : 2.0f, 1e-4f) << t;
    // Only around the centre: far cells stay flat.
    EXPECT_EQ(drip.H(drip.current, 2, 2), 0.0f);
  }
}

TEST(KEffectDripTest, ResetAndSizeChangesStartFromFlatWater) {
  auto source = Picture(30, 20);
  KEffectDrip drip;
  drip.position = KEffectDrip::kPoint;
  drip.center = KVector2(0.5f, 0.5f);
  drip.dripsPerFrame = 1.0f;
  drip.dripRadius = 0.1f;
  EXPECT_FALSE(FrameKeepsTheImage(drip, *source, 1.0f));
  drip.dripsPerFrame = 0.0f;
  EXPECT_FALSE(FrameKeepsTheImage(drip, *source, 2.0f));  // the waves still run
  KParameterValue v;
  delete drip.AffectInputs(KId("Rest"), v);
  EXPECT_TRUE(drip.reset);
  EXPECT_TRUE(FrameKeepsTheImage(drip, *source, 3.0f));
  EXPECT_FALSE(drip.reset);
  drip.dripsPerFrame = 1.0f;
  FrameKeepsTheImage(drip, *source, 4.0f);
  drip.dripsPerFrame = 0.0f;
  auto other = Picture(31, 20);
  EXPECT_TRUE(FrameKeepsTheImage(drip, *other, 5.0f));
}

TEST(KEffectDripTest, TypedValuesPastTheSlidersStayBounded) {
  auto source = Picture(16, 12);
  KEffectDrip drip;
  drip.position = KEffectDrip::kLine;
  drip.center = KVector2(0.2f, 0.2f);
  drip.endPoint = KVector2(1e20f, -1e20f);
  drip.dripsPerFrame = 1e30f;
  drip.dripRadius = 1e20f;
  drip.deformation = 1e30f;
  drip.shading = std::numeric_limits<float>::infinity();
  for (int f = 0; f < 2; ++f) FrameKeepsTheImage(drip, *source, float(f));
  drip.dripsPerFrame = std::nanf("");
  drip.position = KEffectDrip::kBitmap;
  FrameKeepsTheImage(drip, *source, 3.0f);
}
