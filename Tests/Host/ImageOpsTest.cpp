// Whole-image services: resize, transform, blur, colour spaces and levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Dovado/Image.h"
#include "ImageTestSupport.h"

using namespace Dovado;
using namespace ImageTests;

namespace {

// Distinct, irregular values in every channel.
ImagePtr Pattern(int width, int height, int depth, const std::vector<int>& extra = {}) {
  ImagePtr image = MakeImage(width, height, depth, extra);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t h = uint32_t(x * 7919 + y * 104729) * 2654435761u;
      Pixel p = MakePixel(h % 65536, (h >> 8) % 65536, (h >> 16) % 65536, 65535 - (h >> 4) % 30000);
      p.VelX = float(x) - 0.5f * float(y);
      p.VelY = float(h % 100);
      image->SetPixel(x, y, p);
    }
  return image;
}

Image* Blur(const Image& image, int type, double xSize, double ySize, int channels = 15, double extra1 = 1.0) {
  return image.BlurOfImageTagList(TagList{TagItem(BLUR_Type, type), TagItem(BLUR_Red, channels & 1),
                                          TagItem(BLUR_Green, (channels >> 1) & 1), TagItem(BLUR_Blue, (channels >> 2) & 1),
                                          TagItem(BLUR_Alpha, (channels >> 3) & 1), TagItem(BLUR_XSize, xSize),
                                          TagItem(BLUR_YSize, ySize), TagItem(BLUR_Extra1, extra1), TagItem(BLUR_Extra2, 1.0)});
}

uint32_t R(const Image& image, int x, int y) {
  Pixel p;
  image.GetPixel(x, y, p);
  return p.R;
}

}  // namespace

TEST(Resize, SameSizeIsExactAndScalesAreKept) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    const ImagePtr image = Pattern(13, 9, depth, {CHAN_VELX, CHAN_VELY});
    image->XScale = 2.0;
    const ImagePtr same(image->ResizeOfImage(13, 9));
    ASSERT_TRUE(same);
    EXPECT_TRUE(SamePixels(*image, *same));
    EXPECT_EQ(same->XScale, 2.0);
  }
  const ImagePtr image = Pattern(4, 4, DEPTH_Int16);
  EXPECT_EQ(image->ResizeOfImage(0, 4), nullptr);
  EXPECT_EQ(image->ResizeOfImage(4, -1), nullptr);
}

TEST(Resize, ShrinkAveragesBoxesAndEnlargeInterpolates) {
  // One row 0, 65535, 20000, 40000, 10000, 10000 and velocity 0..5.
  const uint32_t values[6] = {0, 65535, 20000, 40000, 10000, 10000};
  const ImagePtr image = MakeImage(6, 1, DEPTH_Int16, {CHAN_VELX});
  for (int x = 0; x < 6; ++x) {
    Pixel p = MakePixel(values[x], 0, 0, 65535);
    p.VelX = float(x);
    image->SetPixel(x, 0, p);
  }
  const ImagePtr half(image->ResizeOfImage(3, 1));
  ASSERT_TRUE(half);
  EXPECT_EQ(R(*half, 0, 0), 32768u);  // 32767.5 rounded
  EXPECT_EQ(R(*half, 1, 0), 30000u);
  EXPECT_EQ(R(*half, 2, 0), 10000u);
  FltPixel f;
  half->GetPixel(1, 0, f);
  EXPECT_FLOAT_EQ(f.VelX, 2.5f);
  // 6 to 4: output pixel 1 covers source [1.5, 3]: half of 65535 and all of 20000.
  const ImagePtr four(image->ResizeOfImage(4, 1));
  EXPECT_EQ(R(*four, 1, 0), uint32_t(std::lround((0.5 * 65535 + 20000) / 1.5)));

  const ImagePtr two = MakeImage(2, 1);
  two->SetPixel(1, 0, MakePixel(65535, 0, 0, 65535));
  const ImagePtr wide(two->ResizeOfImage(4, 2));
  ASSERT_TRUE(wide);
  const uint32_t expected[4] = {0, 16384, 49151, 65535};  // centres at -0.25 (clamped), 0.25, 0.75, 1.25
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(R(*wide, x, y), expected[x]) << x << "," << y;
}

TEST(Transform, IdentityIsExactWhateverThePivot) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)})
    for (const int edges : {int(EM_Black), int(EM_Wrap), int(EM_Duplicate)}) {
      const ImagePtr image = Pattern(17, 11, depth, {CHAN_VELX});
      image->XScale = 1.5;
      const ImagePtr same(image->TransformOf(0.5, 0.5, 0.3, 0.7, 1.0, 1.0, 0.0, EdgeModes(edges)));
      ASSERT_TRUE(same);
      EXPECT_TRUE(SamePixels(*image, *same)) << "depth " << depth << " edges " << edges;
      const ImagePtr turned(image->TransformOf(0.5, 0.5, 0.5, 0.5, 1.0, 1.0, 360.0, EdgeModes(edges)));
      EXPECT_TRUE(SamePixels(*image, *turned)) << "a full turn";
    }
}

