#include "KImageRegion.h"

#include <algorithm>
#include <cmath>

namespace {

// trunc(v) bounded to low..high first, so that huge values and NaN (which becomes low) cannot
// overflow the conversion.
int TruncBounded(double v, int low, int high) {
  if (!(v > double(low))) return low;
  if (v >= double(high)) return high;
  return int(v);
}

}  // namespace

void KImageRegion::Add(double x, double y) {
  if (IsEmpty()) {
    Set(x, y, x, y);
    return;
  }
  left = std::min(left, x);
  top = std::min(top, y);
  right = std::max(right, x);
  bottom = std::max(bottom, y);
}

void KImageRegion::Add(const KImageRegion& other) {
  if (other.IsEmpty()) return;
  Add(other.left, other.top);
  Add(other.right, other.bottom);
}

void KImageRegion::Expand(double dx, double dy) {
  left -= dx;
  top -= dy;
  right += dx;
  bottom += dy;
}

void KImageRegion::Scale(float sx, float sy) {
  left *= double(sx);
  right *= double(sx);
  top *= double(sy);
  bottom *= double(sy);
}

bool KImageRegion::LineCuts(const KVector2& a, const KVector2& b) const {
  if (a.x < left && b.x < left) return false;
  if (a.x > right && b.x > right) return false;
  if (a.y < top && b.y < top) return false;
  if (a.y > bottom && b.y > bottom) return false;
  return true;
}

KImagePixelRegion KImageRegion::ToPixelRegion(int width, int height, double aspect) const {
  // The lower bound is applied last, so that a zero-sized image gives an empty region at 0.
  const int x = std::max(0, TruncBounded(left * width, 0, width - 1));
  const int w = std::max(0, TruncBounded(std::ceil((right - left) * width) + 1.0, 0, width - x));
  const double s = aspect * width;
  const int y = std::max(0, TruncBounded(top * s, 0, height - 1));
  const int h = std::max(0, TruncBounded(std::ceil((bottom - top) * s) + 1.0, 0, height - y));
  return KImagePixelRegion(x, y, w, h);
}
