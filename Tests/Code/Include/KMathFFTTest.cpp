// The small transform: tables, a constant, a single tone, mirror symmetry, and CopyIn refusing
// more values than points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KMathFFT.h"

TEST(KMathFFTTest, TablesAndLevels) {
  EXPECT_EQ(KFft(1024, 0).Levels(), 10);
  EXPECT_EQ(KFft(1, 0).Levels(), 0);
  EXPECT_EQ(KFft(100, 0).Size(), 128);
  EXPECT_EQ(KFft(0, 0).Size(), 1);
}

TEST(KMathFFTTest, ConstantToneAndSymmetry) {
  const int n = 64;
  KFft fft(n, 0);
  std::vector<double> values(n, 0.5);
  fft.CopyIn(values.data(), n);
  fft.Transform();
  EXPECT_NEAR(fft.GetIntensity(0), 0.5 * n / 8.0, 1e-9);
  for (int k = 1; k < n; ++k) EXPECT_NEAR(fft.GetIntensity(k), 0.0, 1e-9) << k;

  // cos(2 pi 5 i / n) puts n/2 into bins 5 and n - 5; a real row is mirror-symmetric.
  for (int i = 0; i < n; ++i) values[size_t(i)] = std::cos(2.0 * M_PI * 5.0 * i / n) + 0.3 * std::sin(2.0 * M_PI * 9.0 * i / n);
  fft.CopyIn(values.data(), n);
  fft.Transform();
  EXPECT_NEAR(fft.At(5).re, n / 2.0, 1e-9);
  EXPECT_NEAR(fft.At(9).im, -0.3 * n / 2.0, 1e-9);
  for (int k = 1; k < n; ++k) EXPECT_NEAR(fft.GetIntensity(k), fft.GetIntensity(n - k), 1e-9) << k;

  // Fewer values are padded with zeros; more than the size change nothing.
  std::vector<double> ones(n + 1, 1.0);
  fft.CopyIn(ones.data(), 4);
  fft.Transform();
  EXPECT_NEAR(fft.At(0).re, 4.0, 1e-12);
  fft.CopyIn(ones.data(), n + 1);
  EXPECT_NEAR(fft.At(0).re, 4.0, 1e-12);
}
