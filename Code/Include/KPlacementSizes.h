#pragma once
// Small integer helpers of the tools that cut, extend and rearrange images.
#include <algorithm>
#include <cstdint>

// Typed positions and sizes have no upper limit: sums of them are taken in 64 bits and held
// within +-2^30, far outside any image, so that no int overflows.
inline int HeldPosition(int64_t v) {
  constexpr int64_t kFar = int64_t(1) << 30;
  return int(std::min(std::max(v, -kFar), kFar));
}

// A box of width w and height h anchored by one of its corners at (x, y): 0 (and values other
// than 1 to 3) the corner with the smallest x and y, 1 the one with the largest x, 2 the one with
// the largest y, 3 the one with both largest. Gives left and low, and right and high (exclusive).
inline void AnchoredBox(int corner, int x, int y, int w, int h, int& left, int& low, int& right, int& high) {
  const bool fromRight = corner == 1 || corner == 3, fromHigh = corner == 2 || corner == 3;
  const int64_t l = fromRight ? int64_t(x) - w : int64_t(x);
  const int64_t b = fromHigh ? int64_t(y) - h : int64_t(y);
  left = HeldPosition(l);
  low = HeldPosition(b);
  right = HeldPosition(l + w);
  high = HeldPosition(b + h);
}

// A full-resolution size at the request's proxy factor (integer division), never below least.
inline int ProxySize(int fullSize, int scale, int least) { return std::max(fullSize / std::max(scale, 1), least); }

// A position reduced into 0 to size - 1, whichever side of the image it lies.
inline int WrapInto(int v, int size) {
  if (size < 1) return 0;
  const int r = v % size;
  return r < 0 ? r + size : r;
}

// A position held inside 0 to size - 1.
inline int ClampInto(int v, int size) { return std::min(std::max(v, 0), size - 1); }
