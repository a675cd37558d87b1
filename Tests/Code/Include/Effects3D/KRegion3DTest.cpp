/*
 * Checks IsIn, which gives each 3D region's membership of a point as a value from 0 to 1. Small
 * helpers build primitive, merge, transform, modify, noise, image and shape regions, and each test
 * compares IsIn with values worked out by hand. Regions that take inputs get them through
 * SetInputs. Several tests destroy a source after handing it over, which shows that inputs,
 * curves, images and shapes are owned copies. Numbered images store each pixel's position in red,
 * so Red can name the expected sample. NaN and infinite coordinates are probed for primitives,
 * images and shapes, and they read as outside.
 */
#include "Effects3D/KRegion3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "KImage.h"
#include "KLookUpTable.h"
#include "KShape.h"
#include "KShapeGroup.h"

namespace {

// These feed coordinates that must not become an inside answer or an image index.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Region = std::unique_ptr<KRegion3D>;

// The placement is only a move and is never inverted. Softness sets how wide the ramp across the
// surface is on each axis: 0.2 on z turns the plane's step at z = 0 into a ramp from z = -0.1 to
// 0.1.
Region Primitive(KRegion3DType type, const KVector3& softness, const KVector3& move = KVector3()) {
  Region r(new KRegion3D(type));
  KMatrix4 m;
  m.Move(move);
  r->Set(m, false, softness);
  return r;
}

// A plane with softness 1 answers z + 0.5 between z = -0.5 and 0.5.
Region Ramp(float shift = 0.0f) { return Primitive(KRT_Plane, KVector3(0, 0, 1), KVector3(0, 0, shift)); }

// Either input may be null; MergeModes shows that a null input reads as 0.
Region Merge(const KRegion3D* a, const KRegion3D* b, KRegion3DMergeType mode) {
  Region r(new KRegion3D(KRT_Merge));
  r->SetInputs(a, b, mode);
  return r;
}

// Red of pixel (x, y) is (10 y + x + 1) / 100, green the tenth of it.
std::unique_ptr<KImage> Numbered(int width, int height) {
  std::unique_ptr<KImage> image(new KImage(width, height, 1.0f, false));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Dovado::FltPixel p;
      p.R = float(10 * y + x + 1) / 100.0f;
      p.G = p.R / 10.0f;
      // Blue is fixed at 0.5 so the luminance channel has a known third term, and green at a tenth
      // of red keeps channel 1 apart from channel 0.
      p.B = 0.5f;
      p.A = 1.0f;
      image->SetPixel(x, y, p);
    }
  return image;
}

// This repeats the formula in Numbered, so Red(2, 1) = (10 + 2 + 1) / 100 = 0.13 names the pixel
// at the far corner of a 3 x 2 image.
float Red(int x, int y) { return float(10 * y + x + 1) / 100.0f; }

// In the tests, outside 0 reads 0 outside the image, 1 repeats the edge pixel and 2 wraps. width
// and height are the sample grid's columns and rows. With sampled 0 the whole image is read
// directly.
Region ImageRegion(KImage* image, int outside, int sampled, int width, int height, int channel = 0) {
  Region r(new KRegion3D(KRT_Image));
  r->SetImage(image, channel, outside, KRMAP_Planar, sampled, width, height, false);
  return r;
}

}  // namespace

