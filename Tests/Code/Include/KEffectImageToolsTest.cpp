// The small rules inside the image tools: the Beams fade index, the Plastic highlight strength,
// the Sort order with keys that are not numbers, the Deflicker reference reduction, the Smear
// weights and the height field's normals and lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "KEffectBeams.h"
#include "KEffectDeflicker.h"
#include "KEffectExtrude.h"
#include "KEffectPlastic.h"
#include "KEffectSmear.h"
#include "KEffectSort.h"
#include "KImageTestSupport.h"
#include "KLookUpTable.h"
#include "VX_HeightField.h"

using namespace KImageTests;

TEST(KEffectBeamsTest, FadeIndexStaysInsideTheTable) {
  struct Case {
    unsigned ramp;
    float f;
    int index;
  };
  const Case cases[] = {
      {0, 1.0f, 65534},       // the origin of a full streak: one past the end before the clamp
      {100, 0.5f, 65335},     // 65535 - 200
      {10, 20.0f, 65534},     // a ramp below the step
      {65535, 1.0f, 0},       // the far end
      {65535, 0.25f, 0},      // beyond the far end
      {300, std::numeric_limits<float>::infinity(), 65534},
  };
  for (const Case& c : cases) EXPECT_EQ(KEffectBeams::FadeIndex(c.ramp, c.f), c.index) << c.ramp << " " << c.f;
}

// A reference frame of another size than the current frame is resampled to its size: a uniform
// reference of 40000 pulls a uniform frame of 20000 to 40000 ("Multiply" by the means' ratio, 2),
// where the input used to pass through unchanged.
TEST(KEffectDeflickerTest, AReferenceOfAnotherSizeIsResampledNotIgnored) {
  struct Case {
    const char* what;
    int reference;
    int width, height;  // of the reference
  };
  const Case cases[] = {{"fixed time, half size", KEffectDeflicker::kFixedTime, 8, 4},
                        {"fixed time, larger", KEffectDeflicker::kFixedTime, 24, 13},
                        {"time steps, half size", KEffectDeflicker::kTimeSteps, 8, 4},
                        {"average, larger", KEffectDeflicker::kAverage, 21, 11},
                        {"reference image, half size", KEffectDeflicker::kExternal, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto current = MakeImage(16, 8, Depth::Int16);
    auto other = MakeImage(c.width, c.height, Depth::Int16);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) current->SetPixel(x, y, Px(20000, 20000, 20000, 65535));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) other->SetPixel(x, y, Px(40000, 40000, 40000, 65535));
    KEffectDeflicker d;
    d.reference = c.reference;
    d.operation = KEffectDeflicker::kMultiply;
    KImage* frame = current.get();
    // The frames arrive in the effect's slots, which own them.
    d.images[0] = current.release();
    if (c.reference == KEffectDeflicker::kExternal)
      d.referenceImage = other.get();
    else
      d.images[1] = other.release();
    ASSERT_TRUE(d.Init(frame));
    KImage* out = frame->LikeOf(-1, -1, -1.0f, -1.0f);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) out->SetPixel(x, y, d.F(x, y, frame));
    d.Done(&out);
    std::unique_ptr<KImage> result(out);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const Dovado::Pixel p = ReadInt(*result, x, y);
        ASSERT_NEAR(double(p.R), 40000.0, 2.0) << x << ", " << y;
        ASSERT_NEAR(double(p.B), 40000.0, 2.0) << x << ", " << y;
      }
  }
}

