#pragma once
// A rectangle in fractional image coordinates that grows around the points added to it. The
// empty region has right (and bottom) at -100000, so the first point added replaces it whole.
#include "KImagePixelRegion.h"
#include "KVector.h"

class KImageRegion {
 public:
  double top = 0.0;
  double bottom = -100000.0;
  double left = 0.0;
  double right = -100000.0;

  KImageRegion() = default;
  KImageRegion(double Left, double Top, double Right, double Bottom)
      : top(Top), bottom(Bottom), left(Left), right(Right) {}
  void Set(double Left, double Top, double Right, double Bottom) {
    left = Left;
    top = Top;
    right = Right;
    bottom = Bottom;
  }

  void Empty() { Set(0.0, 0.0, -100000.0, -100000.0); }
  bool IsEmpty() const { return right < -99999.0; }
  void Add(double x, double y);
  void Add(const KImageRegion& other);
  void Expand(double dx, double dy);
  void Scale(float sx, float sy);
  bool IsInFrame(double x, double y) const { return right > 0.0 && x > left && bottom > 0.0 && y > top; }
  // Quick rejection of a segment: false only when it certainly misses the rectangle.
  bool LineCuts(const KVector2& a, const KVector2& b) const;
  // The whole pixels of a width x height image that the region covers. Both directions count
  // in units of the image width; aspect converts the vertical unit.
  KImagePixelRegion ToPixelRegion(int width, int height, double aspect) const;
};