// With softness 0, ClipValue is a step: 1 below the centre and 0 at or above it. With softness s
// it is a linear ramp from 1 at centre - s/2 to 0 at centre + s/2, so (1.2 - 0.9) / 0.4 = 0.75.
// NaN gives 0 either way.
TEST(KRegion3DTest, SmallFunctions) {
  const struct {
    float value, centre, softness, expected;
  } clips[] = {{0.5f, 1, 0, 1}, {1, 1, 0, 0}, {1, 1, 0.4f, 0.5f}, {0.8f, 1, 0.4f, 1},
               {1.2f, 1, 0.4f, 0}, {0.9f, 1, 0.4f, 0.75f}, {kNaN, 1, 0, 0}, {kNaN, 1, 0.4f, 0}};
  for (const auto& c : clips)
    EXPECT_NEAR(ClipValue(c.value, c.centre, c.softness), c.expected, 1e-6f) << c.value << " " << c.softness;
  // For a negative x, KMod adds the divisor to fmod, so an exact negative multiple gives 1 rather
  // than 0.
  EXPECT_EQ(KMod(-1.0f, 1.0f), 1.0f);
  EXPECT_EQ(KMod(2.5f, 1.0f), 0.5f);
  EXPECT_EQ(KMod(-0.25f, 1.0f), 0.75f);
  // fmod(-0.5, 0.3) = -0.2, and adding 0.3 gives 0.1; FLOAT_EQ absorbs the rounding of 0.3.
  EXPECT_FLOAT_EQ(KMod(-0.5f, 0.3f), 0.1f);
  // Exactly the fmod rule, whatever shortcut a divisor of 1 takes.
  for (const float x : {0.0f, -0.0f, 1e-30f, -1e-30f, 0.9999999f, -3.0f, 7.25f, -7.25f, 8388607.5f, -8388609.0f, 3e20f})
    EXPECT_EQ(KMod(x, 1.0f), x >= 0.0f ? std::fmod(x, 1.0f) : 1.0f + std::fmod(x, 1.0f)) << x;
}

// Types without a shape, including an enum value out of range, answer 1 at every point, NaN
// included. Inverting through Set turns this into 0.
TEST(KRegion3DTest, EmptyTypesContainEveryPoint) {
  const KRegion3D none(KRT_None), reserved(KRT_Reserved), unknown(KRegion3DType(42));
  for (const KVector3& p : {KVector3(), KVector3(1e6f, -3, 2), KVector3(kNaN, 0, 0)}) {
    EXPECT_EQ(none.IsIn(p), 1.0f);
    EXPECT_EQ(reserved.IsIn(p), 1.0f);
    EXPECT_EQ(unknown.IsIn(p), 1.0f);
  }
  KRegion3D inverted(KRT_None);
  inverted.Set(KMatrix4(), true, KVector3());
  EXPECT_EQ(inverted.IsIn(KVector3(5, 5, 5)), 0.0f);
  EXPECT_EQ(none.GetType(), KRT_None);
}

