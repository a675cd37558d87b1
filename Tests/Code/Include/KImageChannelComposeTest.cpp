// Composing coverage into images: colour and opacity, copy and merge, float work for colours
// that 16 bits cannot hold, blur, textures, the alpha copy, and the same pixels from one worker
// thread as from eight.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "KImageChannel.h"
#include "KImageChannelTestSupport.h"
#include "KScanToImage.h"

using namespace channeltest;
using KImageTests::Fx;
using KImageTests::Px;
using KImageTests::ReadFloat;
using KImageTests::ReadInt;
using KImageTests::SetAll;

namespace {

// A shape larger than any image: every pixel fully covered.
KShape& Everything() {
  static KShape* s = [] {
    auto* shape = new KShape();
    AddRect(*shape, -1.0f, -1.0f, 2.0f, 2.0f);
    return shape;
  }();
  return *s;
}

// Blur sizes reach the host divided by 720 twice over (720ths of the image width handed to a
// blur that counts in 720ths itself): this many make a radius of r pixels on an image w wide.
double BlurFor(double r, int w) { return r * 720.0 * 720.0 / double(w); }

// Fills shape into a channel over the image (or region) and composes it with style.
void Compose(KImage* image, const KShape& shape, ChannelStyle& style, CombineMode mode = CM_Merge, int N = 8,
             const KImageRegion* region = nullptr) {
  KImageChannel channel(image, N, region, true);
  channel.ShapeFill(&shape, 1, nullptr);
  channel.PutToImage(mode, style);
}

ChannelStyle ColourStyle(const KColor& c, float opacity = 1.0f) {
  KStyle s;
  s.fill.color = c;
  s.Init();
  s.channelFill.opacity = opacity;
  return s.channelFill;
}

class KImageChannelComposeTest : public ::testing::TestWithParam<Depth> {
 protected:
  bool IsFloat() const { return GetParam() == Depth::Float32; }
};

std::string NameOf(const ::testing::TestParamInfo<Depth>& info) { return KImageTests::DepthName(info.param); }

}  // namespace

TEST_P(KImageChannelComposeTest, ColourAlphaSetsOnlyTheWrittenAlpha) {
  // Red at half alpha over opaque blue, fully covered at opacity 1: the blue is gone.
  for (const bool blurred : {false, true}) {
    auto image = NewImage(24, 24, GetParam());
    SetAll(*image, Px(0, 0, 65535, 65535));
    ChannelStyle style = ColourStyle(KColor(1.0f, 0.0f, 0.0f, 0.5f));
    if (blurred) style.blurWidth = style.blurHeight = BlurFor(3.0, 24);
    Compose(image.get(), Everything(), style);
    const Dovado::Pixel p = ReadInt(*image, 12, 12);
    const double tolerance = IsFloat() || blurred ? 1.0 : 0.0;
    EXPECT_NEAR(double(p.R), 65535.0, tolerance) << blurred;
    EXPECT_EQ(p.G, 0u) << blurred;
    EXPECT_NEAR(double(p.B), 0.0, tolerance) << blurred;
    EXPECT_NEAR(double(p.A), 32767.0, tolerance) << blurred;
  }
}

TEST_P(KImageChannelComposeTest, OpacityAndPartialCoverageBlend) {
  // A strip over half of column 0 (coverage 127) in white at opacity 0.5 over black.
  auto image = NewImage(10, 10, GetParam());
  SetAll(*image, Px(0, 0, 0, 65535));
  KShape strip;
  AddRect(strip, 0.0f, 0.0f, 0.05f, 1.0f);
  ChannelStyle style = ColourStyle(KColor(1.0f, 1.0f, 1.0f, 1.0f), 0.5f);
  Compose(image.get(), strip, style);
  // 127 x 257 = 32639; x 32767 / 65535 rounded = 16319 (float: 0.498 x 0.5 of full).
  const Dovado::Pixel p = ReadInt(*image, 0, 1);
  EXPECT_NEAR(double(p.R), 16319.0, IsFloat() ? 1.0 : 0.0);
  EXPECT_EQ(p.A, 65535u);
  EXPECT_EQ(ReadInt(*image, 1, 1).R, 0u);
}

