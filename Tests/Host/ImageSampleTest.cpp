// Point and area samplers: the three edge modes at whole and fractional 16.16 positions, negative
// positions, rounding, further channels, and the area samplers' box rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>

#include "Dovado/Image.h"
#include "ImageTestSupport.h"

using namespace Dovado;
using namespace ImageTests;

namespace {

// 4 x 3 with R = 10000 + 1000 x + 10000 y, alpha full, velocity x = x + 10 y.
ImagePtr Ramp(int depth) {
  // Every R value is distinct and fits in 16 bits, so an expected sample can be traced back to the
  // pixels it blends; for example, (3, 2) holds 10000 + 3000 + 20000 = 33000 and VelX 23. G stays
  // at 500 and is never checked.
  ImagePtr image = MakeImage(4, 3, depth, {CHAN_VELX});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      Pixel p = MakePixel(10000 + 1000 * x + 10000 * y, 500, 0, 65535);
      p.VelX = float(x + 10 * y);
      image->SetPixel(x, y, p);
    }
  return image;
}

// Any mode other than wrap or duplicate goes to the black sampler. Callers loop mode over 0..2 and
// index their expectations as black, wrap, duplicate, so they rely on EM_Black, EM_Wrap and
// EM_Duplicate being 0, 1 and 2.
void Sample(const Image& image, int mode, int32_t x, int32_t y, Pixel& p) {
  if (mode == EM_Wrap) image.SamplePixelW(x, y, p);
  else if (mode == EM_Duplicate) image.SamplePixelD(x, y, p);
  else image.SamplePixelB(x, y, p);
}

// This is the same dispatch for float results, so one mode loop can compare Pixel and FltPixel
// samples.
void Sample(const Image& image, int mode, int32_t x, int32_t y, FltPixel& p) {
  if (mode == EM_Wrap) image.SamplePixelW(x, y, p);
  else if (mode == EM_Duplicate) image.SamplePixelD(x, y, p);
  else image.SamplePixelB(x, y, p);
}

