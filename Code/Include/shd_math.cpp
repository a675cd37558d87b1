/*
 * Scalar shading helpers, vector helpers over double arrays, a Catmull-Rom spline and a classic
 * gradient noise. The noise tables are filled once from the C library's rand, when the first
 * pnoise call finds start set, so the results depend on the rand state at that moment. Each lookup
 * maps a coordinate to a wrapped lattice cell, hashes the cells through p, and blends gradient dot
 * offsets with an S-curve.
 */
#include "shd_math.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

double Abs(double x) { return x < 0.0 ? -x : x; }
double dmax(double a, double b) { return a > b ? a : b; }
double dmin(double a, double b) { return a < b ? a : b; }
double clamp(double x, double a, double b) { return x < a ? a : (x > b ? b : x); }

double mod(double a, double b) {
  // mod(-1, 3): the truncated quotient is 0, r is -1, and adding 3 gives 2.
  const double r = a - b * int32_t(a / b);
  return r < 0.0 ? r + b : r;
}

double fract(double x) {
  const int64_t t = int64_t(x);
  // fract(-1.25) floors to -2 and returns 0.75.
  const int64_t f = (x < 0.0 && double(t) != x) ? t - 1 : t;
  return x - double(f);
}

double step(double a, double x) { return a <= x ? 1.0 : 0.0; }
// The exponent makes bias(b, 0.5) equal b: bias(0.25, 0.5) is 0.25.
double bias(double b, double x) { return std::pow(x, std::log(b) / -0.693147180559945); }

// Applies bias to each half of [0, 1], mirrored, so gain(g, 1 - x) is 1 - gain(g, x) and gain(g,
// 0.5) is 0.5.
double gain(double g, double x) {
  if (x < 0.5) return bias(1.0 - g, 2.0 * x) / 2.0;
  return 1.0 - bias(1.0 - g, 2.0 - 2.0 * x) / 2.0;
}

double gammacorrect(double g, double x) { return std::pow(x, 1.0 / g); }

double smoothstep(double a, double b, double x) {
  if (x < a) return 0.0;
  if (x >= b) return 1.0;
  const double t = (x - a) / (b - a);
  return t * t * (3.0 - 2.0 * t);
}

double smoothstepd(double a, double b, double x) {
  if (x < a || x >= b) return 0.0;
  const double t = (x - a) / (b - a);
  return 6.0 * t * (1.0 - t);
}

// Rises over [a - fuzz, a] and falls over [b - fuzz, b], so it is 1 from a up to just before b -
// fuzz.
double pulse(double a, double b, double fuzz, double x) {
  return smoothstep(a - fuzz, a, x) - smoothstep(b - fuzz, b, x);
}

double smoothpulse(double a, double b, double fuzz, double x) {
  return smoothstep(a - fuzz, a + fuzz, x) - smoothstep(b - fuzz, b + fuzz, x);
}