TEST_P(KImageChannelComposeTest, CopyClearsUncoveredPixelsMergeKeepsThem) {
  KShape left;
  AddRect(left, -1.0f, -1.0f, 0.5f, 2.0f);
  for (const CombineMode mode : {CM_Copy, CM_Merge}) {
    auto image = NewImage(10, 10, GetParam());
    SetAll(*image, Px(1000, 2000, 3000, 4000));
    ChannelStyle style = ColourStyle(KColor(0.0f, 1.0f, 0.0f, 1.0f));
    Compose(image.get(), left, style, mode);
    const Dovado::Pixel covered = ReadInt(*image, 2, 5), uncovered = ReadInt(*image, 7, 5);
    EXPECT_EQ(covered.G, 65535u);
    EXPECT_EQ(covered.R, 0u);
    if (mode == CM_Copy) {
      EXPECT_EQ(uncovered.R + uncovered.G + uncovered.B + uncovered.A, 0u);
    } else {
      EXPECT_EQ(uncovered.G, 2000u);
      EXPECT_EQ(uncovered.A, 4000u);
    }
  }
}

TEST_P(KImageChannelComposeTest, NarrowRegionsComposeNothing) {
  const KImageRegion column(0.5, 0.1, 0.5, 0.9);
  const struct {
    int w, h;
    const KImageRegion* region;
  } cases[] = {{1, 10, nullptr}, {10, 1, nullptr}, {10, 10, &column}};
  for (const auto& c : cases) {
    auto image = NewImage(c.w, c.h, GetParam());
    SetAll(*image, Px(1, 2, 3, 4));
    ChannelStyle style = ColourStyle(KColor(1.0f, 1.0f, 1.0f, 1.0f));
    Compose(image.get(), Everything(), style, CM_Copy, 8, c.region);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(ReadInt(*image, x, y).A, 4u) << c.w << "x" << c.h;
  }
}

TEST_P(KImageChannelComposeTest, ColoursBeyondOneUseFloatWork) {
  // The 16-bit colour of 1.5 is 65535; composed in float, half coverage gives 0.75, not 0.5.
  auto image = NewImage(10, 10, GetParam());
  KShape strip;
  AddRect(strip, 0.0f, 0.0f, 0.05f, 1.0f);
  ChannelStyle style = ColourStyle(KColor(1.5f, 0.0f, 0.0f, 1.0f));
  ASSERT_EQ(style.color16[0], 65535);
  Compose(image.get(), strip, style);
  const float a = 127.0f * 257.0f / 65535.0f;
  EXPECT_NEAR(ReadFloat(*image, 0, 1).R, 1.5f * a, 2e-5f);
  EXPECT_NEAR(ReadFloat(*image, 0, 1).A, a, 2e-5f);
}

TEST_P(KImageChannelComposeTest, BlurWidthCountsInImageWidthsOverTheRegion) {
  // A channel over the left half: the blur sizes are scaled by image width / region width
  // before they go to the blur, and composing the blurred mask gives what the same steps done
  // by hand give.
  auto image = NewImage(40, 30, GetParam());
  SetAll(*image, Px(0, 0, 30000, 65535));
  auto expected = NewImage(40, 30, GetParam());
  SetAll(*expected, Px(0, 0, 30000, 65535));
  KShape square;
  AddRect(square, 0.1f, 0.2f, 0.4f, 0.5f);
  const KImageRegion left(0.0, 0.0, 0.47, 0.74);
  ChannelStyle style = ColourStyle(KColor(1.0f, 0.5f, 0.0f, 0.75f), 0.8f);
  style.blurWidth = 38880.0;
  style.blurHeight = 19440.0;
  style.blurSoftness = 0.25;
  Compose(image.get(), square, style, CM_Merge, 8, &left);

  KImageChannel channel(expected.get(), 8, &left, true);
  ASSERT_EQ(channel.width, 20);
  channel.ShapeFill(&square, 1, nullptr);
  const std::unique_ptr<KImage> mask(expected->LikeOf(20, channel.height, -1.0f, -1.0f));
  ChannelStyle work = style;
  work.color16[3] = 65535;
  work.color[3] = 1.0f;
  work.opacity = 1.0f;
  channel.GenerateChannelMask(mask.get(), KImagePixelRegion(0, 0, 20, channel.height), CM_Copy, work);
  const std::unique_ptr<KImage> blurred(mask->BlurOf(108.0, 54.0, 4, 15, 1.0, 0.75));
  CombineImages(expected.get(), blurred.get(), channel.region, CM_Merge, style);
  EXPECT_TRUE(KImageTests::SamePixels(*image, *expected));
  // The blur reaches past the square's edge (x = 4 .. 16) and stops at the region's.
  EXPECT_GT(ReadInt(*image, 2, 12).R, 0u);
  EXPECT_EQ(ReadInt(*image, 25, 12).R, 0u);
}

