// Whole-image operations on 16-bit and float images: arithmetic, masking, blending, merging,
// the host's fill, levels, blur, resize and transform, the offset copy, Sobel, window
// statistics and normals.
#include <gtest/gtest.h>

#include <Dovado/Parameter.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "KImage.h"
#include "KImageTestSupport.h"
#include "KLookUpTable.h"

using namespace KImageTests;

namespace {

// Quiet NaN passed as colour, factor, size, coordinate and offset, to check how each operation
// treats a value that is not a number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each TEST_P below runs once per depth listed in the INSTANTIATE_TEST_SUITE_P at the end, Int16
// and Float32, so one expectation covers both storage paths.
class KImageOpsTest : public ::testing::TestWithParam<Depth> {
 protected:
  bool IsFloat() const { return GetParam() == Depth::Float32; }
  // Builds a w x h image (5 x 4 by default) at the fixture's depth with CHAN_VELX in its channel
  // list, and sets every pixel to the 16-bit pixel p.
  std::unique_ptr<KImage> Filled(const Dovado::Pixel& p, int w = 5, int h = 4) {
    auto image = MakeImage(w, h, GetParam(), {Dovado::CHAN_VELX});
    SetAll(*image, p);
    return image;
  }
  // Same as Filled but sets every pixel from a float pixel, so values outside 0..1 can be stored
  // on float images.
  std::unique_ptr<KImage> FilledF(const Dovado::FltPixel& p, int w = 5, int h = 4) {
    auto image = MakeImage(w, h, GetParam(), {Dovado::CHAN_VELX});
    SetAll(*image, p);
    return image;
  }
};

// Uses DepthName of the parameter as the suffix of each generated test name.
std::string NameOf(const ::testing::TestParamInfo<Depth>& info) { return DepthName(info.param); }

// Every pixel of the image holds the integer pixel.
void ExpectAllInt(const KImage& image, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // ASSERT_EQ inside a void helper returns from the helper on the first mismatch, so one bad image
  // reports one pixel with its x, y and not the whole grid.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Dovado::Pixel p = ReadInt(image, x, y);
      ASSERT_EQ(p.R, r) << x << ", " << y;
      ASSERT_EQ(p.G, g) << x << ", " << y;
      ASSERT_EQ(p.B, b) << x << ", " << y;
      ASSERT_EQ(p.A, a) << x << ", " << y;
    }
}

// Absolute tolerance per channel; a tolerance of 0, as in the float masking test, demands exact
// equality.
void ExpectAllFloat(const KImage& image, float r, float g, float b, float a, float tol = 1e-6f) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Dovado::FltPixel p = ReadFloat(image, x, y);
      ASSERT_NEAR(p.R, r, tol) << x << ", " << y;
      ASSERT_NEAR(p.G, g, tol) << x << ", " << y;
      ASSERT_NEAR(p.B, b, tol) << x << ", " << y;
      ASSERT_NEAR(p.A, a, tol) << x << ", " << y;
    }
}

// The rounded division of the integer paths.
uint32_t Div65535(uint64_t p) { return uint32_t((p + 32768 + ((p + 32768) >> 16)) >> 16); }

}  // namespace

// ---------------------------------------------------------------- arithmetic

TEST_P(KImageOpsTest, AddOfImagesSaturatesOnlyOnIntegerImages) {
  // Sums are 70000, 3000, 5 and 60000: R passes 65535, so integer images saturate it at 65535
  // while float images keep 70000 / 65535, about 1.068.
  auto image = Filled(Px(40000, 1000, 0, 30000));
  auto other = Filled(Px(30000, 2000, 5, 30000));
  image->Add(other.get());
  if (IsFloat()) ExpectAllFloat(*image, 70000 / 65535.0f, 3000 / 65535.0f, 5 / 65535.0f, 60000 / 65535.0f);
  else ExpectAllInt(*image, 65535, 3000, 5, 60000);
}

TEST_P(KImageOpsTest, AddOfAColourClampsIntegersAndIgnoresNaN) {
  // KColor channels are in 0..1 units: G gains 0.25 x 65535 = 16383.75, truncated to 16383; R
  // would go to 10000 - 32767.5 and clamps to 0; B clamps to 65535; A adds 0.
  auto image = Filled(Px(10000, 10000, 10000, 10000));
  image->Add(KColor(-0.5f, 0.25f, 2.0f, 0.0f));
  if (IsFloat()) {
    ExpectAllFloat(*image, 10000 / 65535.0f - 0.5f, 10000 / 65535.0f + 0.25f, 10000 / 65535.0f + 2.0f,
                   10000 / 65535.0f);
  } else {
    ExpectAllInt(*image, 0, 10000 + 16383, 65535, 10000);
    // NaN leaves R as it was (0), +1e30 saturates G to 65535 and -1e30 clamps B to 0, with no
    // overflow from the huge values.
    image->Add(KColor(kNaN, 1e30f, -1e30f, 0.0f));
    ExpectAllInt(*image, 0, 65535, 0, 10000);
  }
}