// An edge mask of another size than the image gives its flags where it overlaps the image. Rows
// sorted by line: in row 0 the mask marks x = 1 and x = 3, so only pixels 1 to 3 are sorted
// (ascending grey); row 1 lies beyond the mask, has no flag and stays as it was.
TEST(KEffectSortTest, AnEdgeMaskOfAnotherSizeLimitsTheSortWhereItOverlaps) {
  struct Case {
    const char* what;
    int width, height;  // of the mask
  };
  const Case cases[] = {{"narrower and lower", 4, 1}, {"wider and lower", 9, 1}};
  const uint32_t grey[6] = {60000, 50000, 40000, 30000, 20000, 10000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = MakeImage(6, 2, Depth::Int16);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x) image->SetPixel(x, y, Px(grey[x], grey[x], grey[x], 65535));
    auto mask = MakeImage(c.width, c.height, Depth::Int16);
    for (int x = 0; x < c.width; ++x) mask->SetPixel(x, 0, Px(0, 0, 0, x == 1 || x == 3 ? 65535u : 0u));
    KEffectSort sort;
    sort.sortLength = 1;  // by line
    sort.lineLength = 1.0f;
    sort.edgeMask = mask.get();
    ASSERT_TRUE(sort.Init(image.get()));
    const uint32_t expected[2][6] = {{60000, 30000, 40000, 50000, 20000, 10000},
                                     {60000, 50000, 40000, 30000, 20000, 10000}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(sort.F(x, y, image.get()).R, expected[y][x]) << x << ", " << y;
    sort.Done(nullptr);
  }
}

namespace {

// A curve whose entry i is i: the fade grows linearly from the end of a streak to its origin.
std::unique_ptr<KLookUpTable> LinearCurve() {
  auto curve = std::make_unique<KLookUpTable>(nullptr);
  curve->SetCount(65536);
  for (int i = 0; i < 65536; ++i) curve->table[i] = static_cast<unsigned short>(i);
  return curve;
}

struct PixelCase {
  int x, y;
  Dovado::Pixel expected;
};

// Runs the effect's Init over image, then F at each case's pixel; codes may differ by tolerance.
template <class Effect>
void ExpectPixels(Effect& effect, KImage& image, const std::vector<PixelCase>& cases, int tolerance = 0) {
  ASSERT_TRUE(effect.Init(&image));
  for (const PixelCase& c : cases) {
    const Dovado::Pixel p = effect.F(c.x, c.y, &image);
    EXPECT_NEAR(int(p.R), int(c.expected.R), tolerance) << "at " << c.x << ", " << c.y;
    EXPECT_NEAR(int(p.G), int(c.expected.G), tolerance) << "at " << c.x << ", " << c.y;
    EXPECT_NEAR(int(p.B), int(c.expected.B), tolerance) << "at " << c.x << ", " << c.y;
    EXPECT_NEAR(int(p.A), int(c.expected.A), tolerance) << "at " << c.x << ", " << c.y;
  }
  effect.Done(nullptr);
}

}  // namespace

// "Parallel" at angle 0 over a 20-pixel-wide frame, "Length" 0.2: the exact line holds the pixels
// 1 to 4 to the left with ramps 16384, 32768, 49151 and 65535; the walk stops before the last.
// With the linear curve and "Brightness" 0.1 a sample of ramp q weighs
// trunc(65535 * (65535 - q) / 65536 * 0.1); the channel sums are shifted down by 16 bits and half
// of the input shows under what the streak leaves uncovered ("Blend Original" 0.5).
TEST(KEffectBeamsTest, ParallelStreakGathersTheWeightedLightToItsLeft) {
  const Dovado::Pixel p8 = Px(40000, 20000, 0, 65535), p9 = Px(0, 10000, 30000, 32768),
                      p11 = Px(6000, 0, 12000, 20000);
  const auto image = MakeImage(20, 3, Depth::Int16);
  for (int y = 0; y < 3; ++y) {
    image->SetPixel(8, y, p8);
    image->SetPixel(9, y, p9);
    image->SetPixel(11, y, p11);
  }
  const auto curve = LinearCurve();
  KEffectBeams beams;
  beams.perspective = KEffectBeams::kParallel;
  beams.angle = 0.0f;
  beams.length = 0.2f;
  beams.brightness = 0.1f;
  beams.edges = 0.0f;
  beams.colorType = KEffectBeams::kOriginal;
  beams.blendOriginal = 0.5f;
  beams.shape = curve.get();
  ExpectPixels(beams, *image,
                {
                    // 9 at ramp 16384 and 8 at 32768.
                    {10, 1, Px(1999, 1749, 2249, 5733)},
                    // 9 at 32768 and 8 at 49151, over half of the pixel itself.
                    {11, 1, Px(3849, 999, 7199, 12775)},
                    // 11 at 16384 and 9 at 49151.
                    {12, 1, Px(449, 249, 1649, 2318)},
                    // A streak that cannot reach the light keeps the input, without the blend.
                    {5, 1, Px(0, 0, 0, 0)},
                });
  beams.shape = nullptr;
}

