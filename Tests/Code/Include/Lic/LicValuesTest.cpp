// The small line integral convolution kit: the map's measures, the gradient at the map's border,
// a flat map in image mode, the noise factor's range, and a map smaller than the source.
#include "Lic/LicValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../KImageTestSupport.h"
#include "KRandom.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;
using KImageTests::ReadInt;

namespace {

std::unique_ptr<KImage> Gradient(int width, int height) {
  auto image = MakeImage(width, height, Depth::Int16);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      image->SetPixel(x, y, Px(uint32_t(x * 65535 / width), uint32_t(y * 65535 / height), 30000, 65535));
  return image;
}

TEST(LicValues, ConstructorValues) {
  LicValues lic;
  EXPECT_EQ(lic.noise.cellWidth, 2.0f);
  EXPECT_EQ(lic.noise.low, -2.5f);
  EXPECT_EQ(lic.noise.samples, 25.0f);
  EXPECT_EQ(lic.lineLength, 40.0f);
  EXPECT_EQ(lic.mapMode, 2);
  EXPECT_EQ(lic.perpendicular, 1);
  EXPECT_EQ(lic.imageMode, 1);
}

TEST(LicValues, MapMeasuresHueSaturationLightnessAndUnknownModes) {
  auto image = MakeImage(4, 1, Depth::Int16);
  image->SetPixel(0, 0, Px(65535, 0, 0, 65535));      // red: hue 0
  image->SetPixel(1, 0, Px(0, 65535, 0, 65535));      // green: hue 120
  image->SetPixel(2, 0, Px(32768, 32768, 32768, 0));  // grey
  image->SetPixel(3, 0, Px(65535, 65535, 65535, 0));  // white
  struct Case {
    int mode;
    std::vector<int> expected;
  };
  for (const Case& c : {Case{0, {0, 85, 0, 0}}, Case{1, {255, 255, 0, 0}}, Case{2, {127, 127, 127, 255}},
                        Case{7, {0, 0, 0, 0}}, Case{-1, {0, 0, 0, 0}}}) {
    LicValues lic;
    lic.width = 4;
    lic.height = 1;
    lic.CreateMap(image.get(), c.mode);
    ASSERT_NE(lic.map, nullptr);
    for (int x = 0; x < 4; x++) EXPECT_EQ(lic.PeekMap(x, 0), c.expected[size_t(x)]) << c.mode << " " << x;
    std::free(lic.map);
  }
}

TEST(LicValues, GradientSeesZeroOutsideTheMap) {
  std::vector<uint8_t> map(25, 255);
  LicValues lic;
  lic.map = map.data();
  lic.width = 5;
  lic.height = 5;
  EXPECT_EQ(lic.Grad(2, 2).x, 0.0f);
  EXPECT_EQ(lic.Grad(2, 2).y, 0.0f);
  EXPECT_EQ(lic.Grad(0, 2).x, -1020.0f);
  EXPECT_EQ(lic.Grad(0, 2).y, 0.0f);
  EXPECT_EQ(lic.Grad(4, 2).x, 1020.0f);
  EXPECT_EQ(lic.Grad(2, 0).y, -1020.0f);
  EXPECT_EQ(lic.Grad(0, 0).x, -765.0f);
  lic.map = nullptr;
}

TEST(LicValues, FlatMapInImageModeScalesEveryPixelAlike) {
  auto source = Gradient(9, 7);
  auto flat = MakeImage(9, 7, Depth::Int16);
  KImageTests::SetAll(*flat, Px(20000, 20000, 20000, 65535));
  auto out = MakeImage(9, 7, Depth::Int16);
  LicValues lic;
  lic.mapImage = flat.get();
  lic.Apply(source.get(), out.get());
  EXPECT_EQ(lic.map, nullptr);
  // The factor is the trapezoid sum of the tent over its area, a little below 1. Border pixels see
  // the map's outside as 0 and are smeared: only interior ones keep their colour.
  const Dovado::Pixel in = ReadInt(*source, 4, 3), o = ReadInt(*out, 4, 3);
  const double k = double(o.B) / in.B;
  EXPECT_GT(k, 0.95);
  EXPECT_LE(k, 1.0);
  for (int y = 1; y < 6; y++) {
    for (int x = 1; x < 8; x++) {
      const Dovado::Pixel s = ReadInt(*source, x, y), p = ReadInt(*out, x, y);
      EXPECT_NEAR(p.R, s.R * k, 1.5);
      EXPECT_NEAR(p.G, s.G * k, 1.5);
      EXPECT_EQ(p.A, 0u);
    }
  }
}

TEST(LicValues, NoiseModeDarkensByAtMostHalfAndKeepsAlpha) {
  KRandomSeed(11);
  auto source = MakeImage(12, 10, Depth::Int16);
  KImageTests::SetAll(*source, Px(60000, 40000, 20000, 50000));
  auto out = MakeImage(12, 10, Depth::Int16);
  auto map = Gradient(12, 10);
  for (int perpendicular : {0, 1}) {
    LicValues lic;
    lic.imageMode = 0;
    lic.lineLength = 6.0f;
    lic.perpendicular = uint8_t(perpendicular);
    lic.mapImage = map.get();
    lic.Apply(source.get(), out.get());
    bool varies = false;
    for (int y = 0; y < 10; y++) {
      for (int x = 0; x < 12; x++) {
        const Dovado::Pixel p = ReadInt(*out, x, y);
        const double f = p.R / 60000.0;
        EXPECT_GE(f, 0.5 - 1e-4);
        EXPECT_LE(f, 1.0 + 1e-4);
        EXPECT_NEAR(p.G / 40000.0, f, 1e-3);
        EXPECT_EQ(p.A, 50000u);
        varies = varies || std::fabs(f - ReadInt(*out, 0, 0).R / 60000.0) > 1e-3;
      }
    }
    EXPECT_TRUE(varies);
  }
}

TEST(LicValues, MapSmallerThanSourceReadsZeroBeyondIt) {
  auto source = Gradient(10, 8);
  auto small = Gradient(3, 2);
  auto out = MakeImage(10, 8, Depth::Int16);
  LicValues lic;
  lic.mapImage = small.get();
  lic.lineLength = 4.0f;
  lic.Apply(source.get(), out.get());
  // Far from the small map's corner the field is flat: the pixel keeps its colour (scaled).
  const Dovado::Pixel s = ReadInt(*source, 7, 5), p = ReadInt(*out, 7, 5);
  EXPECT_NEAR(p.R, s.R, s.R * 0.05 + 2);
  // No map at all gives a flat field too.
  lic.mapImage = nullptr;
  lic.Apply(source.get(), out.get());
  EXPECT_NEAR(ReadInt(*out, 7, 5).R, s.R, s.R * 0.05 + 2);
}

TEST(LicValues, KernelHelpers) {
  EXPECT_EQ(cubic(0.0f), 1.0f);
  EXPECT_EQ(cubic(1.0f), 0.0f);
  EXPECT_EQ(cubic(-0.5f), 0.5f);
  EXPECT_EQ(filter(-4.0f, 4.0f), 0.0f);
  EXPECT_EQ(filter(2.0f, 4.0f), 0.5f);
  rgbpixel p = {1.5f, -0.5f, 0.5f, 7.0f};
  rgb_clamp(&p);
  EXPECT_EQ(p.r, 1.0f);
  EXPECT_EQ(p.g, 0.0f);
  EXPECT_EQ(p.a, 7.0f);
  VXNoise n;
  // The noise vanishes on lattice points.
  generatevectors();
  EXPECT_EQ(n.GetNoise(4.0f, 6.0f), 0.0f);
}

}  // namespace
