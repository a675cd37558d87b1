#pragma once
// A small figure whose points place the copies of the Duplicate tool: a circle, a line, a
// polygon or a spiral with its own centre, size, turn and aspect.
#include "KVector.h"

class KFigure {
 public:
  enum Type { kCircle = 0, kLine = 1, kPolygon = 2, kSpiral = 3 };

  int type = kCircle;
  KVector2 center;
  // The diameter: the figure's radius is size / 2.
  float size = 0.1f;
  // Radians when Calculate runs.
  float angle = 0.0f;
  // Height-to-width factor.
  float aspect = 1.0f;
  // Divides the height scale.
  float divisor = 1.0f;
  int sides = 5;
  // The number of points the figure is divided into.
  int count = 5;

  // Point i (0 <= i < count) in image-relative units.
  KVector2 Calculate(int i) const;
};