// "Radial" with "Adapt Length To Perspective" 1: a pixel on the centre's row streaks towards the
// centre over its own distance r; the lines are those of the longest streak (20 * D pixels, D the
// distance from the centre (0.5, 0.1) to the far corner (0, 0.25), 0.5220153), ramps
// trunc(65535 / 11 * k + 0.5), and a ramp q reads the fade at 65535 - trunc(q / f) with
// f = r / D. The walk stops where the ramp reaches f * 65535. "Solid" colour (1, 0, 1, 1) takes
// the gathered alpha a as (65535 * a) >> 16.
TEST(KEffectBeamsTest, RadialStreaksLengthenWithTheDistanceFromTheCentre) {
  const auto image = MakeImage(20, 5, Depth::Int16);
  image->SetPixel(11, 2, Px(40000, 20000, 0, 65535));
  image->SetPixel(13, 2, Px(0, 10000, 30000, 32768));
  const auto curve = LinearCurve();
  KEffectBeams beams;
  beams.centre = KVector2(0.5f, 0.1f);
  beams.length = 1.0f;
  beams.brightness = 0.1f;
  beams.edges = 0.0f;
  beams.blendOriginal = 0.0f;
  beams.shape = curve.get();
  beams.colorType = KEffectBeams::kOriginal;
  ExpectPixels(beams, *image,
                {
                    // r = 0.25: pixels 14 to 10; 13 at fade index 40656, 11 at 15775.
                    {15, 2, Px(962, 1101, 1860, 3609)},
                    // r = 0.35: pixels 16 to 10; 13 at 29992, 11 at 12221.
                    {17, 2, Px(745, 830, 1372, 2721)},
                    // r = 0.45: pixels 18 to 10; 13 at 24069, 11 at 10246.
                    {19, 2, Px(625, 679, 1101, 2226)},
                });
  beams.colorType = KEffectBeams::kSolid;
  beams.colour = KColor(1.0f, 0.0f, 1.0f, 1.0f);
  ExpectPixels(beams, *image,
                {
                    {15, 2, Px(3608, 0, 3608, 3608)},
                    {17, 2, Px(2720, 0, 2720, 2720)},
                    {19, 2, Px(2225, 0, 2225, 2225)},
                });
  // "Adapt Length To Perspective" 0.5: L = 0.5 + r / 2 and the longest streak
  // 0.5 + D / 2 = 0.7610077 (ramps 4096 k); a streak reaches past the centre but ends with the
  // first sample beyond it (pixel 9), so the light at 8 never counts.
  const auto past = MakeImage(20, 5, Depth::Int16);
  past->SetPixel(8, 2, Px(40000, 20000, 0, 65535));
  past->SetPixel(9, 2, Px(0, 10000, 30000, 32768));
  past->SetPixel(13, 2, Px(6000, 0, 12000, 20000));
  beams.adapt = 0.5f;
  beams.colorType = KEffectBeams::kOriginal;
  ExpectPixels(beams, *past,
               {
                   // f = 0.8212795: 13 at fade index 65535 - trunc(8192 / f), 9 at 24576 / f.
                   {15, 2, Px(508, 543, 2647, 3476)},
                   // f = 0.7227260: 9 alone, at 12288 / f.
                   {12, 2, Px(0, 740, 2221, 2426)},
               });
  beams.shape = nullptr;
}