// Hard boundaries: the plane holds z >= 0, so z = 0 reads 1. The cube spans -1 to 1 but x = 1
// reads 0. The sphere has radius 1. Softness centres the ramp on the surface, so a point on it
// reads 0.5. The soft cube multiplies its per-axis values, giving 0.5^3 = 0.125 at a corner. The
// sphere uses its x softness of 0.4: 0.8 reads 1, 1 reads 0.5 and 1.2 reads 0.
TEST(KRegion3DTest, Primitives) {
  const Region softPlane = Primitive(KRT_Plane, KVector3(0, 0, 0.2f));
  const Region hardPlane = Primitive(KRT_Plane, KVector3());
  const Region hardCube = Primitive(KRT_Cube, KVector3());
  const Region softCube = Primitive(KRT_Cube, KVector3(0.4f, 0.4f, 0.4f));
  const Region sphere = Primitive(KRT_Sphere, KVector3(0.4f, 0, 0));
  const struct {
    const KRegion3D* region;
    KVector3 point;
    float expected;
  } cases[] = {
      {softPlane.get(), KVector3(0, 0, -0.1f), 0.0f},   {softPlane.get(), KVector3(0, 0, 0), 0.5f},
      {softPlane.get(), KVector3(7, 7, 0.1f), 1.0f},    {hardPlane.get(), KVector3(0, 0, -1e-6f), 0.0f},
      {hardPlane.get(), KVector3(0, 0, 0), 1.0f},       {hardCube.get(), KVector3(0.99f, -0.99f, 0.5f), 1.0f},
      {hardCube.get(), KVector3(1, 0, 0), 0.0f},        {softCube.get(), KVector3(1, 0, 0), 0.5f},
      {softCube.get(), KVector3(1, 1, -1), 0.125f},     {softCube.get(), KVector3(0, 0, 0), 1.0f},
      {sphere.get(), KVector3(0.8f, 0, 0), 1.0f},       {sphere.get(), KVector3(0, 1, 0), 0.5f},
      {sphere.get(), KVector3(0, 0, -1.2f), 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.region->IsIn(c.point), c.expected, 1e-6f)
        << "type " << c.region->GetType() << " at " << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

// The list includes image regions in all three outside modes and a whole-image region, so NaN must
// be turned away before any wrap, clamp or pixel index.
TEST(KRegion3DTest, PointsThatAreNotNumbersLieOutsideEveryPrimitive) {
  Region noise = Primitive(KRT_Noise, KVector3());
  std::unique_ptr<KImage> image = Numbered(3, 2);
  Region regions[] = {Primitive(KRT_Plane, KVector3(0, 0, 0.2f)), Primitive(KRT_Plane, KVector3()),
                      Primitive(KRT_Cube, KVector3()),         Primitive(KRT_Cube, KVector3(1, 1, 1)),
                      Primitive(KRT_Sphere, KVector3()),       Primitive(KRT_Sphere, KVector3(1, 0, 0)),
                      std::move(noise),                        ImageRegion(image.get(), 1, 1, 3, 2),
                      ImageRegion(image.get(), 2, 1, 3, 2),    ImageRegion(image.get(), 0, 1, 3, 2),
                      ImageRegion(image.get(), 1, 0, 0, 0)};
  for (const Region& r : regions)
    for (const KVector3& p : {KVector3(kNaN, 0, 0), KVector3(0, kNaN, 0), KVector3(0, 0, kNaN)})
      EXPECT_EQ(r->IsIn(p), 0.0f) << "type " << r->GetType();
}

// At z = 0.2, a reads 0.7 and b reads 0.6. Union is a + b - ab = 0.88, intersect is ab = 0.42, add
// clamps 1.3 to 1, and subtract clamps b - a = -0.1 to 0. The unknown mode 9 answers like union.
TEST(KRegion3DTest, MergeModes) {
  const Region a = Ramp();       // 0.7 at z = 0.2
  const Region b = Ramp(0.1f);   // 0.6 at z = 0.2
  const KVector3 p(0, 0, 0.2f);
  const struct {
    KRegion3DMergeType mode;
    float ab, ba;
  } cases[] = {{KRM_Union, 0.88f, 0.88f},     {KRM_Intersect, 0.42f, 0.42f}, {KRM_Add, 1.0f, 1.0f},
               {KRM_Subtract, 0.1f, 0.0f},   {KRM_Exclusive, 0.7f, 0.7f},   {KRegion3DMergeType(9), 0.88f, 0.88f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(Merge(a.get(), b.get(), c.mode)->IsIn(p), c.ab, 1e-6f) << c.mode;
    EXPECT_NEAR(Merge(b.get(), a.get(), c.mode)->IsIn(p), c.ba, 1e-6f) << c.mode;
  }
  // Null inputs read as 0: the union of two nulls is 0, and a united with null stays a.
  EXPECT_EQ(Merge(nullptr, nullptr, KRM_Union)->IsIn(p), 0.0f);
  EXPECT_NEAR(Merge(a.get(), nullptr, KRM_Union)->IsIn(p), 0.7f, 1e-6f);
}

// SetInputs copies its input, so resetting sphere leaves moved intact. Transform moves the input,
// putting the sphere's centre at (2, 0, 0).
TEST(KRegion3DTest, InputsAreCopiesAndPlacementsCompose) {
  Region sphere = Primitive(KRT_Sphere, KVector3());
  Region moved(new KRegion3D(KRT_Transform));
  moved->SetInputs(sphere.get(), nullptr, KRM_Union);
  sphere.reset();  // the transform region holds its own copy
  KMatrix4 m;
  m.Move(2, 0, 0);
  moved->Transform(m);
  EXPECT_EQ(moved->IsIn(KVector3(2, 0, 0)), 1.0f);
  EXPECT_EQ(moved->IsIn(KVector3(0, 0, 0)), 0.0f);
  // A transform region with no input answers 0.
  EXPECT_EQ(KRegion3D(KRT_Transform).IsIn(KVector3()), 0.0f);

  // Placing again replaces the placement rather than adding to it.
  moved->Transform(m);
  EXPECT_EQ(moved->IsIn(KVector3(2, 0, 0)), 1.0f);

  // A placed region inside a placed region: the outer placement applies first.
  Region outer(new KRegion3D(KRT_Transform));
  outer->SetInputs(moved.get(), nullptr, KRM_Union);
  KMatrix4 scale;
  scale.Scale(2, 2, 2);
  outer->Transform(scale);
  // The outer scale halves (4, 0, 0) to (2, 0, 0), and the inner move then brings that point to
  // the sphere's centre.
  EXPECT_EQ(outer->IsIn(KVector3(4, 0, 0)), 1.0f);
  EXPECT_EQ(outer->IsIn(KVector3(2, 0, 0)), 0.0f);

  // A region may take its own input as a new input.
  outer->SetInputs(outer.get(), nullptr, KRM_Union);
  // The new input is a copy of outer as it stood, holding the scale and the move, and outer keeps
  // its own scale on top: 8 becomes 4, then 2, then the centre.
  EXPECT_EQ(outer->IsIn(KVector3(8, 0, 0)), 1.0f);
}

// The tests show SetModify mapping a value v to clamp(b + c(v - 0.5) + 0.5). With the third
// argument 1, the ramp's 0.5 at z = 0 maps to 1, and its clamped ends 0 and 1 map to 0.
TEST(KRegion3DTest, ModifyAndCurve) {
  const Region ramp = Ramp();
  Region tent(new KRegion3D(KRT_Modify));
  tent->SetInputs(ramp.get(), nullptr, KRM_Union);
  tent->SetModify(0, 1, 1, nullptr);
  EXPECT_EQ(tent->IsIn(KVector3(0, 0, 0)), 1.0f);
  EXPECT_EQ(tent->IsIn(KVector3(0, 0, -1)), 0.0f);
  EXPECT_EQ(tent->IsIn(KVector3(0, 0, 1)), 0.0f);

  Region levels(new KRegion3D(KRT_Modify));
  levels->SetInputs(ramp.get(), nullptr, KRM_Union);
  levels->SetModify(0.1f, 2, 0, nullptr);
  EXPECT_NEAR(levels->IsIn(KVector3(0, 0, 0.1f)), 0.8f, 1e-6f);  // 0.1 + 2 x (0.6 - 0.5) + 0.5
  // At z = 0.4 the ramp reads 0.9, so 0.1 + 2 x 0.4 + 0.5 = 1.4, which clamps to 1.
  EXPECT_EQ(levels->IsIn(KVector3(0, 0, 0.4f)), 1.0f);
  Region missing(new KRegion3D(KRT_Modify));
  missing->SetModify(0.2f, 1, 0, nullptr);
  EXPECT_NEAR(missing->IsIn(KVector3()), 0.2f, 1e-6f);  // no input reads as 0

  // Every entry holds 32768, which maps any value to one half. Clearing table[0] after SetModify
  // checks that the curve was copied, because the outside point (5, 0, 0) has value 0.
  KLookUpTable half(nullptr);
  half.SetCount(65536);
  for (int i = 0; i < 65536; ++i) half.table[i] = 32768;
  Region curved = Primitive(KRT_Sphere, KVector3());
  curved->SetModify(0, 1, 0, &half);
  half.table[0] = 0;  // the region keeps its own copy
  EXPECT_EQ(curved->IsIn(KVector3()), 0.5f);
  EXPECT_EQ(curved->IsIn(KVector3(5, 0, 0)), 0.5f);
  // Inverting turns the centre's 1 into 0, and the answer is still 0.5, so the curve is applied
  // after the inversion.
  curved->Set(KMatrix4(), true, KVector3());
  EXPECT_EQ(curved->IsIn(KVector3()), 0.5f);

  // A curve without entries maps nothing, rather than dividing by its empty count.
  KLookUpTable empty(nullptr);
  Region plain = Primitive(KRT_Sphere, KVector3());
  plain->SetModify(0, 1, 0, &empty);
  EXPECT_EQ(plain->IsIn(KVector3()), 1.0f);
  // Passing null drops the earlier curve, so the outside point reads its plain 0.
  plain->SetModify(0, 1, 0, nullptr);
  EXPECT_EQ(plain->IsIn(KVector3(3, 0, 0)), 0.0f);
}

// With zero softness, noise equals the reference Perlin field clamped to [0, 1]. SetModify applies
// the same brightness and contrast formula before the clamp, checked at three points.
TEST(KRegion3DTest, NoiseFollowsTheReferenceField) {
  const PerlinNoise reference;
  Region noise = Primitive(KRT_Noise, KVector3());
  Region steep = Primitive(KRT_Noise, KVector3());
  steep->SetModify(0.2f, 4, 0, nullptr);
  for (const KVector3& p : {KVector3(0.3f, 1.7f, -2.2f), KVector3(10.5f, 0.25f, 3.75f), KVector3(1, 2, 3)}) {
    const float n = float(reference.noise(p.x, p.y, p.z));
    EXPECT_FLOAT_EQ(noise->IsIn(p), std::fmin(std::fmax(n, 0.0f), 1.0f));
    EXPECT_FLOAT_EQ(steep->IsIn(p), std::fmin(std::fmax(0.2f + 4 * (n - 0.5f) + 0.5f, 0.0f), 1.0f));
  }
}

// Planar mapping spreads the grid over x and y from -0.5 to 0.5 and ignores z. With u = x + 0.5,
// column = trunc(u x (width - 1)), so x = 0.5 gives column 2 and x = -0.5 gives column 0; rows
// work the same way.
TEST(KRegion3DTest, ImageGridAndOutsideModes) {
  std::unique_ptr<KImage> image = Numbered(3, 2);
  const float tolerance = 1e-4f;  // 16-bit pixels
  const Region empty = ImageRegion(image.get(), 0, 1, 3, 2);
  const Region duplicate = ImageRegion(image.get(), 1, 1, 3, 2);
  const Region wrap = ImageRegion(image.get(), 2, 1, 3, 2);
  EXPECT_NEAR(empty->IsIn(KVector3(0.5f, 0.5f, 9)), Red(2, 1), tolerance);  // the far corner
  EXPECT_NEAR(empty->IsIn(KVector3(-0.5f, -0.5f, 0)), Red(0, 0), tolerance);
  EXPECT_EQ(empty->IsIn(KVector3(0.51f, 0, 0)), 0.0f);
  EXPECT_NEAR(wrap->IsIn(KVector3(0.51f, 0, 0)), Red(0, 0), tolerance);  // column trunc(2 x 0.01)
  EXPECT_NEAR(wrap->IsIn(KVector3(-1.5f, 0.5f, 0)), Red(2, 0), tolerance);  // u = -1 wraps to 1, t = 1 to 0
  // Duplicate clamps u = 1.01 to column 2, and clamps (-7, 3) to column 0 and row 1.
  EXPECT_NEAR(duplicate->IsIn(KVector3(0.51f, 0, 0)), Red(2, 0), tolerance);
  EXPECT_NEAR(duplicate->IsIn(KVector3(-7, 3, 0)), Red(0, 1), tolerance);

  // Far and infinite points: outside, or placed by the outside rule; never an index.
  for (const Region* r : {&empty, &duplicate, &wrap})
    for (const KVector3& p : {KVector3(kInf, 0, 0), KVector3(0, -kInf, 0)}) EXPECT_EQ((*r)->IsIn(p), 0.0f);
  EXPECT_NEAR(duplicate->IsIn(KVector3(1e30f, -1e30f, 0)), Red(2, 0), tolerance);
  // For wrap at 1e30, only a non-negative answer is checked.
  EXPECT_GE(wrap->IsIn(KVector3(1e30f, -1e30f, 0)), 0.0f);

  // Channels: 1 green, 4 luminance, any other red.
  EXPECT_NEAR(ImageRegion(image.get(), 0, 1, 3, 2, 1)->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1) / 10, tolerance);
  EXPECT_NEAR(ImageRegion(image.get(), 0, 1, 3, 2, 4)->IsIn(KVector3(0.5f, 0.5f, 0)),
              0.299f * Red(2, 1) + 0.587f * Red(2, 1) / 10 + 0.114f * 0.5f, tolerance);
  EXPECT_NEAR(ImageRegion(image.get(), 0, 1, 3, 2, 9)->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1), tolerance);

  // Brightness and contrast apply to the image value, outside included.
  Region bright = ImageRegion(image.get(), 0, 1, 3, 2);
  // Brightness 0.25 is added to the sample, and the empty outside value 0 becomes 0.25.
  bright->SetModify(0.25f, 1, 0, nullptr);
  EXPECT_NEAR(bright->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1) + 0.25f, tolerance);
  EXPECT_NEAR(bright->IsIn(KVector3(5, 0, 0)), 0.25f, tolerance);
}