TEST_P(KImageOpsTest, MultiplyByAColourTruncatesAndClampsIntegers) {
  auto image = Filled(Px(40001, 40000, 40000, 65535));
  // R is 40001 x 0.5 = 20000.5, truncated to 20000; G is 80000 and clamps to 65535; B goes
  // negative, which clamps to 0 on integer images and stays -40000 / 65535 on float ones.
  image->Multiply(KColor(0.5f, 2.0f, -1.0f, 1.0f));
  if (IsFloat()) {
    ExpectAllFloat(*image, 40001 / 65535.0f * 0.5f, 80000 / 65535.0f, -40000 / 65535.0f, 1.0f);
  } else {
    ExpectAllInt(*image, 20000, 65535, 0, 65535);
    // A NaN factor zeroes R on integer images, unlike Add, where NaN leaves the channel as it was.
    image->Multiply(KColor(kNaN, 1e30f, 1.0f, 1.0f));
    ExpectAllInt(*image, 0, 65535, 0, 65535);
  }
}

TEST_P(KImageOpsTest, MultiplyByAFactorBelowOneOnly) {
  auto image = Filled(Px(65535, 1000, 3, 65535));
  // Factors of 1, above 1 and NaN all leave the image as it is on both depths, so only the 0.5
  // call below changes it.
  image->Multiply(1.0f);
  image->Multiply(2.0f);
  image->Multiply(kNaN);
  ExpectAllInt(*image, 65535, 1000, 3, 65535);

  image->Multiply(0.5f);
  // Integer path: 0.5 becomes 32767 and each channel goes through the rounded division, e.g. G =
  // Div65535(1000 x 32767) = 500 and B = Div65535(3 x 32767) = 1.
  if (IsFloat()) ExpectAllFloat(*image, 0.5f, 500 / 65535.0f, 1.5f / 65535.0f, 0.5f);
  else ExpectAllInt(*image, 32767, Div65535(1000 * 32767), Div65535(3 * 32767), 32767);
}

TEST(KImageOpsIntTest, NegativeFactorsClearInsteadOfOverflowing) {
  auto image = MakeImage(3, 2, Depth::Int16);
  SetAll(*image, Px(65535, 65535, 65535, 65535));
  // A huge negative factor gives 0 in every channel, alpha included, instead of a wrapped value.
  image->Multiply(-1e30f);
  ExpectAllInt(*image, 0, 0, 0, 0);
}

TEST_P(KImageOpsTest, BlendWithMixesByTheFactor) {
  auto image = Filled(Px(65535, 0, 40000, 65535));
  auto other = Filled(Px(0, 65535, 20000, 32768));
  // Factors of 0 or below leave the image untouched, and a factor of 1 (tested last) replaces it
  // with the other image.
  image->BlendWith(other.get(), 0.0f);
  image->BlendWith(other.get(), -1.0f);
  ExpectAllInt(*image, 65535, 0, 40000, 65535);

  image->BlendWith(other.get(), 0.25f);
  if (IsFloat()) {
    ExpectAllFloat(*image, 0.75f, 0.25f, (0.75f * 40000 + 0.25f * 20000) / 65535.0f,
                   (0.75f * 65535 + 0.25f * 32768) / 65535.0f);
  } else {
    const uint32_t m = 16383, n = 65535 - m;  // trunc(0.25 x 65535.5)
    // The other image gets weight m = 16383 and this image n = 49152, each product is rounded on
    // its own and the two are summed; e.g. R = Div65535(65535 x 49152) = 49152.
    ExpectAllInt(*image, Div65535(65535 * n), Div65535(65535 * m), Div65535(40000ull * n) + Div65535(20000ull * m),
                 Div65535(65535ull * n) + Div65535(32768ull * m));
  }

  image->BlendWith(other.get(), 1.0f);
  ExpectAllInt(*image, 0, 65535, 20000, 32768);
}

