// Boolean combination, offsets and stroke outlines of a shape. Closed polygons go through the
// polygon-clipping library; open polylines through the polyline builders of KShapeArray.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

#include "KMemory.h"
#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArrayList.h"
#include "KShapeClipper.h"
#include "KShapeEffectOutlineData.h"
#include "KShapeGroup.h"

namespace {

constexpr float kFixedScale = 1e6f;

// A distance in fixed-point units, kept within the coordinate range; false when not finite.
bool FixedDistance(float distance, double& out) {
  if (!std::isfinite(distance)) return false;
  out = std::clamp(double(distance) * kFixedScale, -double(kClipperCoordinateLimit), double(kClipperCoordinateLimit));
  return true;
}

// Offsets paths in place by delta (fixed-point units). The library reports its failures by
// throwing, which must not reach the host: false then. Memory running short is no such failure:
// the library catches whatever its clipping throws, a shortage included, and gives an empty or
// failed result instead, which must fail the step, not pass for the result; the host's count of
// shortfalls tells it (KShortfallCheck).
bool OffsetPaths(ClipperLib::Paths& paths, ClipperLib::JoinType join, ClipperLib::EndType end, double delta) {
  const KShortfallCheck memory;
  try {
    ClipperLib::ClipperOffset offset(0.0, 0.0);
    offset.AddPaths(paths, join, end);
    offset.Execute(paths, delta);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
  memory.Raise();
  return true;
}

// The outline through polygon offsets: closed contours become the ring between their outer
// and inner offsets, open ones the library's stroke with its end caps. Without properties.
KShape* OutlinePolygonsOf(const KShape& work, const KPenStyle& pen) {
  double outer = 0.0, inner = 0.0;
  if (!FixedDistance(pen.ThicknessOuter(), outer) || !FixedDistance(pen.ThicknessInner(), inner)) {
    return new KShape(nullptr);
  }
  ClipperLib::Paths outerPaths;
  PathsFromShape(outerPaths, &work, kFixedScale);
  const ClipperLib::JoinType join = ToJoinType(pen.joinType);
  if (!work.IsClosed(false)) {
    const ClipperLib::EndType end = ToEndType(pen.endType, pen.endRoundness);
    if (!OffsetPaths(outerPaths, join, end, outer)) return new KShape(nullptr);
    return ShapeFromPaths(outerPaths, kFixedScale);
  }
  ClipperLib::Paths innerPaths;
  PathsFromShape(innerPaths, &work, kFixedScale);
  if (!OffsetPaths(outerPaths, join, ClipperLib::etClosedPolygon, outer) ||
      !OffsetPaths(innerPaths, join, ClipperLib::etClosedPolygon, -inner)) {
    return new KShape(nullptr);
  }
  std::unique_ptr<KShape> result(ShapeFromPaths(outerPaths, kFixedScale));
  std::unique_ptr<KShape> innerShape(ShapeFromPaths(innerPaths, kFixedScale));
  result->AddShape(innerShape.get(), true, SWM_Keep, false);
  return result.release();
}

// A thickness that is not a positive finite number draws nothing, nor does a lone point.
bool Outlined(const KShape& shape, const KPenStyle& pen) {
  return shape.count >= 2 && pen.thickness > 0.0f && std::isfinite(pen.thickness);
}

KPenStyle OutlinePen(const KPenStyle& from) {
  KPenStyle pen = from;
  pen.roundSteps = std::max(pen.roundSteps, 2);
  return pen;
}

// The path the outline follows: the shape flattened and dashed as the record and pen ask; null
// when that is the shape as it is (no curves, no dashes), which is then not copied.
std::unique_ptr<KShape> OutlinePath(const KShape& shape, const KShapeEffectOutlineData& data, const KPenStyle& pen) {
  std::unique_ptr<KShape> flat(shape.IsFlat() ? nullptr : shape.FlattenOf(data.curvePrecision));
  if (pen.dash.lineType > 0) flat.reset((flat ? flat.get() : &shape)->DashDotOf(pen.dash, pen.thickness));
  return flat;
}

}  // namespace

KShape* KShape::BooleanOf(const KShapeEffectBooleanData& data) const {
  ClipperLib::Paths subject, clip, solution;
  PathsFromShape(subject, this, kFixedScale);
  PathsFromShapeGroup(clip, data.clip, kFixedScale);
  const ClipperLib::PolyFillType fill = ToPolyFillType(data.fillType);
  const KShortfallCheck memory;
  try {
    ClipperLib::Clipper clipper(0);
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    const bool done = clipper.Execute(ToClipType(data.type), solution, fill, fill);
    memory.Raise();
    if (!done) return CopyOf();
  } catch (const std::bad_alloc&) {
    throw;  // memory short fails the step; the shape unchanged would pass for the result
  } catch (const std::exception&) {
    return CopyOf();
  }
  return ShapeFromPaths(solution, kFixedScale);
}

KShape* KShape::OffsetOf(const KShapeEffectOffsetData& data) const {
  if (data.offset == 0.0f) return CopyOf();
  double delta = 0.0;
  if (!FixedDistance(data.offset, delta)) return CopyOf();
  std::unique_ptr<KShape> flat(IsFlat() ? nullptr : FlattenOf(data.curvePrecision));
  const KShape* work = flat ? flat.get() : this;
  if (!work->IsClosed(false)) {
    return work->EachContourOf(-1, [&](KShapeArray& a) { return a.OffsetOf(data); });
  }
  ClipperLib::Paths paths;
  PathsFromShape(paths, work, kFixedScale);
  if (!OffsetPaths(paths, ToJoinType(data.joinType), ClipperLib::etClosedPolygon, delta)) return CopyOf();
  KShape* result = ShapeFromPaths(paths, kFixedScale);
  result->CopyProperties(this);
  return result;
}

KShape* KShape::ReplicateOf(const KShapeEffectReplicateData& data) const {
  // Held until returned, as is every ring: memory running out part-way frees them.
  std::unique_ptr<KShape> result(data.keepOriginal ? CopyOf() : new KShape(this));
  KShapeEffectOffsetData ring;
  ring.curvePrecision = data.curvePrecision;
  ring.joinType = data.joinType;
  ring.joinPrecision = data.joinPrecision;
  auto add = [&](float offset) {
    ring.offset = offset;
    const std::unique_ptr<KShape> r(OffsetOf(ring));
    result->AddShape(r.get(), false, SWM_Keep, false);
  };
  for (int k = 1; k <= data.number; ++k) {
    if (data.sides == 0 || data.sides == 1) add(-float(k) * data.offset);
    if (data.sides == 0 || data.sides == 2) add(float(k) * data.offset);
  }
  return result.release();
}

bool KShape::OutlineContoursOf(const KShapeEffectOutlineData& data, KShapeArrayList& out) const {
  if (data.pen.outlineMethod == 0) return false;
  if (!Outlined(*this, data.pen)) return true;
  const KPenStyle pen = OutlinePen(data.pen);
  const auto outline = [&](const KShapeArray& contour) { contour.OutlineContours(pen, out); };
  // Undashed, the path is flattened contour by contour as the outline goes, never as a whole
  // shape; a dashed path is dashed from its flattened shape.
  if (pen.dash.lineType > 0) {
    OutlinePath(*this, data, pen)->EachFlatContour(data.curvePrecision, outline);
  } else {
    EachFlatContour(data.curvePrecision, outline);
  }
  return true;
}

KShape* KShape::OutlineOf(const KShapeEffectOutlineData& data) const {
  if (!Outlined(*this, data.pen)) return new KShape(this);
  std::unique_ptr<KShape> result;  // held so that memory running out while it fills frees it
  KShapeArrayList contours;
  if (OutlineContoursOf(data, contours)) {
    result = std::make_unique<KShape>(this);
    contours.AddToShape(result.get());
  } else {
    const KPenStyle pen = OutlinePen(data.pen);
    const std::unique_ptr<KShape> flat = OutlinePath(*this, data, pen);
    result.reset(OutlinePolygonsOf(flat ? *flat : *this, pen));
  }
  if (data.pen.outlineWinding != 0) {
    for (KShapePoint* p = result->first; p; p = p->next) p->winding = ShapeWindingMode(data.pen.outlineWinding);
  }
  return result.release();
}
