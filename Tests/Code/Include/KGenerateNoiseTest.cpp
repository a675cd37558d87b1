// The Generate tool's noise primitives against a float32 reference written apart from them in
// the shading-language style of their description, at a handful of points each; and their ranges,
// continuity and guarded settings.
#include "KGenerateNoise.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KGenerateNoise;

namespace {

// ---- a small float vector kit for the reference
struct v2 {
  // Plain float vectors for the reference only, kept apart from KVector2 and KVector3 so the
  // reference shares no arithmetic with the code under test.
  float x, y;
};
struct v3 {
  float x, y, z;
};
v2 operator+(v2 a, v2 b) { return {a.x + b.x, a.y + b.y}; }
v2 operator-(v2 a, v2 b) { return {a.x - b.x, a.y - b.y}; }
v2 operator*(float s, v2 a) { return {s * a.x, s * a.y}; }
v3 operator+(v3 a, v3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
v3 operator-(v3 a, v3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
v3 operator*(float s, v3 a) { return {s * a.x, s * a.y, s * a.z}; }
float dot(v2 a, v2 b) { return a.x * b.x + a.y * b.y; }
float dot(v3 a, v3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Fraction in [0, 1) for finite input, also below zero: −0.25 gives 0.75.
float fract(float v) { return v - std::floor(v); }
// Clamps to [0, 1], then applies the cubic 3f² − 2f³: 0.25 gives 0.15625 and 0.5 stays 0.5.
float smoothF(float f) {
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  return f * f * (3 - 2 * f);
}
// Rotates counter-clockwise by a radians.
v2 rot(v2 v, float a) { return {std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y}; }
v3 all(float s) { return {s, s, s}; }

// Four corners blended: c00, c10, c01, c11 by the smoothed fraction.
float blend(float c00, float c10, float c01, float c11, float fx, float fy) {
  const float u = smoothF(fx), v = smoothF(fy);
  const float bottom = c00 + (c10 - c00) * u, top = c01 + (c11 - c01) * u;
  return bottom + (top - bottom) * v;
}

// Corner hashes lie in [0, 1); the blend stays in that range, and 2x − 1 maps it to [−1, 1].
float refValueA(v2 p) {
  const auto h = [](float x, float y) { return fract(43758.23f * std::sin(15.32f * x + 35.78f * y)); };
  const float ix = std::floor(p.x), iy = std::floor(p.y);
  return 2 * blend(h(ix, iy), h(ix + 1, iy), h(ix, iy + 1), h(ix + 1, iy + 1), p.x - ix, p.y - iy) - 1;
}

float refValueB(v2 p) {
  const auto h = [](float x, float y) {
    // The product is formed in double from a float sine, and its fraction is taken before the cast
    // back to float.
    const double d = double(std::sin(12.9898f * x + 78.233f * y)) * 43758.5453;
    return float(d - std::floor(d));
  };
  const float ix = std::floor(p.x), iy = std::floor(p.y);
  return blend(h(ix, iy), h(ix + 1, iy), h(ix, iy + 1), h(ix + 1, iy + 1), p.x - ix, p.y - iy);
}

// Two hashes per corner, each shifted by −0.5, so every component lies in [−0.5, 0.5).
v2 refVector(v2 p) {
  const auto hx = [](float x, float y) {
    return fract(43758.23f * std::sin(56.328453f * x + 164.19798f + 24.118277f * y + 70.30501f)) - 0.5f;
  };
  const auto hy = [](float x, float y) { return fract(43758.23f * std::sin(11.55128f * x + 26.978119f * y)) - 0.5f; };
  const float ix = std::floor(p.x), iy = std::floor(p.y), fx = p.x - ix, fy = p.y - iy;
  return {blend(hx(ix, iy), hx(ix + 1, iy), hx(ix, iy + 1), hx(ix + 1, iy + 1), fx, fy),
          blend(hy(ix, iy), hy(ix + 1, iy), hy(ix, iy + 1), hy(ix + 1, iy + 1), fx, fy)};
}

// Two corner fractions mapped to [−1, 1) and turned by 0.7t; at t = 0 they are unturned.
v2 refHash(v2 i, float t) {
  const v2 h{fract(43758.547f * std::sin(127.1f * i.x + 311.7f * i.y)),
             fract(43758.547f * std::sin(269.5f * i.x + 183.3f * i.y))};
  return rot(2 * h - v2{1, 1}, 0.7f * t);
}

// A triangle lattice: i is the cell of the skewed point, a the offset from its first corner, o
// picks the middle corner by comparing a.x and a.y, and b and c are the offsets to the other two
// corners.
float refFlow2(v2 p, float t) {
  const float k1 = 0.36602542f, k2 = 0.21132487f;
  const v2 i{std::floor(p.x + (p.x + p.y) * k1), std::floor(p.y + (p.x + p.y) * k1)};
  v2 a = p - i + v2{(i.x + i.y) * k2, (i.x + i.y) * k2};
  const v2 o = a.x > a.y ? v2{1, 0} : v2{0, 1};
  v2 b = a - o + v2{k2, k2};
  v2 c = a - v2{1.4226497f, 1.4226497f};
  // All three offsets turn by −0.5t before the falloff and the dot products.
  a = rot(a, -0.5f * t);
  b = rot(b, -0.5f * t);
  c = rot(c, -0.5f * t);
  const float h[3] = {std::fmax(0.5f - dot(a, a), 0.f), std::fmax(0.5f - dot(b, b), 0.f), std::fmax(0.5f - dot(c, c), 0.f)};
  // The falloffs are combined into one weight hh², which scales the sum of all three dot products.
  const float hh = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
  return 100 * hh * hh * (dot(a, refHash(i, t)) + dot(b, refHash(i + o, t)) + dot(c, refHash(i + v2{1, 1}, t)));
}

// A single sine of the corner feeds three fractions; the first two turn by 0.5t, the third does
// not.
v3 refRotate3(v3 c, float t) {
  const float s = std::sin(dot(c, v3{17, 59.4f, 15}));
  const v2 g = rot(v2{fract(262144 * s) - 0.5f, fract(32768 * s) - 0.5f}, 0.5f * t);
  return {g.x, g.y, fract(2097152 * s) - 0.5f};
}

float refFlow3(v3 p, float t) {
  const v3 c{std::floor(p.x + (p.x + p.y + p.z) * 0.3333333f), std::floor(p.y + (p.x + p.y + p.z) * 0.3333333f),
             std::floor(p.z + (p.x + p.y + p.z) * 0.3333333f)};
  const v3 x0 = p - c + all((c.x + c.y + c.z) * 0.1666667f);
  // e compares the offset's components; i1 and i2 are scalars, so each corner step adds the same
  // amount to all three axes.
  const v3 e{x0.x >= x0.y ? 1.f : 0.f, x0.y >= x0.z ? 1.f : 0.f, 1.f};
  const v3 ezxy{e.z, e.x, e.y};
  const float i1 = dot(e, all(1) - ezxy), i2 = 1 - dot(all(1) - e, ezxy);
  const v3 x[4] = {x0, x0 - all(i1) + all(0.1666667f), x0 - all(i2) + all(0.3333334f), x0 - all(1.5000001f)};
  const v3 corner[4] = {c, c + all(i1), c + all(i2), c + all(1)};
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    // Corners farther than √0.6 add nothing; closer ones add (0.6 − d²)⁴ times the dot product.
    const float w = std::fmax(0.6f - dot(x[k], x[k]), 0.f);
    sum += w * w * w * w * dot(x[k], refRotate3(corner[k], t));
  }
  return 52 * sum;
}

// Two 3D flows at z = 1, the second at 2.13 times the scale and half strength, plus three times a
// 2D flow at a third of the scale.
float refFluid(v2 p, float t) {
  return refFlow3(v3{p.x, p.y, 1}, t) + 0.5f * refFlow3(2.13f * v3{p.x, p.y, 1}, t) + 3 * refFlow2(0.333f * p, t);
}

float refSimplex3(v3 P) {
  const float s = (P.x + P.y + P.z) * 0.33333334f;
  const v3 c{std::floor(P.x + s), std::floor(P.y + s), std::floor(P.z + s)};
  const v3 x0 = P - c + all((c.x + c.y + c.z) * 0.16666667f);
  v3 i1, i2;
  // i1 and i2 follow the ordering of x0's components, picking the two middle corners of the cell.
  if (x0.x >= x0.y) {
    if (x0.y >= x0.z) i1 = {1, 0, 0}, i2 = {1, 1, 0};
    else if (x0.x >= x0.z) i1 = {1, 0, 0}, i2 = {1, 0, 1};
    else i1 = {0, 0, 1}, i2 = {1, 0, 1};
  } else {
    if (x0.y < x0.z) i1 = {0, 0, 1}, i2 = {0, 1, 1};
    else if (x0.x < x0.z) i1 = {0, 1, 0}, i2 = {0, 1, 1};
    else i1 = {0, 1, 0}, i2 = {1, 1, 0};
  }
  const auto h = [](v3 v) { return 43758.547f * std::sin(dot(v, v3{12.9898f, 78.233f, 128.852f})); };
  const auto grad = [&h](v3 q) {
    v3 g{2 * fract(h(q)) - 1, 2 * fract(h(2.01f * q)) - 1, 2 * fract(h(2.02f * q)) - 1};
    const float l = std::sqrt(dot(g, g));
    // Gradients are normalised unless their length is 0, which avoids a division by zero.
    return l > 0 ? (1 / l) * g : g;
  };
  const v3 x[4] = {x0, x0 - i1 + all(0.16666667f), x0 - i2 + all(0.33333334f), x0 - all(0.5f)};
  const v3 corner[4] = {c, c + i1, c + i2, c + all(1)};
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    const float tk = 0.5f - dot(x[k], x[k]);
    // Corners with a negative 0.5 − d² are skipped.
    if (tk >= 0) sum += tk * tk * tk * tk * dot(x[k], grad(corner[k]));
  }
  return 96 * sum;
}

// n octaves; octave k has cell size d = s / 2^k, a shift of 200t/(k + 1) on both axes and weight
// d/s, e.g. s = 128, k = 2 gives d = 32 and weight 0.25.
float refPlasma(v2 p, float t, float s, int n, float period) {
  // Wraps a lattice index into [0, period): −1 with period 64 becomes 63.
  const auto wrap = [period](float i) { return i - period * std::floor(i / period); };
  const auto h = [](float x, float y) {
    return fract(43758.546875f * std::sin(std::fmod(12.9898f * x + 78.233f * y, 3.14159265f / 2)));
  };
  float sum = 0;
  for (int k = 0; k < n; ++k) {
    const float d = s / float(1 << k);
    const v2 r = (1 / d) * (p + v2{200 * t / float(k + 1), 200 * t / float(k + 1)});
    // Corners are the wrapped cell and its lower and left neighbours, blended with unsmoothed
    // bilinear weights.
    const float ix = wrap(std::floor(r.x)), iy = wrap(std::floor(r.y)), fx = fract(r.x), fy = fract(r.y);
    const float lx = wrap(ix - 1), ly = wrap(iy - 1);
    sum += (h(lx, ly) * (1 - fx) * (1 - fy) + h(lx, iy) * (1 - fx) * fy + h(ix, iy) * fx * fy +
            h(ix, ly) * fx * (1 - fy)) *
           d / s;
  }
  return sum;
}

// Searches a 5 by 5 block of cells, each with a point moved by t, and returns the distance plus
// the colour through the out array.
float refVoronoi(v2 p, float t, float w, float colour[3]) {
  const float ix = std::floor(p.x), iy = std::floor(p.y), fx = p.x - ix, fy = p.y - iy;
  // The distance starts at 8, beyond any point in the block, and is pulled down by each cell.
  float d = 8, col[3] = {0, 0, 0};
  for (int v = -2; v <= 2; ++v)
    for (int u = -2; u <= 2; ++u) {
      const float cx = ix + float(u), cy = iy + float(v);
      const float ox = fract(43758.547f * std::sin(127.1f * cx + 311.7f * cy));
      const float oy = fract(43758.547f * std::sin(269.5f * cx + 183.3f * cy));
      const v2 r{float(u) - fx + 0.5f + 0.5f * std::sin(12.5662f * ox + t - 6.2831f),
                 float(v) - fy + 0.5f + 0.5f * std::sin(12.5662f * oy + t - 6.2831f)};
      const float dist = std::sqrt(dot(r, r));
      const float z = 2.5f * fract(17.321f * std::sin(19.123f * std::cos(84.91f * cx + 1370.6901f * cy))) + 3.5f;
      const float c[3] = {(std::sin(z + 2) + 1) / 2, (std::sin(z + 3) + 1) / 2, (std::sin(z) + 1) / 2};
      // A smooth minimum of width w: h near 1 takes the new distance, and k subtracts a bump where
      // the two are close; the colour follows the same blend.
      const float h = smoothF(0.5f + 0.5f * (d - dist) / w);
      const float k = (1 - h) * h * w / (1 + 3 * w);
      d = d + (dist - d) * h - k;
      for (int i = 0; i < 3; ++i) col[i] = col[i] + (c[i] - col[i]) * h - k;
    }
  for (int i = 0; i < 3; ++i) colour[i] = col[i];
  return d;
}

// Five octaves, each sampling a 4 by 4 block of cells around the point with weights exp(−2d²) and
// cosine waves of frequency (no + 0.5)π.
float refWater(v2 p, float t, float no, float de) {
  float s = 1, h = 0;
  const float w = (no + 0.5f) * 3.14159265f;
  for (int octave = 0; octave < 5; ++octave) {
    const v2 q = s * p;
    const float lx = std::floor(q.x), ly = std::floor(q.y), fx = q.x - lx, fy = q.y - ly;
    float sum = 0, total = 0;
    for (int i = -2; i <= 1; ++i)
      for (int j = -2; j <= 1; ++j) {
        const float cx = lx - float(i), cy = ly - float(j);
        const float ha = fract(43758.23f * std::sin(56.328453f * cy + 164.19798f + 24.118277f * cx + 70.30501f)) - 0.5f;
        const float hb = fract(43758.23f * std::sin(26.978119f * cy + 11.55128f * cx)) - 0.5f;
        const float dx = fx + float(i) - hb, dy = fy + float(j) - ha;
        const float weight = std::exp(-2 * dx * dx - 2 * dy * dy);
        sum += weight * std::cos(w * ((de * hb + 0.1f) * dx + (de * ha + 1) * dy));
        total += weight;
      }
    // The normalised sum's size is divided by the octave scale, which grows by 2.2 each octave.
    h += std::fabs(sum / total) / s;
    s *= 2.2f;
    // s is at least 2.2 here, so 0.1 − s is negative and never zero; after the first octave k =
    // 0.2t / −2.1.
    const float k = 0.2f * t / (0.1f - s);
    p.x += -0.01f * h * h + 0.1f * k;
    p.y += 0.07f * h * h + k;
  }
  return h;
}

// Five points, some negative and some past 10, paired by index with five phases; kTol is an
// absolute tolerance.
const v2 kPoints[] = {{0.3f, 0.7f}, {-1.25f, 2.5f}, {3.9f, -0.45f}, {12.1f, 7.77f}, {-6.6f, -3.3f}};
const float kPhases[] = {0.0f, 0.4f, 1.7f, -2.2f, 3.0f};
constexpr float kTol = 1e-5f;

KVector2 K(v2 p) { return KVector2(p.x, p.y); }

}  // namespace

// Each 2D primitive is compared with its reference at every point; SmoothVoronoi gives the
// distance in x and the first and third colour channels in y and w.
TEST(KGenerateNoiseTest, TwoDimensionalPrimitivesMatchTheReference) {
  for (size_t n = 0; n < std::size(kPoints); ++n) {
    const v2 p = kPoints[n];
    const float t = kPhases[n];
    SCOPED_TRACE(n);
    EXPECT_NEAR(ValueNoiseA(K(p)), refValueA(p), kTol);
    EXPECT_NEAR(ValueNoiseB(K(p)), refValueB(p), kTol);
    const KVector2 v = VectorNoise2(K(p));
    const v2 r = refVector(p);
    EXPECT_NEAR(v.x, r.x, kTol);
    EXPECT_NEAR(v.y, r.y, kTol);
    // The turning hash is fed the integer corner of the point, as the flows use it.
    const KVector2 h = HashRotate2(KVector2(std::floor(p.x), std::floor(p.y)), t);
    const v2 rh = refHash({std::floor(p.x), std::floor(p.y)}, t);
    EXPECT_NEAR(h.x, rh.x, kTol);
    EXPECT_NEAR(h.y, rh.y, kTol);
    EXPECT_NEAR(SimplexFlow2(K(p), t), refFlow2(p, t), kTol);
    EXPECT_NEAR(FluidNoise(K(p), t), refFluid(p, t), kTol);
    EXPECT_NEAR(WaterNoise(K(p), t, 0.3f, 4.0f), refWater(p, t, 0.3f, 4.0f), kTol);
    // Plasma with scale 128, four octaves and period 64 on both axes.
    EXPECT_NEAR(PlasmaNoise(K(p), t, 128.0f, 4, KVector2(64, 64)), refPlasma(p, t, 128.0f, 4, 64.0f), kTol);
    float colour[3];
    const KVector4 w = SmoothVoronoi(K(p), t, 0.679f);
    EXPECT_NEAR(w.x, refVoronoi(p, t, 0.679f, colour), kTol);
    EXPECT_NEAR(w.y, colour[0], kTol);
    EXPECT_NEAR(w.w, colour[2], kTol);
  }
}

// z is 1.3 times the phase, so the third coordinate also varies between points.
TEST(KGenerateNoiseTest, ThreeDimensionalPrimitivesMatchTheReference) {
  for (size_t n = 0; n < std::size(kPoints); ++n) {
    const v3 p{kPoints[n].x, kPoints[n].y, kPhases[n] * 1.3f};
    const float t = kPhases[n];
    SCOPED_TRACE(n);
    EXPECT_NEAR(SimplexNoise3(KVector3(p.x, p.y, p.z)), refSimplex3(p), kTol);
    EXPECT_NEAR(SimplexFlow3(KVector3(p.x, p.y, p.z), t), refFlow3(p, t), kTol);
    const KVector3 g = RandomRotate3(KVector3(std::floor(p.x), std::floor(p.y), std::floor(p.z)), t);
    const v3 rg = refRotate3({std::floor(p.x), std::floor(p.y), std::floor(p.z)}, t);
    // Only the x and z parts of RandomRotate3 are compared.
    EXPECT_NEAR(g.x, rg.x, kTol);
    EXPECT_NEAR(g.z, rg.z, kTol);
  }
}

// Over a grid of points, value noise A stays within [−1, 1] and B within [0, 1].
TEST(KGenerateNoiseTest, RangesContinuityAndGuardedSettings) {
  for (float x = -3.0f; x < 3.0f; x += 0.173f)
    for (float y = -2.0f; y < 2.0f; y += 0.219f) {
      const float a = ValueNoiseA(KVector2(x, y)), b = ValueNoiseB(KVector2(x, y));
      EXPECT_TRUE(a >= -1.0f && a <= 1.0f);
      EXPECT_TRUE(b >= 0.0f && b <= 1.0f);
    }
  // Continuous across a lattice line.
  EXPECT_NEAR(ValueNoiseA(KVector2(2.0f - 1e-4f, 0.5f)), ValueNoiseA(KVector2(2.0f, 0.5f)), 1e-3f);
  EXPECT_NEAR(ValueNoiseB(KVector2(0.5f, -1e-4f)), ValueNoiseB(KVector2(0.5f, 0.0f)), 1e-3f);
  // Plasma: no octaves or no scale gives 0; the lattice repeats with the period.
  EXPECT_EQ(PlasmaNoise(KVector2(1, 2), 0.5f, 128.0f, 0, KVector2(8, 8)), 0.0f);
  EXPECT_EQ(PlasmaNoise(KVector2(1, 2), 0.5f, 0.0f, 4, KVector2(8, 8)), 0.0f);
  // With scale 1 and one octave the cells are 1 wide, so shifting by +8 and −16 moves by whole
  // periods of 8 and gives the same value up to float rounding.
  EXPECT_NEAR(PlasmaNoise(KVector2(3.3f, 1.1f), 0.0f, 1.0f, 1, KVector2(8, 8)),
              PlasmaNoise(KVector2(3.3f + 8.0f, 1.1f - 16.0f), 0.0f, 1.0f, 1, KVector2(8, 8)), 1e-4f);
  // No smoothing: the plain distance to the nearest cell point, for 0 and at 1 + 3w = 0 alike.
  for (const float w : {0.0f, -1.0f / 3.0f, -1.0f}) {
    const KVector4 r = SmoothVoronoi(KVector2(0.37f, 5.2f), 0.0f, w);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w)) << w;
    EXPECT_NEAR(r.x, SmoothVoronoi(KVector2(0.37f, 5.2f), 0.0f, 1e-6f).x, 1e-3f) << w;
  }
  // At t = 0 the turning gradients are unturned.
  const KVector2 h = HashRotate2(KVector2(3, 4), 0.0f);
  EXPECT_NEAR(h.x, 2.0f * (43758.547f * std::sin(127.1f * 3 + 311.7f * 4) -
                           std::floor(43758.547f * std::sin(127.1f * 3 + 311.7f * 4))) - 1.0f,
              1e-4f);
}
