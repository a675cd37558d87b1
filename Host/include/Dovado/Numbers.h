#pragma once
// Host numbers (doubles typed by a user, read from a flow, computed by a tool) to integers.
// A plain cast of a double outside the integer's range, or of NaN, is undefined behaviour, and a
// typed 1e30 must not be able to reach one. Every conversion of such a number to an integer, in
// the host and in plug-in code, goes through SaturatedInt: it truncates toward zero like a cast,
// gives the type's minimum or maximum beyond its range (infinities included) and 0 for NaN.
// Rounding stays the caller's: SaturatedInt(v + 0.5), SaturatedInt(std::floor(v + 0.5)), ...
#include <limits>
#include <type_traits>

namespace Dovado {

template <class T = int>
constexpr T SaturatedInt(double v) {
  static_assert(std::is_integral<T>::value, "SaturatedInt makes integers");
  if (!(v == v)) return T(0);
  // Both limits are exact doubles or round up to one past the range, so the comparisons are safe.
  if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  if (v <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  return T(v);
}

}  // namespace Dovado
