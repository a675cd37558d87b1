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
#include "KEffectPlastic.h"
#include "KEffectSmear.h"
#include "KEffectSort.h"
#include "KImageTestSupport.h"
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
