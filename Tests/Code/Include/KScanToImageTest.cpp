// The row jobs, texture sampling and the combining of a rendered source, driven directly.
#include "KScanToImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KImageChannelTestSupport.h"

using namespace channeltest;
using KImageTests::Fx;
using KImageTests::Px;
using KImageTests::ReadFloat;
using KImageTests::ReadInt;
using KImageTests::SetAll;

namespace {

// Texture pixel (x, y) has red x * 1000 + y * 100 + 1.
std::unique_ptr<KImage> NumberedTexture(int w, int h) {
  // Every red is at least 1, so texel (0, 0) reads 1 and stays apart from the 0 that stands for
  // transparent black; for example texel (3, 0) is 3001 and texel (1, 2) is 1201.
  auto t = NewImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, Px(uint32_t(x * 1000 + y * 100 + 1), 0, 0, 65535));
  return t;
}

}  // namespace

TEST(KScanToImageTest, RowJobsWidenCoverageAndReadOneSubSampleAsCovered) {
  // Coverage bytes 0, 1 and 255 in red at half opacity over opaque blue.
  const uint8_t coverage[3] = {0, 1, 255};
  const struct {
    int N;
    uint32_t r1, r2;  // red of the second and third pixel
  } cases[] = {{1, 32767, 32767}, {8, 128, 32767}};
  for (const auto& c : cases) {
    auto image = NewImage(3, 1);
    // Opaque blue underneath, so the red written shows how much of the colour was laid over it.
    SetAll(*image, Px(0, 0, 65535, 65535));
    ScanToImageData d;
    d.subSampling = c.N;
    d.coverage = coverage;
    d.coverageWidth = 3;
    // Red at full strength in component 0; the expected values show it scaled by coverage and by
    // opacity16.
    d.color16[0] = 65535;
    d.color16[3] = 65535;
    d.opacity16 = 32767;
    d.destinationRegion = KImagePixelRegion(0, 0, 3, 1);
    ScanMergeToImage(image->image, &d, 0);
    // Coverage 0 leaves the first pixel's blue as it was.
    EXPECT_EQ(ReadInt(*image, 0, 0).B, 65535u) << c.N;
    EXPECT_EQ(ReadInt(*image, 1, 0).R, c.r1) << c.N;
    EXPECT_EQ(ReadInt(*image, 2, 0).R, c.r2) << c.N;
    // Red and blue add up to 65535 and alpha stays opaque, so the red is laid over the blue, not
    // added to it.
    EXPECT_EQ(ReadInt(*image, 2, 0).B, 65535u - c.r2) << c.N;
    EXPECT_EQ(ReadInt(*image, 2, 0).A, 65535u) << c.N;
  }
}

TEST(KScanToImageTest, NearestTexelByEdgeMode) {
  const auto t = NumberedTexture(4, 4);
  const KMatrix4 identity;
  // Inside the texture every edge mode reads texel (1, 2), 1 * 1000 + 2 * 100 + 1 = 1201. Past the
  // right edge Black gives 0, Wrap comes back to column 1 (1001) and Duplicate holds the last
  // column (3001). Left of the texture Wrap reaches column 3 and Duplicate column 0, and v = 2.6
  // wraps back onto row 2. Edge mode 7, outside the named ones, reads 0 even inside.
  const struct {
    double u, v;
    Dovado::EdgeModes edges;
    uint32_t red;  // 0 for transparent black
  } cases[] = {
      {0.3, 0.6, Dovado::EM_Black, 1201},     {0.3, 0.6, Dovado::EM_Wrap, 1201},
      {1.25, 0.1, Dovado::EM_Black, 0},       {1.25, 0.1, Dovado::EM_Wrap, 1001},
      {1.25, 0.1, Dovado::EM_Duplicate, 3001}, {-0.3, 0.1, Dovado::EM_Black, 0},
      {-0.3, 0.1, Dovado::EM_Wrap, 3001},     {-0.3, 0.1, Dovado::EM_Duplicate, 1},
      {0.3, 2.6, Dovado::EM_Wrap, 1201},      {0.3, 0.6, Dovado::EdgeModes(7), 0},
  };
  for (const auto& c : cases) {
    const Dovado::Pixel p = GetImagePixelValueAt(c.u, c.v, identity, t.get(), SST_Nearest, c.edges, 10, 10);
    EXPECT_EQ(p.R, c.red) << c.u << ", " << c.v << " edges " << int(c.edges);
    const Dovado::FltPixel f = GetImageFltPixelValueAt(c.u, c.v, identity, t.get(), SST_Nearest, c.edges, 10, 10);
    // The float read is the integer value over 65535, so scaling it back must land within 0.01 of
    // the same red.
    EXPECT_NEAR(f.R * 65535.0f, float(c.red), 0.01f);
  }
  // An unknown sampling type and a null texture both give transparent black instead of a texel.
  EXPECT_EQ(GetImagePixelValueAt(0.3, 0.6, identity, t.get(), SuperSamplingType(5), Dovado::EM_Wrap, 10, 10).R, 0u);
  EXPECT_EQ(GetImagePixelValueAt(0.3, 0.6, identity, nullptr, SST_Point, Dovado::EM_Wrap, 10, 10).R, 0u);
}

