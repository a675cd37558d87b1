/*
 * Hashed lattice, simplex, cellular and octave noise as pure functions of a point and a phase t.
 * Each pattern hashes integer lattice cells with sine-based fractional hashes, then blends the
 * corner values. Lattice blends four corners bilinearly with a smoothed weight. The simplex
 * variants sum radial falloff kernels over three or four corners. SmoothVoronoi takes a smooth
 * minimum over a 5 x 5 cell neighbourhood. FluidNoise layers two SimplexFlow3 calls and one
 * SimplexFlow2 at different scales, and no function keeps state between calls.
 */
#include "KGenerateNoise.h"

#include <algorithm>
#include <cmath>

namespace KGenerateNoise {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The fractional part taken with floor, so negatives count upwards: -0.25 gives 0.75.
inline float Fract(float v) { return v - std::floor(v); }

inline float Smooth(float f) {
  f = std::min(std::max(f, 0.0f), 1.0f);
  return (3.0f - 2.0f * f) * f * f;
}

inline float Mix(float a, float b, float t) { return a + (b - a) * t; }

inline KVector2 Floor(KVector2 p) { return KVector2(std::floor(p.x), std::floor(p.y)); }

// Counter-clockwise by a radians: (1, 0) turned by kPi / 2 gives (0, 1) up to rounding.
inline KVector2 Rotate(KVector2 v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return KVector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// Bilinear blend of a corner function over the lattice cell of p, weighted by the smoothed fraction.
template <class T, class Hash>
T Lattice(KVector2 p, Hash hash) {
  const KVector2 i = Floor(p);
  // u and v weigh the far corners: p = (2.25, 0.5) takes the cell (2, 0), u = Smooth(0.25) =
  // 0.15625 and v = 0.5.
  const float u = Smooth(p.x - i.x), v = Smooth(p.y - i.y);
  const T a = hash(i), b = hash(i + KVector2(1, 0)), c = hash(i + KVector2(0, 1)), d = hash(i + KVector2(1, 1));
  // The four weights sum to 1, so the result is an affine blend of the corner values for any T
  // that supports scaling and addition.
  return a * ((1.0f - u) * (1.0f - v)) + b * (u * (1.0f - v)) + c * ((1.0f - u) * v) + d * (u * v);
}

inline float Dot(const KVector3& a, const KVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline KVector3 Floor(const KVector3& p) { return KVector3(std::floor(p.x), std::floor(p.y), std::floor(p.z)); }

inline KVector3 Plus(const KVector3& v, float s) { return KVector3(v.x + s, v.y + s, v.z + s); }

// Wraps a lattice index into 0 .. period - 1; no wrap without a period.
inline float Wrap(float i, float period) { return period > 0.0f ? i - period * std::floor(i / period) : i; }

}  // namespace

float ValueNoiseA(KVector2 p) {
  // The hash is a fractional part in 0..1, and 2v - 1 maps the blend to -1..1.
  const float v = Lattice<float>(p, [](KVector2 i) { return Fract(43758.23f * std::sin(15.32f * i.x + 35.78f * i.y)); });
  return 2.0f * v - 1.0f;
}

float ValueNoiseB(KVector2 p) {
  return Lattice<float>(p, [](KVector2 i) {
    // The product and its floor are taken in double, so the fraction comes from a wider product
    // than ValueNoiseA's float one.
    const double h = 43758.5453 * double(std::sin(12.9898f * i.x + 78.233f * i.y));
    return float(h - std::floor(h));
  });
}

KVector2 VectorNoise2(KVector2 p) {
  return Lattice<KVector2>(p, [](KVector2 i) {
    // Each component is a hashed fraction shifted by -0.5, so each axis of the blend stays within
    // -0.5..0.5.
    return KVector2(Fract(43758.23f * std::sin(56.328453f * i.x + 164.19798f + 24.118277f * i.y + 70.30501f)) - 0.5f,
                    Fract(43758.23f * std::sin(11.55128f * i.x + 26.978119f * i.y)) - 0.5f);
  });
}

KVector2 HashRotate2(KVector2 i, float t) {
  const KVector2 h(Fract(43758.547f * std::sin(127.1f * i.x + 311.7f * i.y)),
                   Fract(43758.547f * std::sin(269.5f * i.x + 183.3f * i.y)));
  // Both hashes map to -1..1, and the turn by 0.7 t spins every corner gradient at the same rate
  // without changing its length.
  return Rotate(KVector2(2.0f * h.x - 1.0f, 2.0f * h.y - 1.0f), 0.7f * t);
}

float SimplexFlow2(KVector2 p, float t) {
  // Shifts both coordinates by their sum times a fixed factor before flooring to pick the cell i;
  // unskew shifts back to give a0, p's offset from the cell's first corner.
  const float skew = (p.x + p.y) * 0.36602542f;
  const KVector2 i = Floor(KVector2(p.x + skew, p.y + skew));
  const float unskew = (i.x + i.y) * 0.21132487f;
  const KVector2 a0(p.x - i.x + unskew, p.y - i.y + unskew);
  // The larger component of a0 picks which of the cell's two triangles holds p: a0 = (0.6, 0.2)
  // takes o = (1, 0).
  const KVector2 o = a0.x > a0.y ? KVector2(1, 0) : KVector2(0, 1);
  const KVector2 b0(a0.x - o.x + 0.21132487f, a0.y - o.y + 0.21132487f);
  const KVector2 c0(a0.x - 1.4226497f, a0.y - 1.4226497f);
  // The offsets turn by -0.5 t while the gradients turn by 0.7 t, so the field changes with t over
  // a fixed lattice.
  const KVector2 a = Rotate(a0, -0.5f * t), b = Rotate(b0, -0.5f * t), c = Rotate(c0, -0.5f * t);
  // A corner's weight reaches 0 at squared distance 0.5 and stays 0 beyond.
  const float h0 = std::max(0.5f - a * a, 0.0f), h1 = std::max(0.5f - b * b, 0.0f), h2 = std::max(0.5f - c * c, 0.0f);
  const float hh = h0 * h0 + h1 * h1 + h2 * h2;
  // The squared weights are summed into hh first and applied once to the summed gradient products,
  // so a corner of weight 0 still adds its term to n.
  const float n = a * HashRotate2(i, t) + b * HashRotate2(i + o, t) + c * HashRotate2(i + KVector2(1, 1), t);
  return 100.0f * hh * hh * n;
}

KVector3 RandomRotate3(KVector3 c, float t) {
  const float s = std::sin(Dot(c, KVector3(17.0f, 59.4f, 15.0f)));
  // One sine feeds all three components, each a fraction at a different scale shifted to
  // -0.5..0.5; only x and y turn with t, by 0.5 t.
  const KVector2 g = Rotate(KVector2(Fract(262144.0f * s) - 0.5f, Fract(32768.0f * s) - 0.5f), 0.5f * t);
  return KVector3(g.x, g.y, Fract(2097152.0f * s) - 0.5f);
}

float SimplexFlow3(KVector3 p, float t) {
  const KVector3 c = Floor(Plus(p, (p.x + p.y + p.z) * 0.3333333f));
  const KVector3 x0 = Plus(p - c, (c.x + c.y + c.z) * 0.1666667f);
  // e flags x0.x >= x0.y and x0.y >= x0.z, r is e rotated, and i1 and i2 are single numbers added
  // to every axis: x0 = (0.5, 0.3, 0.1) gives e = r = (1, 1, 1), i1 = 0 and i2 = 1.
  const KVector3 e(x0.x >= x0.y ? 1.0f : 0.0f, x0.y >= x0.z ? 1.0f : 0.0f, 1.0f);
  const KVector3 r(e.z, e.x, e.y);
  const float i1 = Dot(e, KVector3(1.0f - r.x, 1.0f - r.y, 1.0f - r.z));
  const float i2 = 1.0f - Dot(KVector3(1.0f - e.x, 1.0f - e.y, 1.0f - e.z), r);
  const KVector3 x[4] = {x0, Plus(x0, -i1 + 0.1666667f), Plus(x0, -i2 + 0.3333334f), Plus(x0, -1.5000001f)};
  const KVector3 corner[4] = {c, Plus(c, i1), Plus(c, i2), Plus(c, 1.0f)};
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    // The falloff ends at squared distance 0.6 here, against 0.5 in SimplexNoise3.
    const float w = std::max(0.6f - Dot(x[k], x[k]), 0.0f);
    const float w2 = w * w;
    sum += w2 * w2 * Dot(x[k], RandomRotate3(corner[k], t));
  }
  return 52.0f * sum;
}

float FluidNoise(KVector2 p, float t) {
  // The two 3D layers read fixed z slices, 1 and 2.13; the second counts half, and the 2D flow at
  // a third of the scale counts three times.
  return SimplexFlow3(KVector3(p.x, p.y, 1.0f), t) + 0.5f * SimplexFlow3(KVector3(2.13f * p.x, 2.13f * p.y, 2.13f), t) +
         3.0f * SimplexFlow2(KVector2(0.333f * p.x, 0.333f * p.y), t);
}

namespace {

KVector3 SimplexGradient(const KVector3& c) {
  const auto h = [](const KVector3& v) { return 43758.547f * std::sin(Dot(v, KVector3(12.9898f, 78.233f, 128.852f))); };
  // Three hashes of c at slightly scaled inputs give -1..1 per axis; an all-zero vector is
  // returned as it is instead of being divided by 0.
  const KVector3 g(2.0f * Fract(h(c)) - 1.0f, 2.0f * Fract(h(2.01f * c)) - 1.0f, 2.0f * Fract(h(2.02f * c)) - 1.0f);
  const float length = std::sqrt(Dot(g, g));
  return length > 0.0f ? KVector3(g.x / length, g.y / length, g.z / length) : g;
}

}  // namespace

float SimplexNoise3(KVector3 P) {
  const KVector3 c = Floor(Plus(P, (P.x + P.y + P.z) * 0.33333334f));
  const KVector3 x0 = Plus(P - c, (c.x + c.y + c.z) * 0.16666667f);
  KVector3 i1, i2;
  // i1 steps along x0's largest component and i2 along its two largest: x0 = (0.2, 0.5, 0.1) ends
  // in the last branch with i1 = (0, 1, 0) and i2 = (1, 1, 0).
  if (x0.x >= x0.y) {
    if (x0.y >= x0.z) i1 = KVector3(1, 0, 0), i2 = KVector3(1, 1, 0);
    else if (x0.x >= x0.z) i1 = KVector3(1, 0, 0), i2 = KVector3(1, 0, 1);
    else i1 = KVector3(0, 0, 1), i2 = KVector3(1, 0, 1);
  } else {
    if (x0.y < x0.z) i1 = KVector3(0, 0, 1), i2 = KVector3(0, 1, 1);
    else if (x0.x < x0.z) i1 = KVector3(0, 1, 0), i2 = KVector3(0, 1, 1);
    else i1 = KVector3(0, 1, 0), i2 = KVector3(1, 1, 0);
  }
  const KVector3 x[4] = {x0, Plus(x0 - i1, 0.16666667f), Plus(x0 - i2, 0.33333334f), Plus(x0, -0.5f)};
  const KVector3 corner[4] = {c, c + i1, c + i2, Plus(c, 1.0f)};
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const float tk = 0.5f - Dot(x[k], x[k]);
    // A corner at squared distance 0.5 or more adds nothing, and skipping it also skips its
    // gradient hash.
    if (tk < 0.0f) continue;
    const float t2 = tk * tk;
    sum += t2 * t2 * Dot(x[k], SimplexGradient(corner[k]));
  }
  return 96.0f * sum;
}

