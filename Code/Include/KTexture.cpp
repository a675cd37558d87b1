/*
 * Evaluates procedural textures. The base gives a constant value and its colour; the fractal
 * texture asks its owned VX_Fractal after an optional whirl; fire sums octaves of classic 2-D
 * noise into a colour ramp; and marble warps the point before summing vein octaves. Fire writes
 * time and shader.transparency on each colour request, so its results depend on the order of
 * calls.
 */
#include "KTexture.h"

#include <cmath>

#include "shd_math.h"

namespace {

// The whirl's turn factor, as the textures have always used it (a little short of 2 pi).
constexpr double kWhirlTurn = 6.2831832;

// Both helpers round the amount to float and apply it to all three coordinates.
KVector3 Scaled(const KVector3& q, double s) {
  const float f = float(s);
  return KVector3(q.x * f, q.y * f, q.z * f);
}

KVector3 Shifted(const KVector3& q, double s) {
  const float f = float(s);
  return KVector3(q.x + f, q.y + f, q.z + f);
}

// Only x and y reach the noise; z is ignored.
double ClassicNoise2(const KVector3& q) {
  const double v[2] = {q.x, q.y};
  return pnoise2(v);
}

}  // namespace

double VX_Texture::GetValue(KVector3, double) { return 1.0; }
KColor VX_Texture::GetPixel(KVector3, double) { return color; }

VX_Texture_Fractal::VX_Texture_Fractal(bool, FracType type, double spectralExponent, double lacunarity,
                                       double warpFeedback, double octaves, double ridgeGain, double offset,
                                       double baseFrequency, FracNoise noise, FracCalc calc)
    : fractal(new VX_Fractal(true, type, spectralExponent, lacunarity, warpFeedback, octaves, ridgeGain, offset,
                             baseFrequency, noise, calc)) {}

VX_Texture_Fractal::~VX_Texture_Fractal() { delete fractal; }

double VX_Texture_Fractal::GetValue(KVector3 p, double) {
  double factor = 1.0;
  KVector3 P = p;
  // Inside the whirl radius, the point turns about the z axis. At r = R the cube term vanishes and
  // the angle is whirlTurns · kWhirlTurn + π. Outside the radius, the value is 0.
  if (mode == 1) {
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    const double R = whirlRadius;
    if (R > r) {
      const double a = (R - r) * (R - r) * (R - r);
      const double angle = (R - a) * (whirlTurns * kWhirlTurn) / R + 3.141592653589793;
      const double c = std::cos(angle), s = std::sin(angle);
      P.x = float(p.x * c - p.y * s);
      P.y = float(p.x * s + p.y * c);
      P.z = p.z;
      // Within 5% of R from the centre, the value fades. For example, at the centre with R = 1,
      // the factor is (1 − 0.5)^4 = 0.0625.
      if (0.05 * R > r) factor = std::pow(1.0 - 10.0 * (0.05 * R - r), 4.0);
    } else {
      factor = 0.0;
    }
  }
  return fractal->evaluate(P) * factor;
}

KColor VX_Texture_Fractal::GetPixel(KVector3 p, double t) {
  const double v = GetValue(p, t);
  const float s = float(smoothstep(fractal->ridgeGain, 1.0, v));
  return s * color;
}

VX_Texture_Fire::VX_Texture_Fire()
    : ramp{KColor(1.0f, 0.3f, 0.1f, 0.0f), KColor(0.95f, 0.7f, 0.05f, 0.0f), KColor(0.95f, 0.95f, 0.1f, 0.0f),
           KColor(1.0f, 1.0f, 0.8f, 0.0f)} {}