// A non-positive count clamps to 1, INT_MIN included. So -5 x 2 keeps one column and two rows, and
// (0.5, 0.5) reads pixel (0, 1). With 3 x -1, the point (0, 0.5) has u = 0.5, giving column
// trunc(0.5 x 2) = 1.
TEST(KRegion3DTest, SampleCountsAreClampedToAUsableGrid) {
  std::unique_ptr<KImage> image = Numbered(3, 2);
  const float tolerance = 1e-4f;
  const struct {
    int width, height;
    KVector3 point;
    float expected;
  } cases[] = {
      // No column or row asked for: one cell, holding pixel (0, 0), answers everywhere inside.
      {0, 0, KVector3(0.5f, 0.5f, 0), Red(0, 0)},
      {-5, 2, KVector3(0.5f, 0.5f, 0), Red(0, 1)},
      {std::numeric_limits<int>::min(), 0, KVector3(0.3f, -0.2f, 0), Red(0, 0)},
      {3, -1, KVector3(0.5f, 0.5f, 0), Red(2, 0)},
      {3, -1, KVector3(0, 0.5f, 0), Red(1, 0)},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ImageRegion(image.get(), 0, 1, c.width, c.height)->IsIn(c.point), c.expected, tolerance)
        << c.width << " x " << c.height;
  // Even at INT_MAX x 1000000 samples, the corners still read the corner pixels.
  const Region huge = ImageRegion(image.get(), 0, 1, std::numeric_limits<int>::max(), 1000000);
  EXPECT_NEAR(huge->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1), tolerance);
  EXPECT_NEAR(huge->IsIn(KVector3(-0.5f, -0.5f, 0)), Red(0, 0), tolerance);

  // 100 x 100 samples of a 3 x 2 image: column c reads pixel 3c / 100.
  EXPECT_NEAR(huge->IsIn(KVector3(-0.5f + 33.5f / 99, -0.5f, 0)), Red(0, 0), tolerance);
  EXPECT_NEAR(huge->IsIn(KVector3(-0.5f + 34.5f / 99, -0.5f, 0)), Red(1, 0), tolerance);
}

