/*
 * Quadratic roots by the standard formula and a clamped, eased ramp between two bounds.
 */
#include "KMath.h"

#include <cmath>

bool SolveQuadratic(float a, float b, float c, float& root1, float& root2) {
  if (a == 0.0f) return false;
  const float d = b * b - 4.0f * a * c;
  // Written as !(d >= 0) so that a NaN discriminant is also rejected. For a = 1, b = -3, c = 2: d
  // = 1, root1 = 2, root2 = 1.
  if (!(d >= 0.0f)) return false;
  const float s = std::sqrt(d);
  root1 = (s - b) / (2.0f * a);
  root2 = (-b - s) / (2.0f * a);
  return true;
}

float KTween(float v, float lo, float hi, int type) {
  float t;
  if (hi > lo) {
    if (v <= lo) return 0.0f;
    if (v >= hi) return 1.0f;
    t = (v - lo) / (hi - lo);
  } else if (hi == lo) {
    // Equal bounds make a step: 0 below lo and 1 at or above it.
    return v < lo ? 0.0f : 1.0f;
  } else {
    if (v <= hi) return 1.0f;
    if (v >= lo) return 0.0f;
    // With lo 10 and hi 0, v = 7 gives t = (7 - 10) / (0 - 10) = 0.3.
    t = (v - lo) / (hi - lo);
  }
  switch (type) {
    case 1: return t * t;
    case 2: return 1.0f - (1.0f - t) * (1.0f - t);
    case 3: return t * t * (3.0f - 2.0f * t);
    default: return t;
  }
}