TEST_P(KImageOpsTest, ApplyMaskScalesByTheMaskAlphaOrItsInverse) {
  // kept expects the image unchanged, cleared expects every channel 0, and neither means scaling
  // by half.
  struct Case {
    uint32_t maskAlpha;
    bool invert;
    bool kept, cleared;
  };
  const Case cases[] = {
      {0, false, false, true}, {65535, false, true, false}, {0, true, true, false}, {65535, true, false, true},
      {32768, false, false, false},
  };
  for (const Case& c : cases) {
    auto image = Filled(Px(65535, 30000, 1, 65535));
    // The mask is Int16 at both depths and its colour is zero, so the kept cases show that only
    // its alpha takes part.
    auto mask = MakeImage(5, 4, Depth::Int16);
    SetAll(*mask, Px(0, 0, 0, c.maskAlpha));
    image->ApplyMask(mask.get(), c.invert);
    // The trace goes after ApplyMask but before the expectations, so any failure names the mask
    // alpha and whether it was inverted.
    SCOPED_TRACE(testing::Message() << c.maskAlpha << (c.invert ? " inverted" : ""));
    if (c.kept) ExpectAllInt(*image, 65535, 30000, 1, 65535);
    else if (c.cleared) ExpectAllInt(*image, 0, 0, 0, 0);
    else if (IsFloat())
      ExpectAllFloat(*image, 32768 / 65535.0f, 30000 / 65535.0f * (32768 / 65535.0f), 1 / 65535.0f * (32768 / 65535.0f),
                     32768 / 65535.0f);
    else ExpectAllInt(*image, 32768, Div65535(30000ull * 32768), Div65535(32768), 32768);
  }
}

TEST(KImageOpsFloatTest, ApplyMaskAndSobelKeepFloatDataUnclampedAndUnquantised) {
  // Values above 1 and values finer than 1/65535 survive masking on float images.
  auto image = MakeImage(4, 3, Depth::Float32);
  // 2.0, 1e-6 and -0.5 could not be held in 16 bits; with mask alpha 0.5 they become 1.0, 0.5e-6
  // and -0.25, and alpha becomes 0.5.
  SetAll(*image, Fx(2.0f, 1e-6f, -0.5f, 1.0f));
  auto mask = MakeImage(4, 3, Depth::Float32);
  SetAll(*mask, Fx(0, 0, 0, 0.5f));
  image->ApplyMask(mask.get(), false);
  ExpectAllFloat(*image, 1.0f, 0.5e-6f, -0.25f, 0.5f, 0.0f);

  // A float mask above 1 or below 0 scales as it is.
  SetAll(*mask, Fx(0, 0, 0, 1.5f));
  // Inverted, the factor is 1 - 1.5 = -0.5: R 1.0 goes to -0.5, B -0.25 to 0.125, A 0.5 to -0.25.
  image->ApplyMask(mask.get(), true);
  ExpectAllFloat(*image, -0.5f, -0.25e-6f, 0.125f, -0.25f, 1e-12f);
}

TEST_P(KImageOpsTest, DivideUnpremultipliesInFloat) {
  auto image = Filled(Px(16384, 8192, 0, 32768));
  image->SetPixel(0, 0, Px(100, 200, 300, 0));
  // Colour is divided by alpha: 16384 / 32768 = 0.5 and 8192 / 32768 = 0.25. The 1e-4 tolerance
  // allows for integer storage of the quotient. Alpha is left as it is when the flag is false.
  image->Divide(false);
  const Dovado::FltPixel p = ReadFloat(*image, 2, 2);
  EXPECT_NEAR(p.R, 0.5f, 1e-4f);
  EXPECT_NEAR(p.G, 0.25f, 1e-4f);
  EXPECT_NEAR(p.A, 32768 / 65535.0f, 1e-6f);
  // A transparent pixel keeps its colour; with the flag its alpha becomes 1.
  EXPECT_EQ(ReadInt(*image, 0, 0).B, 300u);
  image->Divide(true);
  EXPECT_EQ(ReadInt(*image, 0, 0).B, 300u);
  EXPECT_EQ(ReadInt(*image, 0, 0).A, 65535u);
  EXPECT_FLOAT_EQ(ReadFloat(*image, 2, 2).A, 1.0f);
}

TEST_P(KImageOpsTest, FillsSetEveryPixel) {
  auto image = Filled(Px(1, 2, 3, 4));
  // Fill with a 16-bit pixel sets all four channels; the KColor fill with false changes colour
  // only, so alpha stays 400.
  image->Fill(Px(100, 200, 300, 400));
  ExpectAllInt(*image, 100, 200, 300, 400);
  image->Fill(KColor(1.0f, 0.5f, 0.0f, 0.25f), false);
  // A tolerance of 1e-5 covers rounding 0.5 into 16 bits, since one step is 1 / 65535, about
  // 1.5e-5.
  ExpectAllFloat(*image, 1.0f, 0.5f, 0.0f, 400 / 65535.0f, 1e-5f);
  image->Fill(KColor(1.0f, 0.5f, 0.0f, 0.25f), true);
  ExpectAllFloat(*image, 1.0f, 0.5f, 0.0f, 0.25f, 1e-5f);
}

