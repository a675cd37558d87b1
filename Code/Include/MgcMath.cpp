/*
 * Math constants and scalar helpers. The three random functions share one helper, which can reseed
 * the C library generator and then scales rand() to a unit value. The Fast functions evaluate
 * fixed polynomials in Horner form; the trigonometric ones work in the squared argument.
 */
#include "MgcMath.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Mgc {

const float Math::PI = 3.14159265358979f;
// Derived from PI, which is defined first in this file, so these constants are initialised after
// it and see its value.
const float Math::TWO_PI = 2.0f * Math::PI;
const float Math::HALF_PI = 0.5f * Math::PI;
const float Math::INV_TWO_PI = 1.0f / Math::TWO_PI;
const float Math::DEG_TO_RAD = Math::PI / 180.0f;
const float Math::RAD_TO_DEG = 180.0f / Math::PI;
const float Math::MAX_REAL = FLT_MAX;

namespace {
// rand() scaled by 2^-31: [0, 1) for the 31-bit generator. A seed beyond the generator's range
// counts as its largest.
float NextUnit(float seed) {
  // Only a positive seed reseeds. Clamping first keeps the float-to-unsigned conversion in range,
  // because the language leaves a larger value undefined.
  if (seed > 0.0f) std::srand(seed < 4294967295.0f ? static_cast<unsigned int>(seed) : 4294967295u);
  return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}
}  // namespace

float Math::UnitRandom(float seed) { return NextUnit(seed); }

// A draw of 0.25 gives 2 · 0.25 − 1 = −0.5.
float Math::SymmetricRandom(float seed) { return 2.0f * NextUnit(seed) - 1.0f; }

// A linear map of the unit value: min 2, max 6 and a draw of 0.25 give 2 + 0.25 · 4 = 3.
float Math::IntervalRandom(float min, float max, float seed) { return min + NextUnit(seed) * (max - min); }

float Math::FastSin0(float angle) {
  // The angle times a polynomial in its square, so the result is odd: FastSin0(−a) equals
  // −FastSin0(a).
  const float s = angle * angle;
  return angle * (1.0f + s * (-0.16605f + 0.00761f * s));
}

float Math::FastSin1(float angle) {
  const float s = angle * angle;
  return angle * (1.0f + s * (-0.16666667f + s * (0.008333332f + s * (-0.000198409f + s * (2.7526e-6f - 2.39e-8f * s)))));
}

float Math::FastCos0(float angle) {
  const float s = angle * angle;
  return 1.0f + s * (-0.4967f + 0.03705f * s);
}

float Math::FastCos1(float angle) {
  const float s = angle * angle;
  return 1.0f + s * (-0.5f + s * (0.04166664f + s * (-0.0013888397f + s * (2.47609e-5f - 2.605e-7f * s))));
}

float Math::FastTan0(float angle) {
  const float s = angle * angle;
  return angle * (1.0f + s * (0.31755f + 0.2033f * s));
}

float Math::FastTan1(float angle) {
  const float s = angle * angle;
  return angle * (1.0f + s * (0.3333314f + s * (0.1333924f + s * (0.05337406f + s * (0.02456509f + s * (0.002900525f + 0.009516809f * s))))));
}

// FastInvCos(1) is 0, so FastInvSin(1) is HALF_PI.
float Math::FastInvSin(float value) { return HALF_PI - FastInvCos(value); }

float Math::FastInvCos(float value) {
  // The square-root factor makes the result 0 at value 1. At value 0 only the leading constant
  // remains.
  return std::sqrt(1.0f - value) * (1.5707288f + value * (-0.2121144f + value * (0.074261f - 0.0187293f * value)));
}

float Math::FastInvTan0(float value) {
  const float s = value * value;
  return value * (0.999866f + s * (-0.3302995f + s * (0.180141f + s * (-0.085133f + 0.0208351f * s))));
}

float Math::FastInvTan1(float value) {
  const float s = value * value;
  return value * (1.0f + s * (-0.33333147f + s * (0.19993551f + s * (-0.142089f + s * (0.10656264f + s * (-0.07528964f + s * (0.042909615f + s * (-0.016165737f + 0.0028662258f * s))))))));
}

}  // namespace Mgc