// With no image, the region answers the empty value 0 passed through modify: 0.3 + 1 x (0 - 0.5) +
// 0.5 = 0.3.
TEST(KRegion3DTest, RegionWithoutImageAnswersTheEmptyValue) {
  Region r(new KRegion3D(KRT_Image));
  r->SetImage(nullptr, 0, 1, KRMAP_Planar, 1, 10, 10, false);
  r->SetModify(0.3f, 1, 0, nullptr);
  EXPECT_NEAR(r->IsIn(KVector3()), 0.3f, 1e-6f);
  EXPECT_NEAR(KRegion3D(KRT_Image).IsIn(KVector3()), 0.0f, 1e-6f);
}

// A whole-image region holds a use of the host image, and each copy adds one more. The count goes
// to uses + 1 for r and uses + 2 with copy, then back to uses once r and the KImage wrapper are
// gone.
TEST(KRegion3DTest, WholeImageRegionsHoldAUseOfTheHostImage) {
  std::unique_ptr<KImage> image = Numbered(3, 2);
  const Dovado::Image* host = image->FImage();
  const int32_t uses = host->GetRefCount();
  const float tolerance = 1e-4f;
  {
    Region r = ImageRegion(image.get(), 0, 0, 0, 0);
    EXPECT_EQ(host->GetRefCount(), uses + 1);
    Region copy(r->CopyOf());
    EXPECT_EQ(host->GetRefCount(), uses + 2);
    r.reset();
    image.reset();  // the request's wrapper goes; the copy still reads the image
    EXPECT_NEAR(copy->IsIn(KVector3(-0.5f, -0.5f, 0)), Red(0, 0), tolerance);
    EXPECT_NEAR(copy->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1), tolerance);
    // u = 0.5 gives column trunc(0.5 x 2) = 1.
    EXPECT_NEAR(copy->IsIn(KVector3(0, -0.5f, 0)), Red(1, 0), tolerance);
    EXPECT_EQ(copy->IsIn(KVector3(0.6f, 0, 0)), 0.0f);
    // Use followed by Recycle leaves the copy alive, and the host count does not change.
    copy->Use();
    copy->Recycle();
    EXPECT_EQ(host->GetRefCount(), uses);  // the copy's own use; the wrapper's is gone
    host->Use();                          // keep the image past the copy for the last check
  }
  // The copy's destruction at the end of the block dropped its use, and the extra host->Use made
  // up for it; Recycle now releases that extra use.
  EXPECT_EQ(host->GetRefCount(), uses);
  host->Recycle();
}