TEST_P(KImageOpsTest, LevelsForwardsItsArgumentsToTheHost) {
  auto image = MakeImage(16, 8, GetParam());
  FillPattern(*image);
  // expected is taken before the change, and the host's DoLevels is then applied to it with the
  // same six arguments.
  std::unique_ptr<KImage> expected(image->CopyOf());
  image->Levels(0.3, 1.7, 1000, 60000, 1, 3);
  Dovado::DoLevels(expected->FImage(), 0.3, 1.7, 1000, 60000, 1, 3);
  EXPECT_TRUE(SamePixels(*image, *expected));
}

// ---------------------------------------------------------------- compositing

TEST_P(KImageOpsTest, MergePixelPutsTheOtherImageOver) {
  auto image = Filled(Px(65535, 0, 0, 65535));
  auto transparent = Filled(Px(0, 0, 0, 0));
  // A fully transparent image over this one changes nothing.
  image->MergePixel(transparent.get(), 1.0, 0.0);
  ExpectAllInt(*image, 65535, 0, 0, 65535);

  auto half = Filled(Px(0, 32768, 0, 32768));
  image->MergePixel(half.get(), 1.0, 0.0);
  // Half-covered green over opaque red: R keeps 65535 x (1 - 32768 / 65535) = 32767, G takes the
  // 32768 from above and alpha stays full.
  if (IsFloat()) ExpectAllFloat(*image, 1.0f - 32768 / 65535.0f, 32768 / 65535.0f, 0, 1.0f);
  else ExpectAllInt(*image, 32767, 32768, 0, 65535);

  auto opaque = Filled(Px(1, 2, 3, 65535));
  // An opaque image over this one replaces every channel.
  image->MergePixel(opaque.get(), 1.0, 0.0);
  ExpectAllInt(*image, 1, 2, 3, 65535);
}

TEST_P(KImageOpsTest, MergePixelUnderPutsTheOtherImageUnderAndClamps) {
  auto image = Filled(Px(0, 32768, 0, 32768));
  auto below = Filled(Px(65535, 0, 0, 65535));
  // The same pair as the MergePixel test with the roles swapped, so the result is again R 32767, G
  // 32768 and opaque.
  image->MergePixelUnder(below.get(), 1.0, 0.0);
  if (IsFloat()) ExpectAllFloat(*image, 1.0f - 32768 / 65535.0f, 32768 / 65535.0f, 0, 1.0f);
  else ExpectAllInt(*image, 32767, 32768, 0, 65535);

  // Colour above its alpha (not premultiplied) sums past full intensity: 65535 at most.
  auto over = Filled(Px(50000, 0, 0, 20000));
  // R sums to 50000 + 65535 x (1 - 20000 / 65535) = 95535 and clamps to 65535; alpha reaches 20000
  // + 45535 = 65535.
  over->MergePixelUnder(below.get(), 1.0, 0.0);
  if (IsFloat()) {
    const float k = 1.0f - 20000 / 65535.0f;
    ExpectAllFloat(*over, 50000 / 65535.0f + k, 0, 0, 20000 / 65535.0f + k);
  } else {
    ExpectAllInt(*over, 65535, 0, 0, 65535);
  }
}

TEST(KImageOpsTest, OperationsWithASmallerOrMissingImageTouchOnlyTheSharedPart) {
  auto image = MakeImage(6, 4, Depth::Int16);
  SetAll(*image, Px(100, 100, 100, 100));
  auto small = MakeImage(2, 3, Depth::Int16);
  SetAll(*small, Px(1, 1, 1, 1));
  // The 2 x 3 image covers only x < 2 and y < 3: (1,2) becomes 101 while (2,2) and (1,3) stay 100.
  image->Add(small.get());
  EXPECT_EQ(ReadInt(*image, 1, 2).R, 101u);
  EXPECT_EQ(ReadInt(*image, 2, 2).R, 100u);
  EXPECT_EQ(ReadInt(*image, 1, 3).R, 100u);
  // The cast picks the image overload of Add. Each null call below must leave the image untouched.
  image->Add(static_cast<KImage*>(nullptr));
  image->ApplyMask(nullptr, false);
  image->MergePixel(nullptr, 1.0, 0.0);
  EXPECT_EQ(ReadInt(*image, 5, 3).R, 100u);
}

// ---------------------------------------------------------------- host operations

