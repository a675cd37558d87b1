// The wrap-around area sampler: quadrilaterals inside one repetition go to the black-edge
// sampler moved into the image, the others to the wrapping sampler unchanged.
#include "KImageSampleArea.h"

#include <gtest/gtest.h>

#include <climits>

#include "KImageTestSupport.h"

using namespace KImageTests;

namespace {

// Converts pixels to 16.16 fixed point: 1.5 becomes 98304.
int32_t Fixed(double pixels) { return int32_t(pixels * 65536.0); }

}  // namespace

TEST(KImageSampleAreaTest, RepetitionIndices) {
  struct Case {
    double pixels;
    int size, repetition;
  };
  const Case cases[] = {
      {0.0, 100, 0},   {99.99, 100, 0},  {100.0, 100, 1}, {250.0, 100, 2},
      {-0.5, 100, -1}, {-1.0, 100, -1},  {-99.5, 100, -1},
      {-100.0, 100, -2},  // an exact negative multiple lands one repetition further
      {-150.0, 100, -2},
  };
  // Floor division of the fixed coordinate by the size in pixels: 250 / 100 gives 2, -0.5 gives
  // -1.
  for (const Case& c : cases) EXPECT_EQ(RepetitionOf(Fixed(c.pixels), c.size), c.repetition) << c.pixels;
  // INT_MIN is -32768 pixels: -327.68 floors to -328, without overflow.
  EXPECT_EQ(RepetitionOf(INT_MIN, 100), -((32768 / 100) + 1));
  // INT_MAX is just under 32768 pixels, so with size 1 it floors to 32767.
  EXPECT_EQ(RepetitionOf(INT_MAX, 1), 32767);
}

class KImageSampleAreaDepthTest : public ::testing::TestWithParam<Depth> {};

TEST_P(KImageSampleAreaDepthTest, InsideOneRepetitionReadsTheBlackEdgeSamplerInTheImage) {
  auto image = MakeImage(100, 50, GetParam());
  FillPattern(*image);
  // Each test calls PrepareAreaSampling before its first ImageSampleAreaW call.
  image->PrepareAreaSampling();
  const Dovado::Image& host = *image->FImage();
  struct Quad {
    double x[4], y[4];
    double dx, dy;  // the move that brings it into the image
  };
  // Each quad lies inside one repetition, x 130..140 in the second; dx, dy bring it into 0..100 by
  // 0..50.
  const Quad quads[] = {
      {{130, 140, 138, 131}, {10, 12, 20, 19}, -100, 0},
      {{-70, -60, -60, -70}, {-40, -40, -30, -30}, 100, 50},
      {{230, 235, 239, 231}, {110, 111, 119, 112}, -200, -100},
  };
  for (const Quad& q : quads) {
    int c[8], m[8];
    for (int i = 0; i < 4; ++i) {
      c[2 * i] = Fixed(q.x[i]);
      c[2 * i + 1] = Fixed(q.y[i]);
      m[2 * i] = Fixed(q.x[i] + q.dx);
      m[2 * i + 1] = Fixed(q.y[i] + q.dy);
    }
    Dovado::FltPixel got, want;
    // Both the float and the 16-bit overloads must equal, exactly, the host's black-edge sampler
    // at the moved corners.
    ImageSampleAreaW(image.get(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], got);
    host.SampleAreaB(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], want);
    EXPECT_EQ(got.R, want.R) << q.x[0];
    EXPECT_EQ(got.A, want.A) << q.x[0];
    Dovado::Pixel gotI, wantI;
    ImageSampleAreaW(image.get(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], gotI);
    host.SampleAreaB(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], wantI);
    EXPECT_EQ(gotI.G, wantI.G) << q.x[0];
  }
}

TEST_P(KImageSampleAreaDepthTest, StraddlingQuadrilateralsGoToTheWrappingSampler) {
  auto image = MakeImage(100, 50, GetParam());
  FillPattern(*image);
  image->PrepareAreaSampling();
  const Dovado::Image& host = *image->FImage();
  // Across the x repetition border: unchanged.
  const int a[8] = {Fixed(95), Fixed(10), Fixed(105), Fixed(10), Fixed(105), Fixed(20), Fixed(95), Fixed(20)};
  Dovado::Pixel got, want;
  ImageSampleAreaW(image.get(), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], got);
  // The quad crosses x = 100, so the corners reach the host's wrapping sampler unmoved.
  host.SampleAreaW(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], want);
  EXPECT_EQ(got.R, want.R);
  EXPECT_EQ(got.A, want.A);

  // Inside one x repetition but across a y border: x moved, y unchanged.
  const int b[8] = {Fixed(130), Fixed(45), Fixed(140), Fixed(45), Fixed(140), Fixed(55), Fixed(130), Fixed(55)};
  // Only x moves, by -100, because y spans 45..55 across the 50-pixel border.
  const int bm[8] = {Fixed(30), Fixed(45), Fixed(40), Fixed(45), Fixed(40), Fixed(55), Fixed(30), Fixed(55)};
  ImageSampleAreaW(image.get(), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], got);
  host.SampleAreaW(bm[0], bm[1], bm[2], bm[3], bm[4], bm[5], bm[6], bm[7], want);
  EXPECT_EQ(got.R, want.R);
  EXPECT_EQ(got.A, want.A);

  // The most negative coordinates do not overflow.
  ImageSampleAreaW(image.get(), INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, got);
}

INSTANTIATE_TEST_SUITE_P(Depths, KImageSampleAreaDepthTest, ::testing::Values(Depth::Int16, Depth::Float32),
                         [](const ::testing::TestParamInfo<Depth>& info) {
                           // Names each instance after its depth, as in the operations test.
                           return std::string(DepthName(info.param));
                         });
