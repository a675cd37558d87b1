/*
 * Computes hard, ramped and sub-range membership of a float in a range, and clips both ends into
 * given limits.
 */
#include "KRange.h"

#include <algorithm>

float KRange::IsIn(float v, float width) const {
  if (width <= 0.0f) return IsIn(v) ? 1.0f : 0.0f;
  const float h = width / 2.0f;
  const float a = low - h;
  const float b = high + h;
  if (v <= a || v >= b) return 0.0f;
  // When the range is narrower than the width, the two ramps overlap and the midpoint picks the
  // side. Example: low 0, high 1, width 4 gives a = -2 and b = 3, so v = 0.5 scores 2.5 / 4 =
  // 0.625.
  if (high - low < width) {
    const double mid = (double(low) + double(high)) / 2.0;
    return double(v) >= mid ? (b - v) / width : (v - a) / width;
  }
  if (v < low + h) return (v - a) / width;
  if (v > high - h) return (b - v) / width;
  return 1.0f;
}

float KRange::IsIn(float v, const KRange& sub, bool soft) const {
  // A sub range spanning 0 to 1 or more returns 1 for any value, even one outside this range.
  if (sub.low <= 0.0f && sub.high >= 1.0f) return 1.0f;
  const float a = low + sub.low * Range();
  const float b = low + sub.high * Range();
  if (!soft) return (a <= v && v <= b) ? 1.0f : 0.0f;
  // Below the part, the weight rises linearly from 0 at low to 1 at a.
  if (v < a) return (v - low) / (a - low);
  if (v > b) return (high - v) / (high - b);
  return 1.0f;
}

void KRange::Limit(float min, float max) {
  low = std::max(std::min(low, max), min);
  high = std::max(std::min(high, max), min);
}