TEST_P(KImageOpsTest, BlurOfHandsSizesToTheHostIn720ths) {
  auto image = MakeImage(64, 48, GetParam());
  FillPattern(*image);
  // Builds the reference blur straight from the host tag list. BLUR_Red and BLUR_Alpha vary with
  // the call, while green, blue and both extras are fixed at 1.
  auto hostBlur = [&](double x, double y, int red, int alpha) {
    using namespace Dovado;
    const TagList tags{TagItem(BLUR_Type, 4),      TagItem(BLUR_Red, red),   TagItem(BLUR_Green, 1),
                       TagItem(BLUR_Blue, 1),      TagItem(BLUR_Alpha, alpha), TagItem(BLUR_XSize, x),
                       TagItem(BLUR_YSize, y),     TagItem(BLUR_Extra1, 1.0), TagItem(BLUR_Extra2, 1.0)};
    return std::unique_ptr<KImage>(ImageFromHost(image->FImage()->BlurOfImageTagList(tags), true));
  };
  // Sizes are passed in 720ths: 7.2 becomes 0.01, and a y of -1 reuses the x size. With 15, both
  // red and alpha are 1 in the host tags.
  std::unique_ptr<KImage> both(image->BlurOf(7.2, -1, 4, 15, 1, 1));
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(SamePixels(*both, *hostBlur(0.01, 0.01, 1, 1)));
  EXPECT_FALSE(SamePixels(*both, *image));

  // 36 becomes 0.05 for y. With 6, red and alpha are 0 in the host tags.
  std::unique_ptr<KImage> apart(image->BlurOf(7.2, 36.0, 4, 6, 1, 1));
  ASSERT_NE(apart, nullptr);
  EXPECT_TRUE(SamePixels(*apart, *hostBlur(0.01, 0.05, 0, 0)));

  // A NaN size yields no image rather than a host call.
  std::unique_ptr<KImage> bad(image->BlurOf(kNaN, -1, 4, 15, 1, 1));
  EXPECT_EQ(bad, nullptr);
}

TEST_P(KImageOpsTest, ResizeOfCopiesAtTheSameSizeAndAsksTheHostOtherwise) {
  auto image = MakeImage(20, 10, GetParam());
  FillPattern(*image);
  std::unique_ptr<KImage> same(image->ResizeOf(20, 10));
  ASSERT_NE(same, nullptr);
  // Even at the same size a new host image is made, so the two FImage pointers differ while the
  // pixels match.
  EXPECT_NE(same->FImage(), image->FImage());
  EXPECT_TRUE(SamePixels(*same, *image));

  std::unique_ptr<KImage> half(image->ResizeOf(10, 5));
  ASSERT_NE(half, nullptr);
  std::unique_ptr<KImage> expected(ImageFromHost(image->FImage()->ResizeOfImage(10, 5), true));
  EXPECT_TRUE(SamePixels(*half, *expected));

  // A zero or negative size yields null.
  EXPECT_EQ(image->ResizeOf(0, 5), nullptr);
  EXPECT_EQ(image->ResizeOf(-3, -3), nullptr);
}

TEST_P(KImageOpsTest, TransformOfCopiesTheIdentityWithoutAskingTheHost) {
  auto image = MakeImage(24, 16, GetParam());
  FillPattern(*image);
  // The host refuses pivots that are not numbers, so a result here never came from it.
  std::unique_ptr<KImage> copy(image->TransformOf(0.5, 0.5, kNaN, kNaN, 1, 1, 0, Dovado::EM_Black));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(SamePixels(*copy, *image));
  // Below the float epsilon counts as the identity too.
  std::unique_ptr<KImage> nearly(image->TransformOf(0.5 + 1e-8, 0.5 - 1e-8, kNaN, kNaN, 1 - 1e-8, 1 + 1e-8, -1e-8,
                                                    Dovado::EM_Wrap));
  ASSERT_NE(nearly, nullptr);
  EXPECT_TRUE(SamePixels(*nearly, *image));

  // A rotation of 0.001 is no longer the identity, so this result must match the host's own
  // TransformOf with the same arguments.
  std::unique_ptr<KImage> turned(image->TransformOf(0.5, 0.5, 0, 0, 1, 1, 0.001, Dovado::EM_Black));
  ASSERT_NE(turned, nullptr);
  std::unique_ptr<KImage> expected(
      ImageFromHost(image->FImage()->TransformOf(0.5, 0.5, 0, 0, 1, 1, 0.001, Dovado::EM_Black), true));
  EXPECT_TRUE(SamePixels(*turned, *expected));
  EXPECT_FALSE(SamePixels(*turned, *image));

  // A NaN first argument yields null.
  EXPECT_EQ(image->TransformOf(kNaN, 0.5, 0.5, 0.5, 1, 1, 0, Dovado::EM_Black), nullptr);
}