TEST(Transform, MovesByPositionAndFillsByEdgeMode) {
  const ImagePtr image = Pattern(8, 3, DEPTH_Int16);
  // Position 0.5 + 1/8 moves the picture one pixel to the right.
  const uint32_t leftBlack = 0, leftWrap = R(*image, 7, 1), leftDuplicate = R(*image, 0, 1);
  const uint32_t expected[3] = {leftBlack, leftWrap, leftDuplicate};
  for (int edges = 0; edges < 3; ++edges) {
    const ImagePtr moved(image->TransformOf(0.5 + 1.0 / 8, 0.5, 0.5, 0.5, 1.0, 1.0, 0.0, EdgeModes(edges)));
    ASSERT_TRUE(moved);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(R(*moved, x, 1), R(*image, x - 1, 1));
    EXPECT_EQ(R(*moved, 0, 1), expected[edges]) << "edges " << edges;
  }
}

TEST(Transform, TurnsCounterClockwiseInDegreesAndScalesAboutThePivot) {
  const ImagePtr image = Pattern(5, 5, DEPTH_Int16);
  const ImagePtr turned(image->TransformOf(0.5, 0.5, 0.5, 0.5, 1.0, 1.0, 90.0, EM_Black));
  ASSERT_TRUE(turned);
  // Rows count upward, so a quarter turn counter-clockwise takes (x, y) about the centre (2, 2)
  // to (4 - y, x).
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(R(*turned, 4 - y, x), R(*image, x, y)) << x << "," << y;

  // Doubling about the pivot (0.1, 0.5): output pixel x reads source x' with
  // (x' + 0.5) / 5 = 0.1 + ((x + 0.5) / 5 - 0.1) / 2, so x = 1 reads x' = 0.5 (between 0 and 1).
  const ImagePtr grown(image->TransformOf(0.5, 0.5, 0.1, 0.5, 2.0, 1.0, 0.0, EM_Black));
  EXPECT_NEAR(double(R(*grown, 1, 2)), (double(R(*image, 0, 2)) + R(*image, 1, 2)) / 2.0, 1.0);
  EXPECT_EQ(R(*grown, 0, 2), R(*image, 0, 2)) << "x = 0 stays at the pivot side";

  EXPECT_EQ(image->TransformOf(std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5, 0.5, 1, 1, 0, EM_Black), nullptr);
  const ImagePtr squashed(image->TransformOf(0.5, 0.5, 0.5, 0.5, 0.0, 1.0, 0.0, EM_Wrap));
  ASSERT_TRUE(squashed);
  EXPECT_EQ(R(*squashed, 2, 2), 0u);
}

TEST(Blur, EveryTypeKeepsAConstantImage) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    const ImagePtr image = MakeImage(40, 23, depth, {CHAN_VELX});
    Pixel fill = MakePixel(12345, 65535, 0, 54321);
    fill.VelX = 3.0f;
    image->Fill(fill);
    for (int type = 0; type <= 4; ++type)
      for (const double size : {0.01, 0.1, 0.6, 3.0}) {
        const ImagePtr blurred(Blur(*image, type, size, size));
        ASSERT_TRUE(blurred);
        for (int y = 0; y < 23; y += 2)
          for (int x = 0; x < 40; x += 3) {
            FltPixel a, b;
            image->GetPixel(x, y, a);
            blurred->GetPixel(x, y, b);
            ASSERT_TRUE(std::fabs(a.R - b.R) < 1e-6f && std::fabs(a.G - b.G) < 1e-6f && b.B == 0.0f &&
                        std::fabs(a.A - b.A) < 1e-6f && b.VelX == 3.0f)
                << "type " << type << " size " << size << " depth " << depth << " at " << x << "," << y;
          }
      }
  }
}

