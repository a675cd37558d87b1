// Preset contours: cross, polygon, star, rectangle with optional rounded corners, ring segment.
#include <algorithm>
#include <cmath>

#include "KShapeArray.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;

}  // namespace

// Appends to the points already held; x and y are half the size, and any type not listed becomes a
// plain rectangle of that size.
void KShapeArray::CreateShape(ShapePresetType type, KVector2 size, int steps, float angle) {
  const float x = size.x / 2.0f;
  const float y = size.y / 2.0f;
  // A count beyond what a contour may hold adds nothing rather than exhausting memory.
  const int n = steps > kMaxPoints ? 0 : steps;
  // Angle between vertices, in double: steps 6 gives about 1.0472; with no vertices every loop
  // below runs zero times.
  const float step = n > 0 ? float(2.0 * kPiD / double(n)) : 0.0f;
  switch (type) {
    case SPR_Cross:
      // Twelve vertices: x is how far each arm reaches from the centre, y is half the arm's width.
      for (const KVector2& v : {KVector2(y, x), KVector2(-y, x), KVector2(-y, y), KVector2(-x, y), KVector2(-x, -y),
                                KVector2(-y, -y), KVector2(-y, -x), KVector2(y, -x), KVector2(y, -y), KVector2(x, -y),
                                KVector2(x, y), KVector2(y, y)}) {
        Add(v);
      }
      closed = true;
      break;
    case SPR_Polygon:
    case SPR_Polygon2:
      for (int i = 0; i < n; ++i) {
        const float a = float(i) * step + angle;
        Add(KVector2(std::cos(a) * x, std::sin(a) * y));
      }
      closed = n > 2;
      break;
    case SPR_Star:
      for (int i = 0; i < n; ++i) {
        const float a = float(i) * step + angle;
        const float b = (float(i) + 0.5f) * step + angle;
        Add(KVector2(std::cos(a) * x, std::sin(a) * x));
        Add(KVector2(std::cos(b) * y, std::sin(b) * y));
      }
      closed = true;
      break;
    default:
      CreateRectangle(-x, x, -y, y, 0.0f, steps);
      break;
  }
}

void KShapeArray::CreateRectangle(float left, float right, float top, float bottom, float radius, int steps) {
  closed = true;
  // Without arc steps a rounded corner has nothing to sample, so it stays a plain corner.
  if (radius <= 0.0f || steps == 0) {
    Add(KVector2(left, top));
    Add(KVector2(right, top));
    Add(KVector2(right, bottom));
    Add(KVector2(left, bottom));
    return;
  }
  // Out-of-range steps add no points, yet the contour is already marked closed.
  if (steps < 0 || steps > kMaxPoints / 4) return;
  // Radius limited to half the shorter side: a 10 by 4 rectangle with radius 5 gets r 2.
  const float r = std::min({radius, std::fabs(right - left) / 2.0f, std::fabs(bottom - top) / 2.0f});
  const float quarter = float(kPiD / 2.0);
  auto corner = [&](auto place) {
    // Each corner takes steps + 1 points, both arc ends included; the straight sides join one
    // arc's end to the next arc's start.
    for (int j = 0; j <= steps; ++j) {
      const float t = float(j) / float(steps) * quarter;
      Add(place(r * std::cos(t), r * std::sin(t)));
    }
  };
  // Corners go top-left, top-right, bottom-right, bottom-left; this first arc runs from (left, top
  // + r) to (left + r, top).
  corner([&](float c, float s) { return KVector2(left + r - c, top + r - s); });
  corner([&](float c, float s) { return KVector2(right - r + s, top + r - c); });
  corner([&](float c, float s) { return KVector2(right - r + c, bottom - r + s); });
  corner([&](float c, float s) { return KVector2(left + r - s, bottom - r + c); });
}

void KShapeArray::CreateSegment(float angleStart, float angleEnd, float radiusOuter, float radiusInner, int steps) {
  closed = true;
  if (steps < 0 || steps > kMaxPoints / 2) {
    if (steps < 0 && radiusInner <= 0.0f) Add(KVector2());
    return;
  }
  // With no steps each arc is its single end vertex.
  const float d = steps > 0 ? (angleEnd - angleStart) / float(steps) : 0.0f;
  // Outer arc from start to end, then the inner arc back, else the centre closes a wedge: steps 4
  // from 0 to pi gives d = pi/4 and five outer points.
  for (int i = 0; i <= steps; ++i) {
    const float a = angleStart + float(i) * d;
    Add(KVector2(std::cos(a) * radiusOuter, std::sin(a) * radiusOuter));
  }
  if (radiusInner > 0.0f) {
    for (int i = 0; i <= steps; ++i) {
      const float a = angleEnd - float(i) * d;
      Add(KVector2(std::cos(a) * radiusInner, std::sin(a) * radiusInner));
    }
  } else {
    Add(KVector2());
  }
}