// ---------------------------------------------------------------- the plug-in's own new images

TEST_P(KImageOpsTest, OffsetOfTheCentreReproducesEveryPixel) {
  auto image = MakeImage(13, 9, GetParam(), {Dovado::CHAN_VELX});
  FillPattern(*image);
  // The centre offset (0.5, 0.5) reproduces the image with each of the three edge modes 0, 1 and
  // 2.
  for (const int edge : {0, 1, 2}) {
    std::unique_ptr<KImage> same(image->OffsetOf(KVector2(0.5f, 0.5f), edge));
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(SamePixels(*same, *image)) << edge;
  }
}

TEST_P(KImageOpsTest, OffsetOfMovesTheContentByFractionsOfTheSize) {
  auto image = MakeImage(8, 6, GetParam());
  FillPattern(*image);
  // The offset is where the centre moves, in fractions of the size: x 1.0 on width 8 shifts right
  // by (1.0 - 0.5) x 8 = 4 pixels, and edge mode 0 leaves the uncovered columns transparent.
  std::unique_ptr<KImage> right(image->OffsetOf(KVector2(1.0f, 0.5f), 0));
  // x 0.0 shifts left by 4, and edge mode 1 wraps, so pixel x reads column (x + 4) % 8.
  std::unique_ptr<KImage> wrapped(image->OffsetOf(KVector2(0.0f, 0.5f), 1));
  // y 0.0 shifts up by 0.5 x 6 = 3 rows, and edge mode 2 repeats the last row, hence min(y + 3,
  // 5).
  std::unique_ptr<KImage> down(image->OffsetOf(KVector2(0.5f, 0.0f), 2));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const Dovado::Pixel r = ReadInt(*right, x, y);
      if (x < 4) EXPECT_EQ(r.A, 0u) << x;
      else EXPECT_EQ(r.R, ReadInt(*image, x - 4, y).R) << x;
      EXPECT_EQ(ReadInt(*wrapped, x, y).G, ReadInt(*image, (x + 4) % 8, y).G);
      EXPECT_EQ(ReadInt(*down, x, y).B, ReadInt(*image, x, std::min(y + 3, 5)).B);
    }
  // A NaN offset still returns an image, but every channel is zero.
  std::unique_ptr<KImage> nowhere(image->OffsetOf(KVector2(kNaN, kNaN), 0));
  ASSERT_NE(nowhere, nullptr);
  ExpectAllInt(*nowhere, 0, 0, 0, 0);
}

TEST_P(KImageOpsTest, SobelOfAConstantImageIsZeroAlphaIncluded) {
  // Sobel output is zero even for alpha 65535, so alpha is filtered like the colour channels.
  auto image = Filled(Px(12345, 65535, 7, 65535), 7, 5);
  std::unique_ptr<KImage> edges(image->SobelOf());
  ASSERT_NE(edges, nullptr);
  ExpectAllInt(*edges, 0, 0, 0, 0);
}

TEST_P(KImageOpsTest, SobelOfFindsStepsAcrossAndAlong) {
  // Left of column 3 zero, from column 3 on the step value in R; below row 2 zero, from row 2
  // on the step value in A.
  const uint32_t step = 1000;
  auto image = MakeImage(6, 5, GetParam());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) image->SetPixel(x, y, Px(x >= 3 ? step : 0, 0, 0, y >= 2 ? step : 0));
  std::unique_ptr<KImage> edges(image->SobelOf());
  ASSERT_NE(edges, nullptr);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const Dovado::Pixel p = ReadInt(*edges, x, y);
      // The step gives 4 x step at the two columns beside it (weights 1, 2, 1 summing to 4) and 0
      // in the outer columns. So pixels past the border are not read as zero.
      EXPECT_EQ(p.R, x == 2 || x == 3 ? 4 * step : 0u) << x << ", " << y;
      EXPECT_EQ(p.A, y == 1 || y == 2 ? 4 * step : 0u) << x << ", " << y;
      EXPECT_EQ(p.G, 0u);
    }
}

TEST(KImageOpsIntTest, SobelOfClampsIntegerMagnitudes) {
  auto image = MakeImage(4, 3, Depth::Int16);
  for (int x = 2; x < 4; ++x)
    for (int y = 0; y < 3; ++y) image->SetPixel(x, y, Px(65535, 0, 0, 0));
  std::unique_ptr<KImage> edges(image->SobelOf());
  // Column 1 would get 4 x 65535 and clamps to 65535 on an integer image.
  EXPECT_EQ(ReadInt(*edges, 1, 1).R, 65535u);
}