// The merge carries two inputs and a reversing curve whose entry i holds 65535 - i, so a deep copy
// must duplicate all three. Destroying either side afterwards would expose any shared state.
TEST(KRegion3DTest, CopiesAreDeep) {
  const Region a = Ramp();
  const Region b = Primitive(KRT_Sphere, KVector3(0.4f, 0, 0));
  Region merge = Merge(a.get(), b.get(), KRM_Union);
  KLookUpTable curve(nullptr);
  curve.SetCount(65536);
  for (int i = 0; i < 65536; ++i) curve.table[i] = uint16_t(65535 - i);
  merge->SetModify(0, 1, 0, &curve);
  std::unique_ptr<KImage> image = Numbered(3, 2);
  Region picture = ImageRegion(image.get(), 0, 1, 3, 2);
  const KVector3 points[] = {KVector3(0, 0, 0.2f), KVector3(0.9f, 0, 0), KVector3(0, 0, -3)};

  Region copy(merge->CopyOf());
  for (const KVector3& p : points) EXPECT_EQ(copy->IsIn(p), merge->IsIn(p));
  copy.reset();
  for (const KVector3& p : points) EXPECT_GE(merge->IsIn(p), 0.0f);  // the source's inputs are intact

  copy.reset(merge->CopyOf());
  const float before = copy->IsIn(points[0]);
  merge.reset();
  EXPECT_EQ(copy->IsIn(points[0]), before);

  // The image region's copy still reads pixels after its source region is destroyed.
  Region pictureCopy(picture->CopyOf());
  picture.reset();
  EXPECT_NEAR(pictureCopy->IsIn(KVector3(0.5f, 0.5f, 0)), Red(2, 1), 1e-4f);
}

