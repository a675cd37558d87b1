/*
 * Computes one point of a circle, line, polygon or spiral as a unit shape, scaled to half the size
 * and placed at the centre, with the height also scaled by aspect and divided by divisor.
 */
#include "KFigure.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

KVector2 KFigure::Calculate(int i) const {
  const int n = count;
  // t = i/count never reaches 1, so closed figures do not repeat their first point. u = i/(count −
  // 1) does reach 1: a line of 5 points runs u 0, 0.25 … 1, from −1 to 1 along the angle. A single
  // point sits at the centre.
  const float t = n == 0 ? 1.0f : float(i) / float(n);
  const float u = n - 1 == 0 ? 1.0f : float(i) / float(n - 1);
  double qx = 0.0, qy = 0.0;
  switch (type) {
    case kLine:
      if (n != 1) {
        qx = 2.0 * (double(u) - 0.5) * std::cos(double(angle));
        qy = 2.0 * (double(u) - 0.5) * std::sin(double(angle));
      }
      break;
    case kPolygon: {
      // The points are spread evenly by parameter along the polygon's edges.
      const double S = sides == 0 ? 1.0 : double(sides);
      // Example: with 5 sides and 10 points, point 3 has t 0.3 and s 1.5, so it lies halfway
      // between corners 1 and 2.
      const double s = double(t) * double(sides);
      const double k = std::floor(s);
      const double f = s - k;
      const double a0 = double(angle) + kTwoPi * k / S, a1 = double(angle) + kTwoPi * (k + 1.0) / S;
      qx = std::cos(a0) * (1.0 - f) + std::cos(a1) * f;
      qy = std::sin(a0) * (1.0 - f) + std::sin(a1) * f;
      break;
    }
    case kSpiral: {
      const double a = kTwoPi * double(t) + double(angle);
      qx = double(u) * std::cos(a);
      qy = double(u) * std::sin(a);
      break;
    }
    default: {
      const double a = kTwoPi * double(t) + double(angle);
      qx = std::cos(a);
      qy = std::sin(a);
      break;
    }
  }
  return KVector2(float(qx * double(size) / 2.0 + double(center.x)),
                  float(qy * (double(aspect) * double(size) / 2.0) / double(divisor) + double(center.y)));
}
