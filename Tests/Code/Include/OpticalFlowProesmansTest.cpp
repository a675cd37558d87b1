// The optical flow: equal images, consistency of leaving and opposite flows, the first guess's
// limit, odd sizes through the pyramid, a shifted pattern, levels held to a 3 x 3 coarsest level,
// and frames of different sizes.
#include "OpticalFlowProesmans.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KImageTestSupport.h"

using KImageTests::Depth;
using KImageTests::MakeImage;
using KImageTests::Px;

namespace {

// Builds an Int16 test frame from a sine along x plus a cosine along y, with the sine moved right
// by shiftX. Blobs(w, h, 1) is therefore Blobs(w, h, 0) shifted one pixel right. s stays within
// 0.5 ± 0.45, that is 0.05..0.95, so v fits 0..65535 without wrapping.
std::unique_ptr<KImage> Blobs(int width, int height, float shiftX) {
  auto image = MakeImage(width, height, Depth::Int16);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const float s = 0.5f + 0.25f * std::sin((x - shiftX) * 0.45f) + 0.2f * std::cos(y * 0.37f);
      const uint32_t v = uint32_t(s * 65535.0f);
      image->SetPixel(x, y, Px(v, v / 2, 65535 - v, 65535));
    }
  return image;
}

// Returns the largest absolute u or v component. Flow fields are indexed [x][y], column first.
float MaxAbs(const OpticalFlow& f) {
  float m = 0.0f;
  for (int x = 0; x < f.width; x++)
    for (int y = 0; y < f.height; y++) m = std::fmax(m, std::fmax(std::fabs(f.u[x][y]), std::fabs(f.v[x][y])));
  return m;
}

TEST(OpticalFlow, EqualImagesGiveZeroFlowAtEveryLevel) {
  auto image = Blobs(23, 17, 0.0f);
  for (unsigned levels : {0u, 2u}) {
    for (int estimate : {0, 1}) {
      OpticalFlowProesman flow(23, 17);
      // The outer loop covers 0 and 2 pyramid levels and the inner loop covers both values of the
      // last argument. With identical frames, every combination must give exactly zero in both
      // directions.
      ASSERT_TRUE(flow.Proesman(image.get(), image.get(), 30.0f, levels, 3, estimate));
      EXPECT_EQ(MaxAbs(*flow.forward), 0.0f);
      EXPECT_EQ(MaxAbs(*flow.backward), 0.0f);
    }
  }
}

TEST(OpticalFlow, ConsistencyOfLeavingAndOppositeFlows) {
  OpticalFlow f(4, 3), b(4, 3);
  f.u[0][0] = -2.0f;  // leaves the image
  f.u[1][1] = 1.0f;
  b.u[2][1] = -1.0f;  // exactly opposite at the target
  f.u[3][2] = 0.5f;
  b.u[3][2] = 0.5f;  // disagrees by 1
  // Cell (0,0) moves to x = -2, outside the image, and scores -1. Cell (1,1) lands on (2,1), whose
  // backward flow cancels it exactly, and scores 1. Cell (3,2) lands on 3.5 against a backward
  // 0.5, and its score must fall strictly between 0 and 1. Cell (2,2), zero both ways, scores 1.
  // The caller owns the returned array and frees it with FloatSpaceFree.
  float** c = f.CompareWith(b);
  EXPECT_EQ(c[0][0], -1.0f);
  EXPECT_EQ(c[1][1], 1.0f);
  EXPECT_LT(c[3][2], 1.0f);
  EXPECT_GT(c[3][2], 0.0f);
  EXPECT_EQ(c[2][2], 1.0f);
  FloatSpaceFree(c);
  // No disagreement anywhere: the raw zeros come back.
  OpticalFlow z1(3, 3), z2(3, 3);
  c = z1.CompareWith(z2);
  EXPECT_EQ(c[1][1], 0.0f);
  FloatSpaceFree(c);
}