namespace {

// A square from -1 to 1 with a square hole from -0.5 to 0.5, and beside it (from x = 2) a
// contour closed by a curve that bulges to x = 3.5 at y = 0.
std::unique_ptr<KShapeGroup> SquareWithHoleAndCurve() {
  // The outer square and the hole both run counter-clockwise, and true on the last LineTo closes
  // each contour. At t = 0.5 the curve's x is (2 + 3 x 4 + 3 x 4 + 2) / 8 = 3.5.
  auto* shape = new KShape();
  shape->MoveTo(KVector2(-1, -1));
  shape->LineTo(KVector2(1, -1));
  shape->LineTo(KVector2(1, 1));
  shape->LineTo(KVector2(-1, 1), true);
  shape->MoveTo(KVector2(-0.5f, -0.5f));
  shape->LineTo(KVector2(0.5f, -0.5f));
  shape->LineTo(KVector2(0.5f, 0.5f));
  shape->LineTo(KVector2(-0.5f, 0.5f), true);
  shape->MoveTo(KVector2(2, -1));
  shape->BezierTo(KVector2(4, -1), KVector2(4, 1), KVector2(2, 1), true);
  return std::unique_ptr<KShapeGroup>(new KShapeGroup(shape, false));
}

// Zero softness makes every answer exactly 0 or 1, and move shifts the shape.
Region ShapeRegion(const KShapeGroup* group, const KVector3& move = KVector3()) {
  Region r(new KRegion3D(KRT_Shape));
  r->SetShape(group, KRMAP_Planar);
  KMatrix4 m;
  m.Move(move);
  r->Set(m, false, KVector3());
  return r;
}

}  // namespace