TEST(KScanToImageTest, AreaAndPointSamplingReadTheSamePlace) {
  // On a ramp, the average over a pixel's footprint equals the value at its centre, also
  // through a turned and scaled texture map; a map applied to the footprint before the scale
  // into texture pixels would read half a texture away.
  auto ramp = NewImage(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ramp->SetPixel(x, y, Px(uint32_t(x * 1000), uint32_t(y * 1000), 0, 65535));
  // Prepared once before the SST_Area reads below, as the test of far positions does too.
  ramp->PrepareAreaSampling();
  ChannelStyle style;
  style.textureAngle = 0.4;
  style.textureScale = 1.5;
  // The same inverse map feeds both reads, so only the sampling type differs between them.
  const KMatrix4 m = style.GetImageTransformInverse();
  for (double u = 0.0; u <= 0.6; u += 0.15)
    for (double v = 0.0; v <= 0.6; v += 0.15) {
      const Dovado::Pixel point = GetImagePixelValueAt(u, v, m, ramp.get(), SST_Point, Dovado::EM_Duplicate, 200, 200);
      const Dovado::Pixel area = GetImagePixelValueAt(u, v, m, ramp.get(), SST_Area, Dovado::EM_Duplicate, 200, 200);
      // 600 is under the ramp's step of 1000 per texel, so the two reads must agree to within one
      // texel's step.
      EXPECT_NEAR(double(area.R), double(point.R), 600.0) << u << ", " << v;
      EXPECT_NEAR(double(area.G), double(point.G), 600.0) << u << ", " << v;
    }
}

TEST(KScanToImageTest, TexturePositionsFarOutsideStayDefined) {
  auto t = NumberedTexture(4, 4);
  t->PrepareAreaSampling();
  const KMatrix4 identity;
  // NaN, huge magnitudes and infinity as u; v stays at 0.5.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), 1e30, -1e30,
                        std::numeric_limits<double>::infinity()};
  for (const double u : bad)
    for (const int type : {SST_Nearest, SST_Point, SST_Area})
      for (const auto edges : {Dovado::EM_Black, Dovado::EM_Wrap, Dovado::EM_Duplicate}) {
        const Dovado::Pixel p = GetImagePixelValueAt(u, 0.5, identity, t.get(), SuperSamplingType(type), edges, 10, 10);
        // Whatever the position, the red read must still be a valid 16-bit value.
        EXPECT_LE(p.R, 65535u);
        if (edges == Dovado::EM_Black && type == SST_Nearest) {
          // Black edges with nearest sampling must treat every such position as outside the
          // texture.
          EXPECT_EQ(p.R, 0u);
        }
      }
}

