#pragma once
// Small plane helpers the warp tools share.
#include <cmath>

#include "KVector.h"

// v turned counter-clockwise by angle (radians).
inline KVector2 KRotated(const KVector2& v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return KVector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// A size about to be inverted: never below 1e-7, and NaN counts as that minimum.
inline float KWarpSize(float size) { return std::fmax(size, 1e-7f); }