TEST(OpticalFlow, FirstGuessStaysWithinThreePixelsAndFollowsAShift) {
  auto a = Blobs(32, 24, 0.0f), b = Blobs(32, 24, 1.0f);
  OpticalFlowProesman flow(32, 24);
  // Zero levels and zero iterations leave only the first guess, and each of its components must
  // stay within 3 pixels.
  ASSERT_TRUE(flow.Proesman(a.get(), b.get(), 30.0f, 0, 0, 0));
  EXPECT_LE(MaxAbs(*flow.forward), 3.0f);
  EXPECT_LE(MaxAbs(*flow.backward), 3.0f);
  // The pattern moved right by one pixel: the flows point right forward and left backward, and
  // further iterations move them on towards the shift.
  auto meanU = [&](unsigned iterations, bool forward) {
    OpticalFlowProesman refined(32, 24);
    EXPECT_TRUE(refined.Proesman(a.get(), b.get(), 30.0f, 0, iterations, 0));
    const OpticalFlow& f = forward ? *refined.forward : *refined.backward;
    double sum = 0.0;
    int n = 0;
    // Averages only the central 16 x 12 window, 192 samples, so cells near the borders do not
    // weigh on the mean.
    for (int x = 8; x < 24; x++)
      for (int y = 6; y < 18; y++, n++) sum += f.u[x][y];
    return sum / n;
  };
  EXPECT_GT(meanU(2, true), 0.05);
  EXPECT_LT(meanU(2, false), -0.05);
  EXPECT_GT(meanU(20, true), meanU(2, true));
  EXPECT_LT(meanU(20, true), 1.2);
}

TEST(OpticalFlow, OddSizesHalfAndDouble) {
  OpticalFlow f(5, 3);
  for (int x = 0; x < 5; x++)
    for (int y = 0; y < 3; y++) f.u[x][y] = float(x + 10 * y);
  // Halving 5 x 3 drops the odd last column and row, giving 2 x 1. Cell (1,0) averages x 2..3 and
  // y 0..1, that is (2 + 3 + 12 + 13) / 4 = 7.5.
  OpticalFlow* h = f.Half();
  ASSERT_EQ(h->width, 2);
  ASSERT_EQ(h->height, 1);
  EXPECT_EQ(h->u[1][0], (2 + 3 + 12 + 13) / 4.0f);
  OpticalFlow big(5, 3);
  big.u[4][2] = 7.0f;
  // Each fine cell receives twice its coarse value, since a displacement doubles at twice the
  // resolution. The odd leftover column keeps its old values, 7 at (4,2) and 0 at (4,0).
  h->DoubleInto(big);
  EXPECT_EQ(big.u[3][1], 2.0f * h->u[1][0]);
  EXPECT_EQ(big.u[4][2], 7.0f);
  EXPECT_EQ(big.u[4][0], 0.0f);
  delete h;
  auto odd = Blobs(13, 9, 0.0f), odd2 = Blobs(13, 9, 0.5f);
  OpticalFlowProesman flow(13, 9);
  // Five requested levels on a 13 x 9 frame must still succeed.
  EXPECT_TRUE(flow.Proesman(odd.get(), odd2.get(), 10.0f, 5, 2, 0));
}

TEST(OpticalFlow, LevelsKeepTheCoarsestLevelAtLeastThreeByThree) {
  // Halving 1080 eight times gives 4, which is at least 3, but a ninth halving gives 2, so at most
  // 8 levels are used. A request for 4 is kept as it is. A 5 x 5 frame halves to 2 and gets 0
  // levels. A 6 x 40 frame halves once to width 3.
  EXPECT_EQ(OpticalFlowLevelsFor(1920, 1080, 20), 8u);
  EXPECT_EQ(OpticalFlowLevelsFor(1920, 1080, 4), 4u);
  EXPECT_EQ(OpticalFlowLevelsFor(5, 5, 3), 0u);
  EXPECT_EQ(OpticalFlowLevelsFor(6, 40, 3), 1u);
  EXPECT_EQ(OpticalFlowLevelsFor(2, 2, 3), 0u);
  auto tiny = Blobs(2, 2, 0.0f);
  OpticalFlowProesman flow(2, 2);
  // A 2 x 2 frame allows no level at all, yet asking for 20 levels must still succeed.
  EXPECT_TRUE(flow.Proesman(tiny.get(), tiny.get(), 30.0f, 20, 2, 0));
}

TEST(OpticalFlow, FramesOfDifferentSizesFail) {
  auto a = Blobs(12, 8, 0.0f), b = Blobs(12, 9, 0.0f);
  OpticalFlowProesman flow(12, 8);
  // The frames differ in height, and the second object's flow size differs from the frames, so
  // both calls must fail.
  EXPECT_FALSE(flow.Proesman(a.get(), b.get(), 30.0f, 1, 1, 0));
  OpticalFlowProesman wrongFlows(10, 8);
  EXPECT_FALSE(wrongFlows.Proesman(a.get(), a.get(), 30.0f, 1, 1, 0));
}

}  // namespace