TEST(KScanToImageTest, CombineImagesIntegerAndFloat) {
  ChannelStyle style;
  // Opacity 0.5 and a style alpha of one half in both the 16-bit and the float form, so the
  // integer and float halves of the test expect matching results.
  style.opacity = 0.5f;
  style.color16[3] = 32767;
  style.color[3] = 0.5f;
  const struct {
    CombineMode mode;
    uint32_t r, g, b, a;
  } cases[] = {{CM_Copy, 10000, 15000, 20000, 12500}, {CM_Merge, 50535, 15000, 20000, 53035}};
  for (const auto& c : cases) {
    auto source = NewImage(2, 2);
    SetAll(*source, Px(20000, 30000, 40000, 50000));
    auto destination = NewImage(3, 3);
    SetAll(*destination, Px(65535, 0, 0, 65535));
    // The 2 x 2 source lands at (1, 1), so destination pixel (2, 2) is inside it and (0, 0) is
    // outside.
    CombineImages(destination.get(), source.get(), KImagePixelRegion(1, 1, 2, 2), c.mode, style);
    const Dovado::Pixel p = ReadInt(*destination, 2, 2);
    EXPECT_EQ(p.R, c.r) << c.mode;
    EXPECT_EQ(p.G, c.g) << c.mode;
    EXPECT_EQ(p.B, c.b) << c.mode;
    EXPECT_EQ(p.A, c.a) << c.mode;
    // Outside the region the destination keeps its opaque red.
    EXPECT_EQ(ReadInt(*destination, 0, 0).R, 65535u);
    EXPECT_EQ(ReadInt(*destination, 0, 0).A, 65535u);
  }

  const struct {
    CombineMode mode;
    float r, g, b, a;
  } floats[] = {{CM_Copy, 0.1f, 0.15f, 0.2f, 0.125f}, {CM_Merge, 0.85f, 0.15f, 0.2f, 0.875f}};
  for (const auto& c : floats) {
    auto source = NewImage(1, 1, Depth::Float32);
    SetAll(*source, Fx(0.2f, 0.3f, 0.4f, 0.5f));
    auto destination = NewImage(1, 1, Depth::Float32);
    SetAll(*destination, Fx(1.0f, 0.0f, 0.0f, 1.0f));
    CombineImages(destination.get(), source.get(), KImagePixelRegion(0, 0, 1, 1), c.mode, style);
    const Dovado::FltPixel p = ReadFloat(*destination, 0, 0);
    EXPECT_NEAR(p.R, c.r, 1e-6f);
    EXPECT_NEAR(p.G, c.g, 1e-6f);
    EXPECT_NEAR(p.B, c.b, 1e-6f);
    EXPECT_NEAR(p.A, c.a, 1e-6f);
  }
}

TEST(KScanToImageTest, CombineImagesClampsOnlyForColoursBeyondOne) {
  auto source = NewImage(1, 1, Depth::Float32);
  SetAll(*source, Fx(2.0f, 0.5f, 0.5f, 0.8f));
  for (const float red : {1.0f, 1.5f}) {
    auto destination = NewImage(1, 1, Depth::Float32);
    SetAll(*destination, Fx(1.0f, 1.0f, 1.0f, 1.0f));
    ChannelStyle style;
    style.color[0] = red;
    CombineImages(destination.get(), source.get(), KImagePixelRegion(0, 0, 1, 1), CM_Merge, style);
    // With colour 1 the red 2.0 passes unclamped: 2.0 + 1 * (1 - 0.8) = 2.2. With colour 1.5 the
    // result is held at 1.
    EXPECT_NEAR(ReadFloat(*destination, 0, 0).R, red > 1.0f ? 1.0f : 2.2f, 1e-5f);
  }
}

TEST(KScanToImageTest, CombineImagesWritesOnlyInsideTheDestination) {
  auto source = NewImage(4, 4);
  SetAll(*source, Px(65535, 65535, 65535, 65535));
  auto destination = NewImage(3, 3);
  ChannelStyle style;
  // The 4 x 4 source placed at (-2, 1) covers destination columns 0 and 1 of rows 1 and 2; the
  // rest of it falls outside and is dropped.
  CombineImages(destination.get(), source.get(), KImagePixelRegion(-2, 1, 4, 4), CM_Copy, style);
  // Row 0 and column 2 lie outside the placed source and keep the new image's alpha of 0.
  EXPECT_EQ(ReadInt(*destination, 0, 0).A, 0u);
  EXPECT_EQ(ReadInt(*destination, 1, 1).A, 65535u);
  EXPECT_EQ(ReadInt(*destination, 2, 2).A, 0u);
  EXPECT_EQ(ReadInt(*destination, 1, 2).A, 65535u);
}