float PlasmaNoise(KVector2 p, float t, float s, int n, KVector2 period) {
  // A zero, NaN or infinite scale returns 0 before any division by s; n at or below 0 leaves the
  // loop empty and also gives 0.
  if (!(std::fabs(s) > 0.0f) || !std::isfinite(s)) return 0.0f;
  const auto hash = [](float x, float y) {
    // fmod keeps the sign of its first argument, so negative lattice sums reach the sine as
    // negative reduced arguments.
    return Fract(43758.546875f * std::sin(std::fmod(12.9898f * x + 78.233f * y, kPi / 2.0f)));
  };
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    // Each octave halves the cell size, d = s, s / 2, s / 4, and its value counts d / s, so octave
    // k weighs 2^-k.
    const float d = s / std::ldexp(1.0f, k);
    // Later octaves drift more slowly: octave k shifts both axes by 200 t / (k + 1).
    const float shift = 200.0f * t / float(k + 1);
    const KVector2 r((p.x + shift) / d, (p.y + shift) / d);
    // Wrapping the cell index and its neighbour one below repeats the pattern every period cells
    // on that axis; a period of 0 or less leaves indices unwrapped.
    const KVector2 i(Wrap(std::floor(r.x), period.x), Wrap(std::floor(r.y), period.y));
    const float fx = Fract(r.x), fy = Fract(r.y);
    const float xm = Wrap(i.x - 1.0f, period.x), ym = Wrap(i.y - 1.0f, period.y);
    // A bilinear blend with unsmoothed fractions: fx = fy = 0 gives hash(xm, ym) alone, and fx =
    // fy = 1 gives hash(i.x, i.y).
    const float v = hash(xm, ym) * (1.0f - fx) * (1.0f - fy) + hash(xm, i.y) * (1.0f - fx) * fy +
                    hash(i.x, i.y) * fx * fy + hash(i.x, ym) * fx * (1.0f - fy);
    sum += v * d / s;
  }
  return sum;
}

