// The shading library's helpers, its random source and its noises: published values of the
// generator, the first value-table entry, lattice-point properties and the spline's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shd_math.h"
#include "shd_noise.h"
#include "shd_rand.h"

namespace {

TEST(ShdMath, FractModClampAndSteps) {
  // fract and mod follow floor, so negative inputs give results in [0, 1) rather than negative
  // remainders.
  EXPECT_EQ(fract(-2.0), 0.0);
  EXPECT_DOUBLE_EQ(fract(-0.25), 0.75);
  EXPECT_DOUBLE_EQ(fract(2.25), 0.25);
  EXPECT_DOUBLE_EQ(mod(-0.25, 1.0), 0.75);
  EXPECT_DOUBLE_EQ(mod(5.5, 2.0), 1.5);
  EXPECT_EQ(clamp(-1.0, 0.0, 1.0), 0.0);
  EXPECT_EQ(clamp(2.0, 0.0, 1.0), 1.0);
  // step returns 1 once x reaches the edge, including equality.
  EXPECT_EQ(step(0.5, 0.5), 1.0);
  EXPECT_EQ(step(0.5, 0.4), 0.0);
  EXPECT_EQ(smoothstep(0.0, 1.0, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(smoothstep(0.0, 2.0, 1.0), 0.5);
  // smoothstepd is the slope of smoothstep: at t = 0.5 it is 6 t (1 - t) = 1.5, and at the end
  // point it is 0.
  EXPECT_DOUBLE_EQ(smoothstepd(0.0, 1.0, 0.5), 1.5);
  EXPECT_EQ(smoothstepd(0.0, 1.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(bias(0.5, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(gain(0.5, 0.3), 0.3);
  EXPECT_DOUBLE_EQ(pulse(0.2, 0.8, 0.1, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(sintergral(2.5, 0.1), 2.0 * 0.8 + 0.4);
  const double n[3] = {0, 0, 1}, i[3] = {0, 0, 2};
  double out[3];
  // The incident vector points the same way as n, so the result is n flipped, with z = -1.
  faceforward(out, n, i);
  EXPECT_EQ(out[2], -1.0);
}

TEST(ShdMath, SplineEndsClampAndShortKnots) {
  const double knots[6] = {3.0, 1.0, 4.0, 1.5, 9.0, 2.0};
  // Fewer than 4 knots give 0. With 6 knots the curve runs from knots[1] at 0 to knots[4] at 1,
  // and arguments outside [0, 1] clamp to the ends.
  EXPECT_EQ(spline(0.5, 3, knots), 0.0);
  EXPECT_NEAR(spline(1.0, 6, knots), knots[4], 1e-8);
  EXPECT_NEAR(spline(0.0, 6, knots), knots[1], 1e-8);
  EXPECT_EQ(spline(7.0, 6, knots), spline(1.0, 6, knots));
  EXPECT_EQ(spline(-3.0, 6, knots), spline(0.0, 6, knots));
  // A straight line of knots stays straight (up to the 1e-10 basis terms).
  const double line[4] = {0, 1, 2, 3};
  // Four knots give one segment from 1 to 2, so 0.25 maps to 1.25.
  EXPECT_NEAR(spline(0.25, 4, line), 1.25, 1e-8);
  const double triples[12] = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5};
  double out[3];
  // Four knot triples give one segment, and at 1 it ends on the third triple, (2, 3, 4).
  Cspline(out, 1.0, 4, triples);
  EXPECT_NEAR(out[0], 2.0, 1e-8);
  EXPECT_NEAR(out[1], 3.0, 1e-8);
  EXPECT_NEAR(out[2], 4.0, 1e-8);
}

// A never-seeded generator: run in a fresh process so that no table build has seeded it yet.
TEST(ShdRand, UnseededMatchesPublishedSequenceAndSeed4357) {
  // The threadsafe style re-runs the test binary for the child, so the generator there has not yet
  // been seeded by any earlier table build.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // After seeding with 4357 and skipping three draws, the next 700 outputs must repeat the
  // unseeded run after its first three. This shows that an unseeded generator starts from that
  // seed.
  EXPECT_EXIT(
      {
        const bool first = genrand() == 3510405877u && genrand() == 4290933890u && genrand() == 2191955339u;
        std::vector<uint32_t> unseeded;
        for (int i = 0; i < 700; i++) unseeded.push_back(genrand());
        sgenrand(4357u);
        for (int i = 0; i < 3; i++) genrand();
        bool same = true;
        for (int i = 0; i < 700; i++) same = same && genrand() == unseeded[size_t(i)];
        std::exit(first && same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ShdNoise, Catrom2TableEnds) {
  // The filter is 1 at zero and exactly 0 from just below 4 upward, including huge inputs. Between
  // those ends it is positive at 0.25 and negative at 2.25.
  EXPECT_DOUBLE_EQ(catrom2(0.0), 1.0);
  for (double d : {3.995, 3.999, 4.0, 5.0, 1e9}) EXPECT_EQ(catrom2(d), 0.0) << d;
  EXPECT_DOUBLE_EQ(catrom2(1.0), 0.0);
  EXPECT_GT(catrom2(0.25), 0.0);
  EXPECT_LT(catrom2(2.25), 0.0);
}

TEST(ShdNoise, ValueTableAndValueNoiseAtLatticePoints) {
  // vnoise is called first so that the value table exists before it is read.
  EXPECT_NE(vnoise(0.3, 0.2, 0.1), 0.0);
  const double* tab = shd_noise_valueTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_NEAR(tab[0], -0.507783141689274, 1e-14);
  const std::vector<double> before(tab, tab + 256);
  const unsigned char* perm = shd_noise_perm();
  // Mirrors the permutation hash. The & 255 mask wraps negative lattice coordinates, for example
  // -7 becomes 249. At integer points value noise must return that table entry.
  auto index = [perm](int x, int y, int z) {
    return perm[(x + perm[(y + perm[z & 255]) & 255]) & 255];
  };
  for (int z : {-3, 0, 5})
    for (int y : {-1, 2})
      for (int x : {-7, 0, 11}) EXPECT_NEAR(vnoise(x, y, z), tab[index(x, y, z)], 1e-8);
  // The convolution noise builds the same table a second time.
  const double c = vcnoise(0.5, 1.5, -2.25);
  EXPECT_TRUE(std::isfinite(c));
  // Rebuilding the table for vcnoise must reproduce all 256 entries exactly.
  for (int i = 0; i < 256; i++) EXPECT_EQ(tab[i], before[size_t(i)]);
}

TEST(ShdNoise, GradientNoisesZeroOnLatticeAndBounded) {
  for (int z : {-4, 0, 3})
    for (int y : {-2, 1})
      for (int x : {-9, 0, 17}) {
        // Each gradient noise vanishes at lattice points, where every offset from the cell corner
        // is zero.
        EXPECT_NEAR(gnoise(x, y, z), 0.0, 1e-12);
        const double v3[3] = {double(x), double(y), double(z)};
        EXPECT_NEAR(pnoise3(v3), 0.0, 1e-12);
        EXPECT_NEAR(pnoise2(v3), 0.0, 1e-12);
        EXPECT_NEAR(pnoise1(x), 0.0, 1e-12);
      }
  double spread = 0.0;
  for (int i = 0; i < 500; i++) {
    const double v[3] = {i * 0.173 - 40.0, i * 0.291, -i * 0.057};
    const double values[] = {pnoise1(v[0]), pnoise2(v), pnoise3(v), gnoise(v[0], v[1], v[2]),
                             vnoise(v[0], v[1], v[2]), scnoise(v[0], v[1], v[2]), gvnoise(v[0], v[1], v[2])};
    for (double n : values) {
      ASSERT_TRUE(std::isfinite(n));
      EXPECT_LE(std::fabs(n), 2.0);
    }
    spread = std::max(spread, std::fabs(values[2]));
  }
  // The spread check ensures pnoise3 is not simply zero everywhere.
  EXPECT_GT(spread, 0.1);
  const double v[3] = {0.3, 0.7, 0.1};
  // pnoise dispatches on dimension: 0 gives 0, 1 and 2 pick the 1D and 2D noises, and 7 falls
  // through to the 3D noise.
  EXPECT_EQ(pnoise(v, 0), 0.0);
  EXPECT_EQ(pnoise(v, 1), pnoise1(0.3));
  EXPECT_EQ(pnoise(v, 2), pnoise2(v));
  EXPECT_EQ(pnoise(v, 7), pnoise3(v));
  // gvnoise must equal a fixed 0.3 / 0.7 blend of value and gradient noise.
  EXPECT_DOUBLE_EQ(gvnoise(0.3, 0.7, 0.1), 0.3 * vnoise(0.3, 0.7, 0.1) + 0.7 * gnoise(0.3, 0.7, 0.1));
}

// Coordinates no cell index holds read cell 0 rather than overflowing the index.
TEST(ShdNoise, CoordinatesBeyondAnyCellStayDefined) {
  // 3e9 lies beyond a 32-bit int, and ±1e300 and NaN have no integer cell at all.
  for (double c : {1e300, -1e300, std::nan(""), 3e9}) {
    const double v[3] = {c, 0.5, 0.25};
    EXPECT_TRUE(std::isfinite(pnoise3(v))) << c;
    EXPECT_TRUE(std::isfinite(pnoise1(c))) << c;
    // The volatile sink forces these noises to run even though their results are not checked.
    volatile double sink = gnoise(0.5, c, 0.25) + vnoise(c, 0.5, 0.25) + scnoise(c, 0.5, 0.25);
    (void)sink;
  }
}

TEST(ShdNoise, NoisesAreContinuousAcrossCells) {
  for (double x : {-1.0, 0.0, 2.0}) {
    // Each x is an integer cell boundary. Points 1e-7 either side must agree within 1e-5.
    const double e = 1e-7;
    EXPECT_NEAR(vnoise(x - e, 0.4, 0.6), vnoise(x + e, 0.4, 0.6), 1e-5);
    EXPECT_NEAR(gnoise(x - e, 0.4, 0.6), gnoise(x + e, 0.4, 0.6), 1e-5);
    const double a[3] = {x - e, 0.4, 0.6}, b[3] = {x + e, 0.4, 0.6};
    EXPECT_NEAR(pnoise3(a), pnoise3(b), 1e-5);
  }
}

}  // namespace