TEST(Blur, BoxSpreadsAnImpulseAndHonoursAspectSwitchesAndAmount) {
  const ImagePtr image = MakeImage(20, 20, DEPTH_Float32);
  image->SetPixel(10, 10, MakeFltPixel(1.0f, 1.0f, 1.0f, 1.0f));
  image->XScale = 2.0;  // pixel aspect 2: the vertical radius is half the horizontal one
  // Radius 2 px across (size 0.1 of width 20), 1 px down.
  const ImagePtr box(Blur(*image, 0, 0.1, 0.1, 1 | 8));
  ASSERT_TRUE(box);
  FltPixel p;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      box->GetPixel(10 + dx, 10 + dy, p);
      const float expected = std::abs(dx) <= 2 && std::abs(dy) <= 1 ? 1.0f / 15.0f : 0.0f;
      EXPECT_NEAR(p.R, expected, 1e-6f) << dx << "," << dy;
      EXPECT_NEAR(p.A, expected, 1e-6f);
      // Green and blue are switched off and keep the original values.
      EXPECT_EQ(p.G, dx == 0 && dy == 0 ? 1.0f : 0.0f);
    }
  // Extra1 scales the effect: 0 leaves the image, 0.5 goes half way.
  const ImagePtr none(Blur(*image, 4, 0.1, 0.1, 15, 0.0));
  EXPECT_TRUE(SamePixels(*image, *none));
  const ImagePtr halfway(Blur(*image, 0, 0.1, 0.1, 15, 0.5));
  halfway->GetPixel(10, 10, p);
  EXPECT_NEAR(p.R, 0.5f + 0.5f / 15.0f, 1e-6f);
  EXPECT_EQ(image->BlurOfImageTagList(TagList{TagItem(BLUR_Type, 9)}), nullptr);
  EXPECT_EQ(Blur(*image, 4, std::numeric_limits<double>::quiet_NaN(), 0.1), nullptr);
}

TEST(Blur, GaussianKeepsMassAndSharpenOvershoots) {
  for (const double size : {0.06, 0.3}) {  // sigma 3 (an exact kernel) and 15 (three boxes)
    const ImagePtr image = MakeImage(100, 100, DEPTH_Float32);
    image->SetPixel(50, 50, MakeFltPixel(1.0f, 0.0f, 0.0f, 1.0f));
    const ImagePtr blurred(Blur(*image, 4, size, size));
    double sum = 0.0, moment = 0.0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        FltPixel p;
        blurred->GetPixel(x, y, p);
        sum += p.R;
        moment += p.R * (x - 50) * (x - 50);
      }
    EXPECT_NEAR(sum, 1.0, 1e-4);
    const double sigma = size * 100 / 2;
    EXPECT_NEAR(std::sqrt(moment / sum), sigma, 0.05 * sigma + 0.05) << "size " << size;
  }
  // A step from 0.25 to 0.75: sharpening pushes the sides apart next to the edge.
  const ImagePtr step = MakeImage(40, 4, DEPTH_Float32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 40; ++x) step->SetPixel(x, y, MakeFltPixel(x < 20 ? 0.25f : 0.75f, 0, 0, 1));
  const ImagePtr sharp(Blur(*step, 3, 0.1, 0.1));
  FltPixel dark, bright;
  sharp->GetPixel(19, 1, dark);
  sharp->GetPixel(20, 1, bright);
  EXPECT_LT(dark.R, 0.25f);
  EXPECT_GT(bright.R, 0.75f);
}

TEST(ColorSpace, IntegerRoundTripsStayWithinAFewCodesAndKeepAlpha) {
  // Only YUV, YIQ and CMY can hold every colour within 2 codes; the other layouts have fewer
  // codes than RGB in places (a hue code spans six codes of a saturated colour, XYZ fills part
  // of its cube, LAB's lightness is coarse near white). Bounds measured over a million colours.
  const int tolerance[] = {0, 4, 2, 2, 2, 3, 3, 4};
  const ImagePtr original = Pattern(64, 48, DEPTH_Int16);
  // Greys, primaries and the cube's corners as well.
  const uint32_t corners[] = {0, 1, 32768, 65534, 65535};
  int x = 0;
  for (const uint32_t r : corners)
    for (const uint32_t g : corners)
      for (const uint32_t b : corners) original->SetPixel(x++ % 64, 0, MakePixel(r, g, b, 777));
  for (int space = CS_HLS; space <= CS_LAB; ++space) {
    const ImagePtr image(original->CopyOfImage(false));
    ASSERT_TRUE(image->CSConvertTagList(CS_RGB, space, TagList()));
    ASSERT_TRUE(image->CSConvertTagList(space, CS_RGB, TagList()));
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int i = 0; i < 64; ++i) {
        Pixel a, b;
        original->GetPixel(i, y, a);
        image->GetPixel(i, y, b);
        worst = std::max({worst, std::abs(int(a.R) - int(b.R)), std::abs(int(a.G) - int(b.G)), std::abs(int(a.B) - int(b.B))});
        ASSERT_EQ(a.A, b.A);
      }
    EXPECT_LE(worst, tolerance[space]) << "space " << space;
  }
}