KVector4 SmoothVoronoi(KVector2 p, float t, float w) {
  const KVector2 i = Floor(p);
  const KVector2 f(p.x - i.x, p.y - i.y);
  // Each r component lies within -3..3, so no distance exceeds about 4.24 and the starting 8 gives
  // way to the first cell when unsmoothed.
  KVector4 res(8.0f, 0.0f, 0.0f, 0.0f);
  for (int v = -2; v <= 2; ++v)
    for (int u = -2; u <= 2; ++u) {
      const KVector2 c(i.x + float(u), i.y + float(v));
      // The hashed pair sets the phase of the cell point's motion, which swings 0.5 to either side
      // of the cell centre as t changes.
      const KVector2 o(Fract(43758.547f * std::sin(127.1f * c.x + 311.7f * c.y)),
                       Fract(43758.547f * std::sin(269.5f * c.x + 183.3f * c.y)));
      const KVector2 r(float(u) - f.x + 0.5f + 0.5f * std::sin(12.5662f * o.x + t - 6.2831f),
                       float(v) - f.y + 0.5f + 0.5f * std::sin(12.5662f * o.y + t - 6.2831f));
      const float dist = r.Length();
      // z lies in 3.5..6, and the three sines offset by 2, 3 and 0 each map to 0..1.
      const float z = 2.5f * Fract(17.321f * std::sin(19.123f * std::cos(84.91f * c.x + 1370.6901f * c.y))) + 3.5f;
      const float col[3] = {(std::sin(z + 2.0f) + 1.0f) / 2.0f, (std::sin(z + 3.0f) + 1.0f) / 2.0f,
                            (std::sin(z) + 1.0f) / 2.0f};
      float h = 0.0f, k = 0.0f;
      if (w > 0.0f) {
        // Smooth minimum: h moves toward the nearer distance, and k dips the blend below both
        // where they lie within about w of each other; k is 0 when h is 0 or 1.
        h = Smooth(0.5f + 0.5f * (res.x - dist) / w);
        k = (1.0f - h) * h * w / (1.0f + 3.0f * w);
      } else {
        // No smoothing: the nearest point wins outright.
        h = dist < res.x ? 1.0f : 0.0f;
      }
      res.x = res.x + (dist - res.x) * h - k;
      // The colour channels take the same h and k, so colours blend where the distances do.
      res.y = Mix(res.y, col[0], h) - k;
      res.z = Mix(res.z, col[1], h) - k;
      res.w = Mix(res.w, col[2], h) - k;
    }
  return res;
}

