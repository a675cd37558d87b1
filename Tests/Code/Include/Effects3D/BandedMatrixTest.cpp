#include "Effects3D/BandedMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BandedMatrixTest, OnlyTheBandsHoldElements) {
  BandedMatrix<float> m(5, 1, 1);
  EXPECT_EQ(m.getSize(), 5);
  EXPECT_EQ(m.getLBands(), 1);
  EXPECT_EQ(m.getUBands(), 1);
  EXPECT_EQ(m(0, 3), 0.0f);
  m(0, 3) = 7.0f;  // outside the bands: no effect
  EXPECT_EQ(m(0, 3), 0.0f);
  m(3, 2) = 4.0f;  // first lower band, at index col
  EXPECT_EQ(m.getLBand(0)[2], 4.0f);
  m(1, 2) = 5.0f;  // first upper band, at index row
  EXPECT_EQ(m.getUBand(0)[1], 5.0f);
  m(4, 4) = 6.0f;
  EXPECT_EQ(m.getDBand()[4], 6.0f);
  EXPECT_EQ(m.getLBandMax(0), 4);
  EXPECT_EQ(m.getLBand(1), nullptr);
  EXPECT_EQ(m.getUBand(-1), nullptr);
  m(7, 7) = 1.0f;  // outside the matrix: no effect either
  EXPECT_EQ(m(7, 7), 0.0f);

  const BandedMatrix<float> copy = m;
  EXPECT_EQ(copy(3, 2), 4.0f);
  m.setIdentity();
  EXPECT_EQ(m(3, 2), 0.0f);
  EXPECT_EQ(m(2, 2), 1.0f);
  EXPECT_EQ(copy(3, 2), 4.0f);
  m.setZero();
  EXPECT_EQ(m(2, 2), 0.0f);
}

TEST(BandedMatrixTest, CholeskySolvesASymmetricBandedSystem) {
  // A tridiagonal (2, -1) matrix with an extra band, stored with a spare band as the fit does.
  const int n = 6;
  BandedMatrix<double> N(n, 3, 3);
  for (int i = 0; i < n; ++i) {
    N(i, i) = 6.0;
    if (i + 1 < n) N(i, i + 1) = N(i + 1, i) = -2.0;
    if (i + 2 < n) N(i, i + 2) = N(i + 2, i) = 1.0;
  }
  const BandedMatrix<double> original = N;
  const double x[n][2] = {{1, -1}, {2, 0.5}, {-3, 2}, {0.25, 4}, {5, -2}, {-1, 1}};
  double B[n * 2] = {};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 2; ++c) B[i * 2 + c] += original(i, j) * x[j][c];
  ASSERT_TRUE(choleskyFactor(N));
  // The lower triangle holds L and the upper Lᵀ, with N = L·Lᵀ.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += (k <= i ? N(i, k) : 0.0) * (k <= j ? N(j, k) : 0.0);
      EXPECT_NEAR(sum, original(i, j), 1e-12) << i << "," << j;
      if (j > i) {
        EXPECT_EQ(N(i, j), N(j, i));
      }
    }
  ASSERT_TRUE(solveLower(N, B, 2));
  ASSERT_TRUE(solveUpper(N, B, 2));
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c) EXPECT_NEAR(B[i * 2 + c], x[i][c], 1e-12);
}

TEST(BandedMatrixTest, FailuresAreReported) {
  BandedMatrix<double> indefinite(3, 1, 1);
  indefinite(0, 0) = 1.0;
  indefinite(1, 1) = -1.0;
  indefinite(2, 2) = 1.0;
  EXPECT_FALSE(choleskyFactor(indefinite));

  BandedMatrix<double> notANumber(2, 1, 1);
  notANumber(0, 0) = std::nan("");
  notANumber(1, 1) = 1.0;
  EXPECT_FALSE(choleskyFactor(notANumber));

  BandedMatrix<float> tiny(2, 1, 1);
  tiny(0, 0) = 1.0f;
  tiny(1, 1) = 1e-5f;
  float B[2] = {1.0f, 1.0f};
  EXPECT_FALSE(solveLower(tiny, B, 1));
  EXPECT_FALSE(solveUpper(tiny, B, 1));
}
