#pragma once
// Scalar helpers of the scattered-data interpolation library: constants, the C library's random
// generator mapped to [0, 1), [-1, 1) and an interval, and polynomial approximations of the
// trigonometric functions and their inverses over their reduced ranges.
namespace Mgc {

class Math {
 public:
  static const float PI;
  static const float TWO_PI;
  static const float HALF_PI;
  static const float INV_TWO_PI;
  static const float DEG_TO_RAD;
  static const float RAD_TO_DEG;
  static const float MAX_REAL;

  // A seed above 0 reseeds the process-wide generator first.
  static float UnitRandom(float seed = 0.0f);
  static float SymmetricRandom(float seed = 0.0f);
  static float IntervalRandom(float min, float max, float seed = 0.0f);

  // Sine and cosine over [0, pi/2], tangent over [0, pi/4]; "0" is the cheaper, coarser form.
  static float FastSin0(float angle);
  static float FastSin1(float angle);
  static float FastCos0(float angle);
  static float FastCos1(float angle);
  static float FastTan0(float angle);
  static float FastTan1(float angle);
  // Inverse sine and cosine over [0, 1], inverse tangent over [-1, 1].
  static float FastInvSin(float value);
  static float FastInvCos(float value);
  static float FastInvTan0(float value);
  static float FastInvTan1(float value);
};

}  // namespace Mgc