TEST(KImageOpsFloatTest, SobelOfFloatImagesIsNeitherClampedNorQuantised) {
  auto image = MakeImage(4, 3, Depth::Float32);
  for (int y = 0; y < 3; ++y) {
    image->SetPixel(2, y, Fx(1.0f, 1e-6f, 0, 0));
    image->SetPixel(3, y, Fx(1.0f, 1e-6f, 0, 0));
  }
  std::unique_ptr<KImage> edges(image->SobelOf());
  const Dovado::FltPixel p = ReadFloat(*edges, 1, 1);
  // The same step on a float image gives exactly 4.0, and G, whose step is 1e-6, gives 4e-6
  // without rounding to 1/65535 steps.
  EXPECT_FLOAT_EQ(p.R, 4.0f);
  EXPECT_NEAR(p.G, 4e-6f, 1e-12f);
}

// ---------------------------------------------------------------- queries

TEST_P(KImageOpsTest, GetSamplesGivesMeanMinimumMaximumAndSum) {
  auto red = Filled(Px(65535, 0, 0, 65535), 8, 4);
  // Mode 0 with area 0 averages the whole image; the centre and size are ignored there.
  const KColor mean = red->GetSamples(0, 0, KVector2(), 0, 0, nullptr);
  EXPECT_FLOAT_EQ(mean.r, 1.0f);
  EXPECT_FLOAT_EQ(mean.g, 0.0f);
  EXPECT_FLOAT_EQ(mean.a, 1.0f);
  // Area 2 gives a zero colour, alpha included.
  const KColor none = red->GetSamples(0, 2, KVector2(0.5f, 0.5f), 1, 1, nullptr);
  EXPECT_EQ(none.r, 0.0f);
  EXPECT_EQ(none.a, 0.0f);

  // Left half 40000, right half 50000 in R; the window of area 1 covers columns 0 to 3.
  auto image = Filled(Px(40000, 20000, 0, 65535), 8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) image->SetPixel(x, y, Px(50000, 20000, 0, 65535));
  // mode 0 mean, 1 minimum, 2 maximum, 3 sum; area 0 whole image, 1 a window of w x h fractions
  // around centre.
  struct Case {
    int mode, area;
    KVector2 centre;
    float w, h;
    float r;
  };
  const Case cases[] = {
      {1, 0, KVector2(), 0, 0, 40000 / 65535.0f},  // the minimum starts from the first sample
      {2, 0, KVector2(), 0, 0, 50000 / 65535.0f},
      {0, 0, KVector2(), 0, 0, 45000 / 65535.0f},
      {3, 0, KVector2(), 0, 0, 32 * 45000 / 65535.0f},
      {0, 1, KVector2(0.25f, 0.5f), 0.5f, 1.0f, 40000 / 65535.0f},
      {2, 1, KVector2(0.75f, 0.5f), 0.5f, 1.0f, 50000 / 65535.0f},
      {0, 1, KVector2(0.75f, 0.5f), 2.0f, 8.0f, 45000 / 65535.0f},  // clipped to the image
      {0, 1, KVector2(3.0f, 0.5f), 0.5f, 1.0f, 0.0f},               // entirely outside
      {0, 1, KVector2(kNaN, 0.5f), 0.5f, 1.0f, 0.0f},
      {0, 1, KVector2(0.5f, 0.5f), 1e30f, 1e30f, 45000 / 65535.0f},
  };
  for (const Case& c : cases) {
    const KColor got = image->GetSamples(c.mode, c.area, c.centre, c.w, c.h, nullptr);
    // The tolerance is relative for large values, since the sum case is 32 x 45000 / 65535, about
    // 22.
    EXPECT_NEAR(got.r, c.r, 1e-5f * std::max(1.0f, c.r)) << "mode " << c.mode << " area " << c.area << " centre "
                                                            << c.centre.x;
  }
}

TEST(KImageOpsFloatTest, GetSamplesKeepsFloatValuesBeyondTheNormalRange) {
  auto image = MakeImage(4, 2, Depth::Float32);
  SetAll(*image, Fx(2000.0f, -3000.0f, 0.5f, 1.0f));
  image->SetPixel(1, 1, Fx(4000.0f, -5000.0f, 0.5f, 1.0f));
  // Minimum and maximum are taken per channel: min.r comes from the other pixels, but min.g comes
  // from pixel (1,1).
  const KColor min = image->GetSamples(1, 0, KVector2(), 0, 0, nullptr);
  const KColor max = image->GetSamples(2, 0, KVector2(), 0, 0, nullptr);
  EXPECT_EQ(min.r, 2000.0f);
  EXPECT_EQ(min.g, -5000.0f);
  EXPECT_EQ(max.r, 4000.0f);
  EXPECT_EQ(max.g, -3000.0f);
}

