// The shape operations at the level of a list: shape by shape into a new list with the same
// styles and matrix.
#include <memory>

#include "KShapeEffectOutlineData.h"
#include "KShapeList.h"

namespace {

// The result is held until it is returned: memory running out part-way frees what was made.
template <class Op>
KShapeList* EachShapeOf(const KShapeList* list, Op op) {
  // The new list takes this list's styles and matrix from the constructor. op runs once per shape
  // in list order, and each result is appended in that order.
  auto result = std::make_unique<KShapeList>(list);
  for (const KListItem* item = list->First(); item; item = item->next) {
    result->AddLast(op(*static_cast<const KShape*>(item)));
  }
  return result.release();
}

}  // namespace

KShapeList* KShapeList::FlattenOf(int steps) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.FlattenOf(steps); });
}

KShapeList* KShapeList::DashDotOf(const KShapeEffectDashDotData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.DashDotOf(data, 1.0f); });
}

KShapeList* KShapeList::KillOf(const KShapeEffectKillData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.KillOf(data); });
}

KShapeList* KShapeList::OffsetStartOf(float start) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.OffsetStartOf(start); });
}

KShapeList* KShapeList::ResampleOf(const KShapeEffectResampleData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.ResampleOf(data); });
}

KShapeList* KShapeList::SmoothOf(float smooth, float curvature) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.SmoothOf(smooth, curvature); });
}

// When called from the group, data.range is already this list's share, and it is spread once more
// over the shapes here.
KShapeList* KShapeList::WriteOnOf(const KShapeEffectWriteOnData& data) const {
  // Spreading happens only at level 0 with two or more shapes; otherwise each shape gets data's
  // range as it is.
  const bool spread = data.level == 0 && Count() >= 2;
  const float total = LengthTotal();
  // running is captured by reference and advances shape by shape, which relies on EachShapeOf
  // calling op in list order.
  float running = 0.0f;
  return EachShapeOf(this, [&](const KShape& s) {
    KShapeEffectWriteOnData part = data;
    // Each shape's range is remapped onto its share of the list's length. For example, shapes of
    // length 1 and 3 (total 4) with range 0.25 .. 0.5 give the first shape 1 .. 2 and the second 0
    // .. 1/3. A shape of length 0 keeps the range and does not move running.
    if (spread) part.range = KShapeEffectWriteOnData::Spread(data.range, running, s.Length(), total);
    return s.WriteOnOf(part);
  });
}

KShapeList* KShapeList::ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.ZigZagOf(type, offset, steps, distance); });
}

KShapeList* KShapeList::CloseOpenOf(int mode) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.CloseOpenOf(mode); });
}

KShapeList* KShapeList::DuplicateOf(const KShapeEffectDuplicateData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.DuplicateOf(data); });
}

KShapeList* KShapeList::BooleanOf(const KShapeEffectBooleanData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.BooleanOf(data); });
}

KShapeList* KShapeList::OffsetOf(const KShapeEffectOffsetData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.OffsetOf(data); });
}

KShapeList* KShapeList::ReplicateOf(const KShapeEffectReplicateData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.ReplicateOf(data); });
}

KShapeList* KShapeList::OutlineOf(const KShapeEffectOutlineData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.OutlineOf(data); });
}

KShapeList* KShapeList::TriangulateOf(const KShapeEffectTriangulateData& data) const {
  return EachShapeOf(this, [&](const KShape& s) { return s.TriangulateOf(data); });
}