TEST_P(KImageChannelComposeTest, TextureFills) {
  // A texture of one colour reads that colour with every sampling type; without a texture
  // image the style falls back to its colour and says so.
  auto texture = NewImage(8, 8, Depth::Int16);
  SetAll(*texture, Px(10000, 20000, 30000, 65535));
  for (const int type : {SST_Nearest, SST_Point, SST_Area}) {
    auto image = NewImage(16, 16, GetParam());
    ChannelStyle style = ColourStyle(KColor(1.0f, 0.0f, 0.0f, 1.0f));
    style.kind = 1;
    style.textureImage = texture.get();
    style.superSampling = type;
    style.edgeMode = Dovado::EM_Wrap;
    Compose(image.get(), Everything(), style);
    const Dovado::Pixel p = ReadInt(*image, 4, 3);
    EXPECT_NEAR(double(p.R), 10000.0, 1.0) << type;
    EXPECT_NEAR(double(p.B), 30000.0, 1.0) << type;
    EXPECT_EQ(style.kind, 1);
  }
  auto image = NewImage(16, 16, GetParam());
  ChannelStyle style = ColourStyle(KColor(1.0f, 0.0f, 0.0f, 1.0f));
  style.kind = 1;
  Compose(image.get(), Everything(), style);
  EXPECT_EQ(style.kind, 0);
  EXPECT_EQ(ReadInt(*image, 4, 3).R, 65535u);
}

TEST_P(KImageChannelComposeTest, BlurredTextureIsSeenThroughTheBlurredCoverage) {
  auto texture = NewImage(8, 8, Depth::Int16);
  SetAll(*texture, Px(10000, 20000, 30000, 65535));
  auto image = NewImage(40, 40, GetParam());
  KShape square;
  AddRect(square, 0.25f, 0.25f, 0.75f, 0.75f);
  ChannelStyle style = ColourStyle(KColor(1.0f, 0.0f, 0.0f, 1.0f));
  style.kind = 1;
  style.textureImage = texture.get();
  style.blurWidth = BlurFor(3.0, 40);
  Compose(image.get(), square, style);
  const Dovado::Pixel centre = ReadInt(*image, 20, 20), edge = ReadInt(*image, 10, 20), far = ReadInt(*image, 1, 1);
  EXPECT_NEAR(double(centre.G), 20000.0, 1.0);
  EXPECT_GT(edge.G, 0u);
  EXPECT_LT(edge.G, 20000u);
  EXPECT_EQ(far.A, 0u);
}

TEST_P(KImageChannelComposeTest, CopyToAlphaWritesCoverage) {
  auto image = NewImage(10, 10, GetParam());
  SetAll(*image, Px(100, 200, 300, 400));
  KShape strip;
  AddRect(strip, 0.0f, 0.0f, 0.05f, 1.0f);
  KImageChannel channel(image.get(), 8, nullptr, true);
  channel.ShapeFill(&strip, 1, nullptr);
  channel.CopyToAlpha();
  EXPECT_EQ(ReadInt(*image, 0, 1).A, 127u * 257u);
  EXPECT_EQ(ReadInt(*image, 0, 1).G, 200u);
  EXPECT_EQ(ReadInt(*image, 5, 5).A, 0u);

  // A channel over part of the image cannot be read in image order: nothing changes.
  SetAll(*image, Px(100, 200, 300, 400));
  const KImageRegion part(0.0, 0.0, 0.5, 0.5);
  KImageChannel partial(image.get(), 8, &part, true);
  partial.ShapeFill(&strip, 1, nullptr);
  partial.CopyToAlpha();
  EXPECT_EQ(ReadInt(*image, 0, 1).A, 400u);
}

