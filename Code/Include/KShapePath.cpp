// The path operations of a shape: they split it into contours, let each contour's polyline do
// the work and gather the results into a new shape with this shape's properties.
#include <memory>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArrayList.h"

KShape* KShape::EachContourOf(int flattenSteps, const std::function<KShape*(KShapeArray&)>& op) const {
  std::unique_ptr<KShape> flat(flattenSteps >= 0 && !IsFlat() ? FlattenOf(flattenSteps) : nullptr);
  const KShape* work = flat ? flat.get() : this;
  auto result = std::make_unique<KShape>(this);  // held: memory running out part-way frees it
  // One contour at a time, each result's points taken over rather than copied: the operation's
  // result is the only copy of the contour's output that exists at any time.
  KShapePoint* cursor = work->first;
  while (const std::unique_ptr<KShapeArray> contour{GetFirstShapeArray(cursor)}) {
    const std::unique_ptr<KShape> r(op(*contour));
    result->AddShape(r.get(), false, SWM_Keep, true);
  }
  return result.release();
}

void KShape::AddShape(ShapePresetType type, KVector2 size, int steps, float angle) {
  KShapeArray array;
  array.CreateShape(type, size, steps, angle);
  array.AddToShape(this, false, true);
}

void KShape::AddRectangle(float left, float right, float top, float bottom, float radius, int steps) {
  KShapeArray array;
  array.CreateRectangle(left, right, top, bottom, radius, steps);
  array.AddToShape(this, false, true);
}

void KShape::AddSegment(float angleStart, float angleEnd, float radiusOuter, float radiusInner, int steps) {
  KShapeArray array;
  array.CreateSegment(angleStart, angleEnd, radiusOuter, radiusInner, steps);
  array.AddToShape(this, false, true);
}

KShape* KShape::DashDotOf(const KShapeEffectDashDotData& data, float scale) const {
  return EachContourOf(data.curvePrecision, [&](KShapeArray& a) { return a.DashDotOf(data, scale); });
}

KShape* KShape::KillOf(const KShapeEffectKillData& data) const {
  return EachContourOf(data.curvePrecision, [&](KShapeArray& a) { return a.KillOf(data); });
}

KShape* KShape::OffsetStartOf(float start) const {
  if (start == 0.0f || !IsClosed(false)) return CopyOf();
  return EachContourOf(16, [&](KShapeArray& a) { return a.OffsetStartOf(start); });
}

KShape* KShape::ResampleOf(const KShapeEffectResampleData& data) const {
  return EachContourOf(-1, [&](KShapeArray& a) { return a.ResampleOf(data); });
}

KShape* KShape::SmoothOf(float smooth, float curvature) const {
  return EachContourOf(-1, [&](KShapeArray& a) { return a.SmoothOf(smooth, curvature); });
}

int64_t KShape::SmoothCount() const {
  int64_t total = 0;
  bool closed = false;
  const KShapePoint* cursor = first;
  while (const int n = CountFirstShapeArray(cursor, closed)) total += KShapeArray::SmoothCount(n, closed);
  return total;
}

KShape* KShape::WriteOnOf(const KShapeEffectWriteOnData& data) const {
  const KRange& range = data.range;
  if (range.high <= range.low) return new KShape(this);
  if (range.low <= 0.0f && range.high >= 1.0f) return CopyOf();
  std::unique_ptr<KShape> flat(IsFlat() ? nullptr : FlattenOf(data.curvePrecision));
  const KShape* work = flat ? flat.get() : this;
  const bool spread = data.level < 2 && KShapeArrayList(work).Count() >= 2;
  // The total counts line segments only, the parts include closing edges: the fractions of
  // closed contours therefore add up to a little more than the whole.
  const float total = work->Length();
  float running = 0.0f;
  return work->EachContourOf(-1, [&](KShapeArray& a) {
    const KRange part = spread ? KShapeEffectWriteOnData::Spread(range, running, a.Length(), total) : range;
    return a.WriteOnOf(part);
  });
}

KShape* KShape::ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const {
  return EachContourOf(-1, [&](KShapeArray& a) { return a.ZigZagOf(type, offset, steps, distance); });
}

KShape* KShape::CloseOpenOf(int mode) const {
  KShape* copy = CopyOf();
  if (mode < 1 || mode > 3) return copy;
  for (KShapePoint* p = copy->first; p; p = p->next) {
    if (p->next && p->next->type != SPT_Move) continue;
    p->close = mode == 1 ? true : mode == 2 ? false : !p->close;
  }
  return copy;
}

KShape* KShape::DuplicateOf(const KShapeEffectDuplicateData&) const { return new KShape(this); }