// z is ignored. The inner contour winds the same way as the outer one, and the point inside it is
// expected to be inside.
TEST(KRegion3DTest, ShapeMembershipIsInsideOrOutsideExtrudedAlongZ) {
  const auto group = SquareWithHoleAndCurve();
  const Region region = ShapeRegion(group.get());
  struct Case {
    KVector3 p;
    float expected;
    const char* what;
  };
  for (const Case& c : {Case{KVector3(0.75f, 0, 0), 1, "between the contours"},
                        Case{KVector3(0, 0, 0), 1, "in the hole, inside the contour around it"},
                        Case{KVector3(0.75f, 0.75f, -1e6f), 1, "far along z"},
                        Case{KVector3(1.5f, 0, 0), 0, "between the square and the curved contour"},
                        Case{KVector3(3.2f, 0, 0), 1, "under the curve"},
                        Case{KVector3(3.2f, 0.9f, 0), 0, "outside the curve"},
                        Case{KVector3(kNaN, 0, 0), 0, "x not a number"},
                        Case{KVector3(0.75f, kInf, 0), 0, "y infinite"}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(region->IsIn(c.p), c.expected);
  }
}

// Steps of 0.0625 are exact in binary, so both tests see the same coordinates. ASSERT stops at the
// first mismatch.
TEST(KRegion3DTest, ShapeMembershipAgreesWithTheShapesOwnTest) {
  // The region answers from its flattened copy; the curve must be flattened exactly as the shape
  // group flattens it when asked directly.
  const auto group = SquareWithHoleAndCurve();
  const Region region = ShapeRegion(group.get());
  for (float x = -1.5f; x <= 4.0f; x += 0.0625f)
    for (float y = -1.25f; y <= 1.25f; y += 0.0625f) {
      const bool in = group->Inside(KVector2(x, y));
      ASSERT_EQ(region->IsIn(KVector3(x, y, 0)), in ? 1.0f : 0.0f) << x << ", " << y;
    }
}

// The placement raises the shape by 5. A null shape reads 0, and inverting it makes it read 1.
TEST(KRegion3DTest, ShapeRegionHonoursPlacementInvertAndMissingShape) {
  const auto group = SquareWithHoleAndCurve();
  const Region moved = ShapeRegion(group.get(), KVector3(0, 5, 0));
  EXPECT_EQ(moved->IsIn(KVector3(0.75f, 5, 0)), 1.0f);
  EXPECT_EQ(moved->IsIn(KVector3(0.75f, 0, 0)), 0.0f);

  const Region none = ShapeRegion(nullptr);
  EXPECT_EQ(none->IsIn(KVector3()), 0.0f);
  KMatrix4 identity;
  none->Set(identity, true, KVector3());
  EXPECT_EQ(none->IsIn(KVector3()), 1.0f);

  // Setting no shape drops the one held before.
  const Region cleared = ShapeRegion(group.get());
  cleared->SetShape(nullptr, KRMAP_Planar);
  EXPECT_EQ(cleared->IsIn(KVector3(0.75f, 0, 0)), 0.0f);
}

// Moving the caller's group after SetShape leaves the region's copy where it was.
TEST(KRegion3DTest, ShapeRegionsHoldTheirOwnCopies) {
  auto group = SquareWithHoleAndCurve();
  const Region region = ShapeRegion(group.get());
  // Changing or deleting the caller's group afterwards leaves the region as it was.
  KMatrix4 away;
  away.Move(KVector3(10, 0, 0));
  group->Transform(away);
  EXPECT_EQ(region->IsIn(KVector3(0.75f, 0, 0)), 1.0f);
  group.reset();
  EXPECT_EQ(region->IsIn(KVector3(0.75f, 0, 0)), 1.0f);

  // A copy outlives its source and a replaced shape; each frees its own group once (ASan).
  Region copy(region->CopyOf());
  const auto other = SquareWithHoleAndCurve();
  // Each SetShape replaces the held copy, once with cylindrical mapping and then with planar. The
  // copy made before this keeps the original shape.
  region->SetShape(other.get(), KRMAP_Cylindrical);
  region->SetShape(other.get(), KRMAP_Planar);
  Region copyOfCopy(copy->CopyOf());
  copy.reset();
  EXPECT_EQ(copyOfCopy->IsIn(KVector3(0.75f, 0, 0)), 1.0f);
  EXPECT_EQ(copyOfCopy->IsIn(KVector3(0, 0, 0)), 1.0f);
  EXPECT_EQ(copyOfCopy->IsIn(KVector3(1.5f, 0, 0)), 0.0f);
  EXPECT_EQ(copyOfCopy->GetType(), KRT_Shape);

  // A shape region inside a merge is copied with it.
  Region merge(new KRegion3D(KRT_Merge));
  merge->SetInputs(copyOfCopy.get(), nullptr, KRM_Union);
  copyOfCopy.reset();
  EXPECT_EQ(merge->IsIn(KVector3(0.75f, 0, 0)), 1.0f);
  EXPECT_EQ(merge->IsIn(KVector3(1.5f, 0, 0)), 0.0f);
}