// Extrude with its light on, "Parallel" at angle 0 and 6 pixels long over a 12 x 5 frame whose
// row 2 holds three pixels: 3 (opaque), 4 (alpha 32768) and 5 (alpha 16384). The alpha's
// downhill slope points right at 4 and 5 and left at 3, so a light from 45 degrees gives them
// 0.75, 0.75 and 0.25. Walking left from pixel 7: 5 takes 16384 at lighting weight 1, 4 takes
// 32768 at 0.5 ("Importance"), 3 the last 16383 at 0.25; the factor is
// (0.75 * 16384 + 0.75 * 16384 + 0.25 * 4095.75) / 36863.75. The colour sums (whole samples)
// are rescaled to the accumulated alpha 114687. From pixel 10 only 5 and 4 are reached.
TEST(KEffectExtrudeTest, LightShadesTheSideByTheSlopeOfTheSamplesItGathers) {
  const auto image = MakeImage(12, 5, Depth::Int16);
  image->SetPixel(3, 2, Px(65535, 0, 30000, 65535));
  image->SetPixel(4, 2, Px(30000, 10000, 20000, 32768));
  image->SetPixel(5, 2, Px(8000, 4000, 2000, 16384));
  KEffectExtrude extrude;
  extrude.angle = 0.0f;
  extrude.length = 0.5f;
  extrude.colorType = 1;
  extrude.importance = 0.5f;
  // The control's 45 degrees, negated as the effect receives it.
  extrude.lightAngle = -0.78539816f;
  ExpectPixels(extrude, *image,
               {
                   {7, 2, Px(41084, 5554, 20634, 65535)},
                   {10, 2, Px(28500, 10500, 16500, 49152)},
                   // Opaque pixels and lines that miss the visible box keep the input.
                   {3, 2, Px(65535, 0, 30000, 65535)},
                   {1, 2, Px(0, 0, 0, 0)},
               },
               1);
}

TEST(KEffectPlasticTest, StrengthRampsOverTheRangeAndStepsWhereItsEndsMeet) {
  const KRange ramp(0.9f, 1.0f), step(0.5f, 0.5f), falling(1.0f, 0.0f);
  EXPECT_EQ(KEffectPlastic::Strength(0.8f, ramp), 0.0f);
  EXPECT_NEAR(KEffectPlastic::Strength(0.95f, ramp), 0.5f, 1e-5f);
  EXPECT_EQ(KEffectPlastic::Strength(1.2f, ramp), 1.0f);
  EXPECT_EQ(KEffectPlastic::Strength(0.4999f, step), 0.0f);
  EXPECT_EQ(KEffectPlastic::Strength(0.5f, step), 1.0f);
  EXPECT_NEAR(KEffectPlastic::Strength(0.25f, falling), 0.75f, 1e-6f);
  EXPECT_EQ(KEffectPlastic::Strength(std::numeric_limits<float>::quiet_NaN(), ramp), 0.0f);
}