TEST_P(KImageChannelComposeTest, MaskRegionsOutsideTheDestinationComposeNothing) {
  auto image = NewImage(10, 10, GetParam());
  SetAll(*image, Px(1, 2, 3, 4));
  KImageChannel channel(image.get(), 8, nullptr, true);
  channel.ShapeFill(&Everything(), 1, nullptr);
  ChannelStyle style = ColourStyle(KColor(1.0f, 1.0f, 1.0f, 1.0f));
  for (const KImagePixelRegion r : {KImagePixelRegion(5, 5, 10, 10), KImagePixelRegion(-1, 0, 5, 5),
                                    KImagePixelRegion(0, 0, 0, 5)}) {
    channel.GenerateChannelMask(image.get(), r, CM_Copy, style);
  }
  auto small = NewImage(4, 4, GetParam());
  channel.GenerateChannelMask(small.get(), KImagePixelRegion(0, 0, 10, 10), CM_Copy, style);
  EXPECT_EQ(ReadInt(*image, 7, 7).A, 4u);
  EXPECT_EQ(ReadInt(*small, 1, 1).A, 0u);
}

TEST_P(KImageChannelComposeTest, OneWorkerAndEightWorkersGiveTheSamePixels) {
  auto texture = NewImage(13, 9, Depth::Int16);
  KImageTests::FillPattern(*texture);
  KShape star;
  std::vector<KVector2> corners;
  for (int i = 0; i < 40; ++i) {
    const double a = 2.0 * 3.14159265 * i / 40.0, r = i % 2 ? 0.18 : 0.4;
    corners.emplace_back(float(0.5 + r * std::cos(a)), float(0.35 + r * std::sin(a)));
  }
  AddPolygon(star, corners);
  const struct {
    const char* name;
    std::function<void(ChannelStyle&)> set;
    CombineMode mode;
  } scenes[] = {
      {"colour", [](ChannelStyle& s) { s.opacity = 0.7f; }, CM_Merge},
      {"copy", [](ChannelStyle&) {}, CM_Copy},
      {"blur", [](ChannelStyle& s) { s.blurWidth = BlurFor(3.0, 96); s.blurHeight = BlurFor(1.5, 96); }, CM_Merge},
      {"texture point",
       [&](ChannelStyle& s) {
         s.kind = 1;
         s.textureImage = texture.get();
         s.textureAngle = 0.3;
         s.textureScale = 0.45;
       },
       CM_Merge},
      {"texture area",
       [&](ChannelStyle& s) {
         s.kind = 1;
         s.textureImage = texture.get();
         s.superSampling = SST_Area;
         s.edgeMode = Dovado::EM_Black;
       },
       CM_Copy},
      {"texture nearest, blurred",
       [&](ChannelStyle& s) {
         s.kind = 1;
         s.textureImage = texture.get();
         s.superSampling = SST_Nearest;
         s.edgeMode = Dovado::EM_Duplicate;
         s.blurWidth = BlurFor(2.0, 96);
       },
       CM_Merge},
  };
  for (const auto& scene : scenes) {
    std::unique_ptr<KImage> results[2];
    for (int k = 0; k < 2; ++k) {
      const WorkerCount workers(k == 0 ? 1 : 8);
      results[k] = NewImage(96, 64, GetParam());
      KImageTests::FillPattern(*results[k]);
      ChannelStyle style = ColourStyle(KColor(0.9f, 0.4f, 0.1f, 0.8f));
      scene.set(style);
      Compose(results[k].get(), star, style, scene.mode);
    }
    EXPECT_TRUE(KImageTests::SamePixels(*results[0], *results[1])) << scene.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, KImageChannelComposeTest, ::testing::Values(Depth::Int16, Depth::Float32), NameOf);