double sintergral(double x, double e) {
  return std::floor(x) * (1.0 - 2.0 * e) + dmax(0.0, mod(x, 1.0) - e);
}
double tintergral(double x, double e) { return sintergral(x, e); }

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double distance(const double u[3], const double v[3]) {
  const double d[3] = {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
  return length(d);
}

void normalize2(double v[2]) {
  const double s = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  v[0] /= s;
  v[1] /= s;
}

void normalize3(double v[3]) {
  const double s = length(v);
  v[0] /= s;
  v[1] /= s;
  v[2] /= s;
}

void mix(double out[3], const double a[3], const double b[3], double t) {
  for (int i = 0; i < 3; i++) out[i] = a[i] * (1.0 - t) + b[i] * t;
}

// Returns n or -n, whichever has a non-positive dot product with i.
void faceforward(double out[3], const double n[3], const double i[3]) {
  const double d = n[0] * i[0] + n[1] * i[1] + n[2] * i[2];
  for (int k = 0; k < 3; k++) out[k] = d > 0.0 ? -n[k] : n[k];
}

double spline(double x, int nknots, const double* knots) {
  if (nknots < 4) return 0.0;
  // The zeros of the Catmull-Rom basis are carried as 1e-10, as the results have always been.
  static const double kCR00 = -0.5, kCR01 = 1.5, kCR02 = -1.5, kCR03 = 0.5;
  static const double kCR10 = 1.0, kCR11 = -2.5, kCR12 = 2.0, kCR13 = -0.5;
  static const double kCR20 = -0.5, kCR21 = 1e-10, kCR22 = 0.5, kCR23 = 1e-10;
  static const double kCR30 = 1e-10, kCR31 = 1.0, kCR32 = 1e-10, kCR33 = 1e-10;
  // Four knots give one span, and each further knot adds one. x is stretched over the spans, and x
  // = 1 takes the last span at local position 1, so the curve runs from about knots[1] to about
  // knots[nknots - 2].
  const int nspans = nknots - 3;
  // NaN counts as the start, like values below 0.
  x = (x >= 0.0 ? clamp(x, 0.0, 1.0) : 0.0) * nspans;
  int span = int(x);
  if (span >= nspans) span = nspans - 1;
  x -= span;
  const double* k = knots + span;
  const double c3 = kCR00 * k[0] + kCR01 * k[1] + kCR02 * k[2] + kCR03 * k[3];
  const double c2 = kCR10 * k[0] + kCR11 * k[1] + kCR12 * k[2] + kCR13 * k[3];
  const double c1 = kCR20 * k[0] + kCR21 * k[1] + kCR22 * k[2] + kCR23 * k[3];
  const double c0 = kCR30 * k[0] + kCR31 * k[1] + kCR32 * k[2] + kCR33 * k[3];
  return ((c3 * x + c2) * x + c1) * x + c0;
}

void Cspline(double out[3], double x, int nknots, const double* knots) {
  if (nknots < 1) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  // Gathers component c of every triple into one contiguous buffer, because spline reads a plain
  // knot array.
  std::vector<double> component(size_t(nknots), 0.0);
  for (int c = 0; c < 3; c++) {
    for (int i = 0; i < nknots; i++) component[size_t(i)] = knots[3 * i + c];
    out[c] = spline(x, nknots, component.data());
  }
}

// ---- classic gradient noise ----

namespace {

constexpr int kB = 256;
constexpr int kBM = 255;
// 514 entries let p[i + b], with i and b each up to 255, stay in range without masking. pnoise3
// adds a third index to a p value and reaches at most 510.
constexpr int kTable = kB + kB + 2;
constexpr double kOffset = 4096.0;

int p[kTable];
double g1[kTable];
double g2[kTable][2];
double g3[kTable][3];
int start = 1;

// Uniform over [-1, 1) in steps of 1/256.
double Draw() { return double((std::rand() % (kB + kB)) - kB) / kB; }

void Init() {
  for (int i = 0; i < kB; i++) {
    p[i] = i;
    g1[i] = Draw();
    for (int j = 0; j < 2; j++) g2[i][j] = Draw();
    normalize2(g2[i]);
    for (int j = 0; j < 3; j++) g3[i][j] = Draw();
    normalize3(g3[i]);
  }
  for (int i = kB - 1; i > 0; i--) {
    const int j = std::rand() % kB;
    const int k = p[i];
    p[i] = p[j];
    p[j] = k;
  }
  // Copies the first 258 entries to the upper half, so sums of two in-range indices find valid
  // values.
  for (int i = 0; i < kB + 2; i++) {
    p[kB + i] = p[i];
    g1[kB + i] = g1[i];
    for (int j = 0; j < 2; j++) g2[kB + i][j] = g2[i][j];
    for (int j = 0; j < 3; j++) g3[kB + i][j] = g3[i][j];
  }
}

void EnsureInit() {
  if (start) {
    start = 0;
    Init();
  }
}

struct Lattice {
  int b0, b1;
  double r0, r1;
  explicit Lattice(double c) {
    // Adding kOffset keeps coordinates above -4096 positive, and for positive values truncation
    // acts as floor.
    double t = c + kOffset;
    // Coordinates whose cell no int holds (or NaN) read the cell at 0 instead.
    if (!(t > -2147483648.0 && t < 2147483647.0)) t = 0.0;
    const int32_t it = int32_t(t);
    // The cell wraps every 256 units. b1 is the next cell, with 255 wrapping to 0, and r0 and r1
    // are the offsets from its two corners.
    b0 = it & kBM;
    b1 = (b0 + 1) & kBM;
    r0 = t - it;
    r1 = r0 - 1.0;
  }
};

double SCurve(double t) { return t * t * (3.0 - 2.0 * t); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

}  // namespace

double pnoise1(double x) {
  EnsureInit();
  const Lattice lx(x);
  const double u = lx.r0 * g1[p[lx.b0]];
  const double v = lx.r1 * g1[p[lx.b1]];
  // At a lattice point r0 is 0, so u and the S-curve weight are both 0 and the noise is 0. The
  // same holds in two and three dimensions.
  return Lerp(SCurve(lx.r0), u, v);
}

double pnoise2(const double v[2]) {
  EnsureInit();
  const Lattice lx(v[0]), ly(v[1]);
  const int i = p[lx.b0];
  const int j = p[lx.b1];
  const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
  auto at = [](int b, double rx, double ry) { return g2[b][0] * rx + g2[b][1] * ry; };
  const double sx = SCurve(lx.r0);
  const double a = Lerp(sx, at(b00, lx.r0, ly.r0), at(b10, lx.r1, ly.r0));
  const double b = Lerp(sx, at(b01, lx.r0, ly.r1), at(b11, lx.r1, ly.r1));
  return Lerp(SCurve(ly.r0), a, b);
}

double pnoise3(const double v[3]) {
  EnsureInit();
  const Lattice lx(v[0]), ly(v[1]), lz(v[2]);
  const int i = p[lx.b0];
  const int j = p[lx.b1];
  const int b00 = p[i + ly.b0], b10 = p[j + ly.b0], b01 = p[i + ly.b1], b11 = p[j + ly.b1];
  auto at = [](int b, double rx, double ry, double rz) {
    return g3[b][0] * rx + g3[b][1] * ry + g3[b][2] * rz;
  };
  const double sx = SCurve(lx.r0), sy = SCurve(ly.r0), sz = SCurve(lz.r0);
  auto depth = [&](int bz, double rz) {
    const double a = Lerp(sx, at(b00 + bz, lx.r0, ly.r0, rz), at(b10 + bz, lx.r1, ly.r0, rz));
    const double b = Lerp(sx, at(b01 + bz, lx.r0, ly.r1, rz), at(b11 + bz, lx.r1, ly.r1, rz));
    return Lerp(sy, a, b);
  };
  const double c = depth(lz.b0, lz.r0);
  const double d = depth(lz.b1, lz.r1);
  return Lerp(sz, c, d);
}

// Dimensions above 3, and negative ones, go to pnoise3, which reads three values.
double pnoise(const double* v, int dim) {
  switch (dim) {
    case 0: return 0.0;
    case 1: return pnoise1(v[0]);
    case 2: return pnoise2(v);
    default: return pnoise3(v);
  }
}

double VLfBm(double point[3], double octaves, double gain) {
  double value = 0.0;
  double amplitude = 1.0;
  double f = 1.0;
  // Runs for each integer i below octaves, so 2.5 gives three full terms.
  for (int i = 0; octaves > i; i++) {
    for (int k = 0; k < 3; k++) point[k] *= f;
    value += amplitude * (0.5 * pnoise3(point) + 0.5);
    amplitude *= gain;
    f *= 2.0;
  }
  return value;
}