// The order is a strict weak ordering even with keys that are not numbers: they come last, equal
// to each other, and ties fall to the source.
TEST(KEffectSortTest, KeysThatAreNotNumbersSortLastAndDeterministically) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<KEffectSort::Record> records;
  for (int i = 0; i < 200; ++i) {
    KEffectSort::Record r{};
    r.source = (i * 37) % 200;
    r.keys[0] = i % 7 == 0 ? nan : float((i * 13) % 11);
    r.keys[1] = i % 5 == 0 ? nan : float(i % 3);
    records.push_back(r);
  }
  std::vector<KEffectSort::Record> a = records, b = records;
  std::reverse(b.begin(), b.end());
  std::sort(a.begin(), a.end(), KEffectSort::Before);
  std::sort(b.begin(), b.end(), KEffectSort::Before);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].source, b[i].source) << i;
  for (size_t i = 1; i < a.size(); ++i) {
    EXPECT_FALSE(KEffectSort::Before(a[i], a[i - 1])) << i;
    if (std::isnan(a[i - 1].keys[0])) {
      EXPECT_TRUE(std::isnan(a[i].keys[0])) << i;
    }
  }
  // Irreflexive, and NaN equals NaN.
  KEffectSort::Record n{};
  n.keys[0] = nan;
  EXPECT_FALSE(KEffectSort::Before(n, n));
}

TEST(KEffectDeflickerTest, ReferenceTimeIsReducedByWholeSteps) {
  struct Case {
    double r, s, reduced, step;
  };
  const Case cases[] = {
      {3, 25, -22, 25}, {50, 25, 0, 25}, {-7, 25, -7, 25}, {0, 25, 0, 25},
      {10, 0, 0, 1},    // a step that is not positive counts as one frame
      {5, -3, 0, 1},
  };
  for (const Case& c : cases) {
    double s = c.s;
    EXPECT_DOUBLE_EQ(KEffectDeflicker::ReducedReference(c.r, s), c.reduced) << c.r << " " << c.s;
    EXPECT_EQ(s, c.step);
  }
  double s = 25;
  EXPECT_EQ(KEffectDeflicker::ReducedReference(std::numeric_limits<double>::infinity(), s), 0.0);
  EXPECT_LE(KEffectDeflicker::ReducedReference(1e30, s), 0.0);
}

TEST(KEffectSmearTest, WeightsFallAlongTheSmearAndSumToNormalize) {
  auto image = MakeImage(20, 4, Depth::Int16);
  KEffectSmear smear;
  smear.length = 0.1f;  // 2 pixels: span 3, three weights 3, 2, 1
  smear.normalize = 1.5f;
  ASSERT_TRUE(smear.Init(image.get()));
  const std::vector<float>& w = smear.Weights();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_FLOAT_EQ(w[0], 1.5f * 3 / 6);
  EXPECT_FLOAT_EQ(w[2], 1.5f * 1 / 6);
  smear.Done(nullptr);
  smear.length = 0.0f;
  EXPECT_FALSE(smear.Init(image.get()));
}

TEST(VXHeightFieldTest, NormalsPointDownhillAndLightFollowsTheirAngle) {
  // Alpha rises to the right: the downhill direction is -x.
  auto image = MakeImage(5, 4, Depth::Int16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) image->SetPixel(x, y, Px(0, 0, 0, uint32_t(x * 10000 + 1000)));
  const VX_HeightField field(image.get(), 0.0f, true);
  const KVector3& n = field.GetNormal(2, 1);
  EXPECT_NEAR(n.x, -1.0f, 1e-5f);
  EXPECT_NEAR(n.y, 0.0f, 1e-5f);
  EXPECT_EQ(field.GetNormal(0, 0).z, 1.0f);
  bool valid = false;
  EXPECT_NEAR(field.GetLighting(2, 1, 3.14159265f, valid), 1.0f, 1e-5f);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(field.GetLighting(2, 1, 0.0f, valid), 0.0f, 1e-5f);
  EXPECT_NEAR(field.GetLighting(2, 1, 3.14159265f / 2, valid), 0.5f, 1e-5f);
  // The border faces the viewer: no lighting there.
  EXPECT_EQ(field.GetLighting(0, 0, 1.0f, valid), 0.0f);
  EXPECT_FALSE(valid);
  // Too small for inner pixels.
  auto tiny = MakeImage(2, 2, Depth::Int16);
  const VX_HeightField small(tiny.get(), 0.0f, true);
  EXPECT_EQ(small.GetNormal(1, 1).z, 1.0f);
}