// c holds four x, y corner pairs in 16.16. They are passed on in the order given, so a test can
// hand the corners over in either order that callers use.
void Area(const Image& image, int mode, const int32_t c[8], Pixel& p) {
  if (mode == EM_Wrap) image.SampleAreaW(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  else if (mode == EM_Duplicate) image.SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  else image.SampleAreaB(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
}

void Area(const Image& image, int mode, const int32_t c[8], FltPixel& p) {
  if (mode == EM_Wrap) image.SampleAreaW(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  else if (mode == EM_Duplicate) image.SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  else image.SampleAreaB(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
}

// The corners of the box [x0, x1] x [y0, y1] in pixel units, top left, top right, bottom left,
// bottom right.
void Corners(double x0, double y0, double x1, double y1, int32_t c[8]) {
  // Fixed turns pixel units into 16.16, as x * 65536 does elsewhere. Pixel i covers i - 0.5 to i +
  // 0.5, so the box x - 0.5 .. x + 0.5 is exactly one pixel.
  const double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    c[2 * i] = Fixed(xs[i]);
    c[2 * i + 1] = Fixed(ys[i]);
  }
}

}  // namespace

TEST(PointSampler, EdgeModesAtWholeAndFractionalPositions) {
  // Take (-0.5, 0): black blends half of pixel (0, 0), whose R is 10000, with black, giving 5000,
  // and alpha 65535 / 2 = 32767.5 rounds to 32768. Wrap blends column 3 (13000) with column 0
  // (10000), giving 11500. At (0.25, -0.75) wrap weights row 2 by 0.75 and row 0 by 0.25: 0.75 *
  // 30250 + 0.25 * 10250 = 25250. Black keeps only the quarter from row 0: 2562.5, which rounds to
  // 2563.
  const struct {
    double x, y;
    uint32_t black, wrap, duplicate;  // expected R
    uint32_t blackAlpha;
  } cases[] = {
      {1.0, 1.0, 21000, 21000, 21000, 65535},     // whole position: the pixel itself
      {1.5, 1.0, 21500, 21500, 21500, 65535},     // halfway between two columns
      {-0.5, 0.0, 5000, 11500, 10000, 32768},     // left of the image: black half / column 3 / column 0
      {3.25, 2.0, 24750, 32250, 33000, 49151},    // right of the image
      {-1.0, -1.0, 0, 33000, 10000, 0},           // whole position outside
      {0.25, -0.75, 2563, 25250, 10250, 16384},   // negative fraction rounds per axis
      {-4.0, 4.0, 0, 20000, 30000, 0},            // a whole period away in each direction
  };
  const ImagePtr image = Ramp(DEPTH_Int16);
  for (const auto& c : cases) {
    const uint32_t expected[3] = {c.black, c.wrap, c.duplicate};
    for (int mode = 0; mode < 3; ++mode) {
      Pixel p;
      Sample(*image, mode, Fixed(c.x), Fixed(c.y), p);
      EXPECT_EQ(p.R, expected[mode]) << "(" << c.x << ", " << c.y << ") mode " << mode;
      // Every Ramp pixel is opaque, so alpha falls below 65535 only where black edges blend in.
      EXPECT_EQ(p.A, mode == EM_Black ? c.blackAlpha : 65535u) << "(" << c.x << ", " << c.y << ") mode " << mode;
    }
  }
}

TEST(PointSampler, FloatImagesAndFloatResultsAgree) {
  const ImagePtr integer = Ramp(DEPTH_Int16);
  const ImagePtr flt = Ramp(DEPTH_Float32);
  for (int mode = 0; mode < 3; ++mode)
    for (const double x : {-1.25, -0.5, 0.0, 0.3, 1.75, 3.0, 3.5})
      for (const double y : {-0.75, 0.0, 1.6, 2.0, 2.9}) {
        Pixel fromInteger;
        FltPixel a, b;
        Sample(*integer, mode, Fixed(x), Fixed(y), fromInteger);
        // The integer image sampled to floats must match its own integer sample within one code
        // once scaled by 65535. It must also match the float image within 1e-6 on R and A, and
        // within 1e-5 on VelX.
        Sample(*integer, mode, Fixed(x), Fixed(y), a);
        Sample(*flt, mode, Fixed(x), Fixed(y), b);
        EXPECT_NEAR(a.R * 65535.0f, float(fromInteger.R), 1.0f) << x << "," << y;
        EXPECT_NEAR(a.R, b.R, 1e-6f);
        EXPECT_NEAR(a.A, b.A, 1e-6f);
        EXPECT_NEAR(a.VelX, b.VelX, 1e-5f);
        Pixel fromFloat;
        // Float storage sampled to integers must round back to the integer image's codes within
        // one.
        Sample(*flt, mode, Fixed(x), Fixed(y), fromFloat);
        EXPECT_NEAR(double(fromFloat.R), double(fromInteger.R), 1.0);
      }
}

TEST(PointSampler, FurtherChannelsInterpolateAsFloats) {
  const ImagePtr image = Ramp(DEPTH_Int16);
  Pixel p;
  // VelX = x + 10 y, so at (1.25, 0.5) the blend is 1.25 + 5 = 6.25.
  image->SamplePixelD(Fixed(1.25), Fixed(0.5), p);
  EXPECT_FLOAT_EQ(p.VelX, 1.25f + 5.0f);
  // Column 0 has VelX 0, so black gives 0 here whether or not it weights further channels. Wrap
  // blends column 3's 3 with column 0's 0 to give 1.5.
  image->SamplePixelB(Fixed(-0.5), Fixed(0.0), p);
  EXPECT_FLOAT_EQ(p.VelX, 0.0f);
  image->SamplePixelW(Fixed(-0.5), Fixed(0.0), p);
  EXPECT_FLOAT_EQ(p.VelX, 1.5f);
  // VelY is not among the channels Ramp creates.
  EXPECT_EQ(p.VelY, 0.0f) << "absent channels read as 0";
}

TEST(PointSampler, RoundsHalfUpAndSurvivesExtremePositions) {
  // Pixel 0 stays zero, so the midpoint gives R 0.5, G 1.5 and B 32767.5 before rounding.
  const ImagePtr image = MakeImage(2, 1);
  image->SetPixel(1, 0, MakePixel(1, 3, 65535, 65535));
  Pixel p;
  image->SamplePixelD(Fixed(0.5), 0, p);
  EXPECT_EQ(p.R, 1u);  // 0.5 rounds up
  EXPECT_EQ(p.G, 2u);  // 1.5 rounds up
  EXPECT_EQ(p.B, 32768u);
  // These extreme 16.16 positions, INT32_MIN and INT32_MAX among them, are sampled in all three
  // modes. Only the range of B is checked, so the test mainly requires that none of these calls
  // fails.
  for (const int32_t v : {INT32_MIN, INT32_MAX, -1, 65535 * 2}) {
    image->SamplePixelB(v, v, p);
    image->SamplePixelW(v, v, p);
    image->SamplePixelD(v, v, p);
    EXPECT_LE(p.B, 65535u);
  }
}

TEST(AreaSampler, PixelBoxesReturnExactPixelsInAnyCornerOrder) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    const ImagePtr image = MakeImage(5, 4, depth, {CHAN_VELX});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        // Non-round float values are used so that the exact equality checked below cannot come out
        // right by chance.
        FltPixel p = MakeFltPixel(float(x * 7 + y) / 97.0f, 0.123456f * float(y), 1.0f / float(x + 3), 0.9f);
        p.VelX = float(x) * 0.1f - float(y);
        image->SetPixel(x, y, p);
      }
    // UseSAT is called before any area sample here; the last test compares this with an image
    // where it is not.
    image->UseSAT();
    for (int mode = 0; mode < 3; ++mode)
      for (int y = -1; y <= 4; ++y)
        for (int x = -1; x <= 5; ++x) {
          FltPixel expected;
          const bool inside = x >= 0 && x < 5 && y >= 0 && y < 4;
          // Inside the image the stored pixel is the answer. Outside, the edge mode decides, so
          // the point sampler at the same whole position gives the reference.
          if (inside) image->GetPixel(x, y, expected);
          else Sample(*image, mode, x * 65536, y * 65536, expected);
          int32_t c[8];
          Corners(x - 0.5, y - 0.5, x + 0.5, y + 0.5, c);
          // The same corners in the other order callers use, and a single point.
          const int32_t swapped[8] = {c[0], c[1], c[2], c[3], c[6], c[7], c[4], c[5]};
          // A box whose four corners coincide must return the point at that position.
          const int32_t point[8] = {x * 65536, y * 65536, x * 65536, y * 65536, x * 65536, y * 65536, x * 65536, y * 65536};
          for (const int32_t* corners : {static_cast<const int32_t*>(c), swapped, point}) {
            FltPixel p;
            Area(*image, mode, corners, p);
            // Exact equality on every channel, not a tolerance, for both depths and all three
            // modes.
            ASSERT_TRUE(p.R == expected.R && p.G == expected.G && p.B == expected.B && p.A == expected.A &&
                        p.VelX == expected.VelX)
                << "depth " << depth << " mode " << mode << " at " << x << "," << y;
          }
        }
  }
}

