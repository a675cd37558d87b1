/*
 * Converts shapes to the clipping library's integer paths and back, and maps the host's integer
 * option codes to the library's enums. Each contour becomes one path of points scaled by the given
 * factor, clamped to the coordinate limit and truncated to integers. Coming back, every coordinate
 * is divided by the same factor and every path becomes a closed contour, so the same scale must be
 * used both ways.
 */
#include "KShapeClipper.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KShape.h"
#include "KShapeArrayList.h"
#include "KShapeGroup.h"

namespace {

ClipperLib::cInt ToFixed(float v, float scale) {
  const float s = std::clamp(v * scale, -kClipperCoordinateLimit, kClipperCoordinateLimit);
  return ClipperLib::cInt(s);
}

}  // namespace

ClipperLib::ClipType ToClipType(int type) {
  // Codes 1 to 3 map straight onto the library's union, difference and xor; any other code, 0
  // included, means intersection.
  return type >= 1 && type <= 3 ? ClipperLib::ClipType(type) : ClipperLib::ctIntersection;
}

ClipperLib::PolyFillType ToPolyFillType(int fill) {
  return fill == 1 ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

ClipperLib::JoinType ToJoinType(int join) {
  if (join == 2) return ClipperLib::jtRound;
  if (join == 1) return ClipperLib::jtSquare;
  return ClipperLib::jtMiter;
}

ClipperLib::EndType ToEndType(int end, float roundness) {
  if (end != 1) return ClipperLib::etOpenButt;
  return roundness < 0.5f ? ClipperLib::etOpenSquare : ClipperLib::etOpenRound;
}

// Appends to out without clearing it; a contour whose points are all non-finite still adds an
// empty path.
void PathsFromShape(ClipperLib::Paths& out, const KShape* shape, float scale) {
  const KShapeArrayList contours(shape);
  for (const KListItem* item = contours.First(); item; item = item->next) {
    const auto* array = static_cast<const KShapeArray*>(item);
    ClipperLib::Path path;
    path.reserve(array->points.size());
    for (const KVector2& v : array->points) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
      path.emplace_back(ToFixed(v.x, scale), ToFixed(v.y, scale));
    }
    out.push_back(std::move(path));
  }
}

void PathsFromShapeGroup(ClipperLib::Paths& out, const KShapeGroup* group, float scale) {
  if (!group) return;
  for (const KShapeList* list : group->lists) {
    for (const KListItem* item = list->First(); item; item = item->next) {
      PathsFromShape(out, static_cast<const KShape*>(item), scale);
    }
  }
}

KShape* ShapeFromPaths(const ClipperLib::Paths& in, float scale) {
  auto shape = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  for (const ClipperLib::Path& path : in) {
    for (size_t i = 0; i < path.size(); ++i) {
      const KVector2 v(float(path[i].X) / scale, float(path[i].Y) / scale);
      shape->To(v, i == 0, false);
    }
    shape->Close();
  }
  return shape.release();
}
