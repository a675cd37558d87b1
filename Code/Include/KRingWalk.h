#pragma once
// The square rings around a centre pixel that the radial streak tools walk, each ring computed
// from the finished ring inside it (or, walking inward, outside it). Rings that do not meet the
// image are skipped, so a centre far outside costs only the rings that cross the image.
#include <algorithm>
#include <cmath>
#include <cstdint>

struct KRingWalk {
  int64_t cx = 0;
  int64_t cy = 0;
  // Rings 1 .. last are walked outward; first is the innermost one that meets the image.
  int64_t first = 1;
  int64_t last = 0;
  // The centre as walked: held within kFar, NaN taken as 0. The streaks are aimed at it too, so
  // that a centre typed at infinity never makes an infinite or NaN sample position.
  double heldX = 0.0;
  double heldY = 0.0;

  // Centre pixel (trunc of c) and the ring bounds of a w x h image.
  KRingWalk(double centreX, double centreY, int w, int h) {
    // Far beyond any image the centre only moves the rings; holding it keeps the numbers finite
    // (an infinite centre is held far off on its side).
    constexpr double kFar = 1e12;
    centreX = centreX == centreX ? std::min(std::max(centreX, -kFar), kFar) : 0.0;
    centreY = centreY == centreY ? std::min(std::max(centreY, -kFar), kFar) : 0.0;
    heldX = centreX;
    heldY = centreY;
    cx = int64_t(std::trunc(centreX));
    cy = int64_t(std::trunc(centreY));
    const int64_t R = std::max({w - cx > cx ? w - cx : cx + 1, int64_t(h) - cy, cy + 1});
    // The nearest and farthest Chebyshev distances from the centre to the image's pixels.
    const int64_t dx = cx < 0 ? -cx : (cx >= w ? cx - (w - 1) : 0);
    const int64_t dy = cy < 0 ? -cy : (cy >= h ? cy - (h - 1) : 0);
    const int64_t far = std::max({std::llabs(cx), std::llabs(cx - (w - 1)), std::llabs(cy), std::llabs(cy - (h - 1))});
    first = std::max<int64_t>(1, std::max(dx, dy));
    last = std::min(R - 1, far);
  }
};