TEST(AreaSampler, UniformImageStaysExactForEveryBox) {
  const ImagePtr image = MakeImage(6, 5, DEPTH_Int16, {CHAN_VELY});
  Pixel fill = MakePixel(12345, 0, 65535, 40000);
  fill.VelY = 2.5f;
  image->Fill(fill);
  image->UseSAT();
  // The boxes are: one inside, one covering the image and more, one smaller than a pixel, and one
  // wholly outside far to the left.
  const double boxes[][4] = {{0.1, 0.2, 2.7, 3.9}, {-3.3, -2.1, 8.6, 9.4}, {4.9, 3.2, 5.3, 3.4}, {-100.25, 7.5, -90.0, 20.0}};
  for (const auto& b : boxes)
    for (const int mode : {int(EM_Wrap), int(EM_Duplicate)}) {
      int32_t c[8];
      Corners(b[0], b[1], b[2], b[3], c);
      Pixel p;
      Area(*image, mode, c, p);
      // A uniform image must give the fill exactly under wrap and duplicate, wherever the box
      // lies.
      EXPECT_TRUE(p.R == 12345 && p.G == 0 && p.B == 65535 && p.A == 40000) << b[0] << " mode " << mode;
      EXPECT_NEAR(p.VelY, 2.5f, 1e-5f);
    }
  // With black edges a box half outside the image is half covered.
  int32_t c[8];
  // x spans -2.5..1.5, four pixels wide, of which -0.5..1.5 (two) lie inside; y covers row 2
  // exactly. That gives alpha 40000 * 2 / 4 = 20000.
  Corners(-2.5, 1.5, 1.5, 2.5, c);
  Pixel p;
  image->SampleAreaB(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
  EXPECT_EQ(p.A, 20000u);
}

TEST(AreaSampler, FractionalEdgesAndEdgeModes) {
  // One row: 0 and 65535.
  const ImagePtr image = MakeImage(2, 1);
  image->SetPixel(1, 0, MakePixel(65535, 65535, 65535, 65535));
  image->UseSAT();
  const struct {
    double x0, x1;
    // Trace 1.0..3.0: 1.0..1.5 is half of pixel 1 over a width of 2, so black gives 65535 / 4,
    // which rounds to 16384. Wrap adds 1.5..2.5 as pixel 0 and 2.5..3.0 as pixel 1, so pixel 1
    // covers 1.0 of 2 and the result is 32768. Duplicate reads pixel 1 throughout, giving 65535.
    uint32_t black, wrap, duplicate;
  } cases[] = {
      {-0.25, 0.75, 16384, 16384, 16384},    // three quarters of pixel 0, a quarter of pixel 1
      {0.0, 1.0, 32768, 32768, 32768},       // half of each (32767.5 rounds up)
      {-1.5, 0.5, 0, 32768, 0},              // one pixel outside on the left, then pixel 0
      {1.0, 3.0, 16384, 32768, 65535},       // half of pixel 1, then beyond the right border
      {1.5, 3.5, 0, 32768, 65535},           // wholly outside on the right
  };
  for (const auto& c : cases) {
    const uint32_t expected[3] = {c.black, c.wrap, c.duplicate};
    for (int mode = 0; mode < 3; ++mode) {
      int32_t corners[8];
      // y spans -0.5..0.5, exactly the single row, so only x coverage matters.
      Corners(c.x0, -0.5, c.x1, 0.5, corners);
      Pixel p;
      Area(*image, mode, corners, p);
      EXPECT_EQ(p.R, expected[mode]) << "[" << c.x0 << ", " << c.x1 << "] mode " << mode;
    }
  }
}

TEST(AreaSampler, WrapIsPeriodicAndDuplicateStretchesTheBorder) {
  const ImagePtr image = Ramp(DEPTH_Int16);
  image->UseSAT();
  int32_t inside[8], shifted[8];
  Corners(0.25, 0.125, 2.75, 1.625, inside);
  // The box is shifted by three periods of the width 4 and two periods of the height 3, which wrap
  // must treat as no shift at all.
  Corners(0.25 - 4 * 3, 0.125 + 3 * 2, 2.75 - 4 * 3, 1.625 + 3 * 2, shifted);
  Pixel a, b;
  image->SampleAreaW(inside[0], inside[1], inside[2], inside[3], inside[4], inside[5], inside[6], inside[7], a);
  image->SampleAreaW(shifted[0], shifted[1], shifted[2], shifted[3], shifted[4], shifted[5], shifted[6], shifted[7], b);
  EXPECT_EQ(a.R, b.R);
  EXPECT_NEAR(a.VelX, b.VelX, 1e-4f);
  // Far to the left and below, duplicate reads the corner pixel; far left at a row reads column 0.
  int32_t corner[8], left[8];
  Corners(-30.0, -20.0, -10.0, -15.0, corner);
  Corners(-30.5, 1.0, -10.25, 2.0, left);
  image->SampleAreaD(corner[0], corner[1], corner[2], corner[3], corner[4], corner[5], corner[6], corner[7], a);
  EXPECT_EQ(a.R, 10000u);
  image->SampleAreaD(left[0], left[1], left[2], left[3], left[4], left[5], left[6], left[7], a);
  EXPECT_EQ(a.R, 25000u);  // half of row 1 (20000), half of row 2 (30000)
}

// reference has UseSAT called first; lazy does not, so eight threads make lazy's first area sample
// at the same moment. Each result must equal the reference's result exactly.
TEST(AreaSampler, TablesBuiltOnFirstUseAgreeAcrossThreads) {
  const ImagePtr reference = Ramp(DEPTH_Float32);
  reference->UseSAT();
  const ImagePtr lazy = Ramp(DEPTH_Float32);
  int32_t c[8];
  Corners(0.3, 0.4, 2.2, 1.9, c);
  FltPixel expected;
  reference->SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], expected);
  // Each thread writes only its own slot, so results needs no locking.
  std::vector<float> results(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      FltPixel p;
      lazy->SampleAreaD(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], p);
      results[size_t(i)] = p.R;
    });
  for (auto& t : threads) t.join();
  for (const float r : results) EXPECT_EQ(r, expected.R);
}
