#pragma once
// Small integer helpers of the tools that cut, extend and rearrange images.
#include <algorithm>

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