float WaterNoise(KVector2 p, float t, float no, float de) {
  float s = 1.0f, h = 0.0f;
  // The waves' angular frequency: no = 0 gives kPi / 2.
  const float w = (no + 0.5f) * kPi;
  // Five octaves whose scale s grows 2.2 times each: 1, 2.2, 4.84 and so on.
  for (int octave = 0; octave < 5; ++octave) {
    const KVector2 q(s * p.x, s * p.y);
    const KVector2 l = Floor(q);
    const KVector2 f(q.x - l.x, q.y - l.y);
    float sum = 0.0f, total = 0.0f;
    for (int i = -2; i <= 1; ++i)
      for (int j = -2; j <= 1; ++j) {
        // Each of the 4 x 4 neighbour cells contributes a Gaussian-weighted wave; its hashed ha
        // and hb offset its centre and, scaled by de, tilt its direction.
        const float cx = l.x - float(i), cy = l.y - float(j);
        const float ha = Fract(43758.23f * std::sin(56.328453f * cy + 164.19798f + 24.118277f * cx + 70.30501f)) - 0.5f;
        const float hb = Fract(43758.23f * std::sin(26.978119f * cy + 11.55128f * cx)) - 0.5f;
        const float dx = f.x + float(i) - hb, dy = f.y + float(j) - ha;
        const float weight = std::exp(-2.0f * dx * dx - 2.0f * dy * dy);
        sum += weight * std::cos(w * ((de * hb + 0.1f) * dx + (de * ha + 1.0f) * dy));
        total += weight;
      }
    // Dividing by total normalises the weights, the absolute value folds the wave, and 1 / s makes
    // finer octaves count less.
    h += std::fabs(sum / total) / s;
    s = 2.2f * s;
    // s is already at least 2.2 here, so 0.1 - s is negative and k takes the opposite sign of t.
    const float k = 0.2f * t / (0.1f - s);
    p.x += -0.01f * h * h + 0.1f * k;
    p.y += 0.07f * h * h + k;
  }
  return h;
}

}  // namespace KGenerateNoise