KColor VX_Texture_Fire::GetPixel(KVector3 p, double t) {
  time = t * timeScale;
  const double s = speed * 0.005;
  const double X = 5.0 * p.x + time * s;
  const double Y = p.y + 10.0 * s * time;
  // With the default sampleStep, the cutoff is clamped to 16. The loop then sums octaves 1, 2 and
  // 4, and octave 8 is added with fade 2 · (16 − 8) / 16 = 1.
  const double cutoff = clamp(0.5 / (4.0 * shader.sampleStep), 0.0, 16.0);
  auto octave = [&](double f) {
    const double v[2] = {f * X, f * Y};
    return Abs((0.5 * pnoise2(v) + 0.5) - 0.5) / f;
  };
  double sum = 0.0;
  double f = 1.0;
  for (; 0.5 * cutoff > f; f *= 2.0) sum += octave(f);
  const double fade = clamp(2.0 * (cutoff - f) / cutoff, 0.0, 1.0);
  sum += fade * octave(f);
  sum *= 0.5;
  const double v = clamp(p.y - sum, 0.0, 1.0);

  // The knot list for Cspline repeats the first ramp colour four times and the last colour twice.
  static const int kRampKnots[8] = {0, 0, 0, 0, 1, 2, 3, 3};
  double knots[24];
  for (int i = 0; i < 8; i++) {
    const KColor& c = ramp[kRampKnots[i]];
    knots[3 * i] = c.r;
    knots[3 * i + 1] = c.g;
    knots[3 * i + 2] = c.b;
  }
  double flame[3];
  Cspline(flame, v, 8, knots);
  const double black[3] = {0.0, 0.0, 0.0};
  double out[3];
  mix(out, black, flame, 1.5 * v);
  shader.transparency = clamp(shader.transparency - 1.5 * v, 0.0, 1.0);
  return KColor(float(out[0]), float(out[1]), float(out[2]), 1.0f);
}

VX_Texture_Marble::VX_Texture_Marble(bool flag, FracType type, double spectralExponent, double lacunarity,
                                     double warpFeedback, double octaves, double ridgeGain, double offset,
                                     double baseFrequency, FracNoise noise, FracCalc calc, double veinOctaves_,
                                     double veinSharpness_, double warpAmount_, double veinScale_,
                                     double warpFrequency_)
    : VX_Texture_Fractal(flag, type, spectralExponent, lacunarity, warpFeedback, octaves, ridgeGain, offset,
                         baseFrequency, noise, calc),
      veinScale(veinScale_),
      veinOctaves(veinOctaves_),
      warpFrequency(warpFrequency_),
      warpAmount(warpAmount_),
      veinSharpness(veinSharpness_) {}

double VX_Texture_Marble::GetValue(KVector3 p, double) {
  // q is a float vector: every factor and summand applied to it is rounded to single precision.
  KVector3 q = p;
  double sum = 0.0;
  double f = fractal->baseFrequency;
  // Six warp passes follow. q is rescaled on each pass, so the scaling compounds, while f doubles
  // from the base frequency and divides each pass's share of sum.
  for (int pass = 0; pass < 6; pass++) {
    q = Scaled(q, warpFrequency * f);
    if (useFractal) {
      sum += warpAmount * fractal->evaluate(q) / f;
      q = fractal->calc == FracCalcAdd ? Shifted(q, fractal->warpFeedback * sum)
                                       : Scaled(q, fractal->warpFeedback * sum + 1.0);
    } else {
      sum += warpAmount * (2.0 * ClassicNoise2(q) - 1.0) / f;
    }
    f *= 2.0;
  }
  q = Scaled(Shifted(q, sum), veinScale);

  double result = 0.0;
  f = 1.0;
  // The float veinOctaves is compared with an int counter, so 2.5 runs three octaves. Only v below
  // 0.2 gives a weight, divided by the octave's frequency, and result moves towards 1 by that
  // share of what is left.
  for (int i = 0; veinOctaves > i; i++) {
    double v;
    if (useFractal) {
      v = fractal->evaluate(q);
      q = fractal->calc == FracCalcAdd ? Shifted(q, fractal->warpFeedback * v)
                                       : Scaled(q, fractal->warpFeedback * v + 1.0);
    } else {
      v = Abs(2.0 * ClassicNoise2(q) - 1.0);
    }
    const double w = std::pow(smoothstep(0.8, 1.0, 1.0 - v), veinSharpness) / f;
    result += (1.0 - result) * w;
    q = Scaled(q, 3.0);
    f *= 3.0;
  }
  return clamp(result, 0.0, 1.0);
}
