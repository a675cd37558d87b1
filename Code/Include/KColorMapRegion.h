#pragma once
// What the "Color Map" tool measures and places for one colour region: the rectangle its pixels
// cover, the rectangle the map is laid over, the transform from image pixels to map
// coordinates, and the swatch that the overlay draws in the region's colour.
#include <algorithm>

#include "KColor.h"
#include "KVector.h"

// A rectangle in pixels, both ends inside; it starts empty and grows by the pixels added to it.
struct KColorMapRect {
  double xMin = 0.0;
  double xMax = 0.0;
  double yMin = 0.0;
  double yMax = 0.0;
  bool empty = true;

  static KColorMapRect Of(double x0, double x1, double y0, double y1) { return {x0, x1, y0, y1, false}; }

  void Clear() { *this = KColorMapRect(); }
  void Add(double x, double y) {
    if (empty) {
      *this = Of(x, x, y, y);
      return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
  double Width() const { return empty ? 0.0 : xMax - xMin; }
  double Height() const { return empty ? 0.0 : yMax - yMin; }
  bool Contains(double x, double y) const { return !empty && x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
  // Inside, and within edge pixels of a side (measured inward).
  bool InBorder(double x, double y, double edge) const {
    return Contains(x, y) && (x < xMin + edge || x > xMax - edge || y < yMin + edge || y > yMax - edge);
  }
};

struct KColorMapRegion {
  KColor color;
  KColorMapRect bounds;
  KColorMapRect placement;
  // Image pixels to map coordinates (points as row vectors).
  KMatrix3 transform;
  KColorMapRect swatch;
};