namespace {

// The normal of a slope rising by `rise` per column in R, at a pixel whose left and right
// neighbours both exist (left/right) or only the right one exists (corner).
KVector3 SlopeNormal(float rise, float z, bool corner) {
  // Inside, both the left and the right neighbours differ from the pixel, giving twice the corner
  // terms. At the corner only the right side rises, because the outside neighbours read the pixel
  // itself.
  const float straight = 65535.0f, diagonal = 92000.0f;
  float x;
  if (corner) x = -2.0f * rise / diagonal - rise / straight;
  else x = -4.0f * rise / diagonal - 2.0f * rise / straight;
  return KVector3(x, 0.0f, 8.0f * z).Normalize();
}

}  // namespace

TEST_P(KImageOpsTest, GetNormalOfFlatAndSlopedHeightFields) {
  auto flat = Filled(Px(30000, 20000, 10000, 65535), 10, 6);
  for (int channel = 0; channel <= 4; ++channel)
    for (const float scale : {0.0f, 1.0f, 7.0f}) {
      // A flat field gives (0, 0, 1) for every channel from 0 to 4 and every scale, 0 included.
      const KVector3 n = flat->GetNormal(3, 2, channel, scale, nullptr);
      EXPECT_EQ(n.x, 0.0f) << channel << " " << scale;
      EXPECT_EQ(n.y, 0.0f) << channel << " " << scale;
      EXPECT_NEAR(n.z, 1.0f, 1e-6f) << channel << " " << scale;
    }

  auto slope = MakeImage(10, 6, GetParam());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) slope->SetPixel(x, y, Px(1000 * x, 500, 500, 65535));
  // Expected z at scale 1.0 for this 10-wide image, shared by the inside and corner expectations.
  const float z = float(7.2 / 10 / 1.0);
  const KVector3 inside = slope->GetNormal(5, 3, 0, 1.0f, nullptr);
  const KVector3 expected = SlopeNormal(1000, z, false);
  EXPECT_NEAR(inside.x, expected.x, 1e-6f);
  EXPECT_NEAR(inside.y, 0.0f, 1e-6f);
  EXPECT_NEAR(inside.z, expected.z, 1e-6f);
  // At the corner the neighbours outside read the corner pixel itself.
  const KVector3 corner = slope->GetNormal(0, 0, 0, 1.0f, nullptr);
  const KVector3 expectedCorner = SlopeNormal(1000, z, true);
  EXPECT_NEAR(corner.x, expectedCorner.x, 1e-6f);
  EXPECT_NEAR(corner.z, expectedCorner.z, 1e-6f);
  // Channel 4 is (min + max) / 2 of the colour channels: (500 + 1000 x) / 2 rises by 500 here.
  const KVector3 mid = slope->GetNormal(5, 3, 4, 1.0f, nullptr);
  EXPECT_NEAR(mid.x, SlopeNormal(500, z, false).x, 1e-6f);
  // A larger scale makes the surface steeper.
  EXPECT_LT(slope->GetNormal(5, 3, 0, 4.0f, nullptr).x, inside.x);
}

TEST_P(KImageOpsTest, GetNormalMapsHeightsThroughAFullCurveOnly) {
  auto slope = MakeImage(10, 6, GetParam());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) slope->SetPixel(x, y, Px(1000 * x, 0, 0, 65535));
  const KVector3 plain = slope->GetNormal(5, 3, 0, 1.0f, nullptr);

  KLookUpTable flat(nullptr);
  flat.SetCount(65536);
  // A full 65536-entry table mapping every height to 777 makes the field flat, so the normal is
  // (0, 0, 1).
  std::fill(flat.table, flat.table + 65536, 777);
  const KVector3 mapped = slope->GetNormal(5, 3, 0, 1.0f, &flat);
  EXPECT_EQ(mapped.x, 0.0f);
  EXPECT_NEAR(mapped.z, 1.0f, 1e-6f);

  KLookUpTable shorter(nullptr);
  shorter.SetCount(256);
  std::fill(shorter.table, shorter.table + 256, 0);
  // A 256-entry table or an empty one is ignored, giving the same normal as no table.
  EXPECT_EQ(slope->GetNormal(5, 3, 0, 1.0f, &shorter), plain);
  KLookUpTable empty(nullptr);
  EXPECT_EQ(slope->GetNormal(5, 3, 0, 1.0f, &empty), plain);
}

INSTANTIATE_TEST_SUITE_P(Depths, KImageOpsTest, ::testing::Values(Depth::Int16, Depth::Float32), NameOf);