TEST(ColorSpace, KnownValuesFloatRoundTripAndRefusals) {
  const struct {
    int space;
    float in[3], out[3];
  } cases[] = {
      {CS_CMY, {1, 0, 0}, {0, 1, 1}},         {CS_HSV, {1, 0, 0}, {0, 1, 1}},
      {CS_HSV, {0, 0, 1}, {2.0f / 3, 1, 1}},   {CS_HLS, {0, 1, 0}, {1.0f / 3, 0.5f, 1}},
      {CS_YUV, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, {CS_YIQ, {1, 1, 1}, {1, 0.5f, 0.5f}},
      {CS_XYZ, {1, 1, 1}, {1, 1, 1}},          {CS_LAB, {1, 1, 1}, {1, 0.5f, 0.5f}},
      {CS_LAB, {0, 0, 0}, {0, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    const ImagePtr image = MakeImage(1, 1, DEPTH_Float32);
    image->SetPixel(0, 0, MakeFltPixel(c.in[0], c.in[1], c.in[2], 0.5f));
    ASSERT_TRUE(image->CSConvertTagList(CS_RGB, c.space, TagList()));
    FltPixel p;
    image->GetPixel(0, 0, p);
    EXPECT_NEAR(p.R, c.out[0], 1e-5f) << "space " << c.space;
    EXPECT_NEAR(p.G, c.out[1], 1e-5f) << "space " << c.space;
    EXPECT_NEAR(p.B, c.out[2], 1e-5f) << "space " << c.space;
    EXPECT_EQ(p.A, 0.5f);
  }
  // Float images are not clamped, so values beyond 0..1 survive a round trip.
  const ImagePtr image = MakeImage(1, 1, DEPTH_Float32);
  image->SetPixel(0, 0, MakeFltPixel(1.5f, -0.25f, 0.3f, 1.0f));
  for (int space = CS_HLS; space <= CS_LAB; ++space) {
    if (space == CS_HLS || space == CS_HSV) continue;  // hue spaces are defined on 0..1 only
    image->CSConvertTagList(CS_RGB, space, TagList());
    image->CSConvertTagList(space, CS_RGB, TagList());
    FltPixel p;
    image->GetPixel(0, 0, p);
    EXPECT_NEAR(p.R, 1.5f, 1e-5f) << "space " << space;
    EXPECT_NEAR(p.G, -0.25f, 1e-5f) << "space " << space;
  }
  EXPECT_FALSE(image->CSConvertTagList(CS_RGB, 8, TagList()));
  EXPECT_FALSE(image->CSConvertTagList(-1, CS_HSV, TagList()));
  FltPixel p;
  image->GetPixel(0, 0, p);
  EXPECT_NEAR(p.R, 1.5f, 1e-5f);
  EXPECT_TRUE(image->CSConvertTagList(CS_YUV, CS_YUV, TagList()));
}

TEST(Levels, StillPictureGivesAnEmptyMotionMask) {
  // The difference of two equal frames is 0 everywhere, with noise below the low limit here and
  // there: the mask must come out empty.
  const ImagePtr difference = MakeImage(16, 9);
  difference->Fill(MakePixel(30000, 30000, 30000, 0));
  difference->SetPixel(3, 4, MakePixel(30000, 30000, 30000, 500));
  difference->SetPixel(9, 1, MakePixel(30000, 30000, 30000, 983));
  DoLevels(difference.get(), 0.0, 1.0, 983, 9830, 3, 3);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) {
      Pixel p;
      difference->GetPixel(x, y, p);
      ASSERT_EQ(p.A, 0u) << x << "," << y;
      ASSERT_EQ(p.R, 30000u) << "channels outside first..last are untouched";
    }
}

TEST(Levels, RangeGammaAndContractExpand) {
  const struct {
    double ce, gamma;
    uint32_t in, out;
  } cases[] = {
      {0.0, 1.0, 9830, 65535},  {0.0, 1.0, 60000, 65535},
      {0.0, 1.0, 5406, 32764},   // (5406 - 983) / 8847 of the way
      {0.0, 2.0, 3195, 32769},   // a quarter of the way, square root
      {0.5, 1.0, 5406, 49148},   // t + t (1 - t) with t about a half
      {-1.0, 1.0, 7618, 24572},  // t - 2 t (1 - t) with t about three quarters
  };
  for (const auto& c : cases)
    for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
      const ImagePtr image = MakeImage(1, 1, depth);
      image->SetPixel(0, 0, MakePixel(c.in, c.in, c.in, c.in));
      DoLevels(image.get(), c.ce, c.gamma, 983, 9830, 0, 2);
      Pixel p;
      image->GetPixel(0, 0, p);
      EXPECT_NEAR(double(p.R), double(c.out), 2.0) << c.in << " ce " << c.ce << " gamma " << c.gamma << " depth " << depth;
      EXPECT_EQ(p.B, p.R);
      EXPECT_EQ(p.A, c.in);
    }
}
