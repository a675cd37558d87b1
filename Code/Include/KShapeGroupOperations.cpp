// The shape operations at the level of a group: list by list into a new group.
#include <cmath>
#include <memory>

#include "KShapeEffectOutlineData.h"
#include "KShapeGroup.h"

namespace {

// The result is held until it is returned: memory running out part-way frees what was made.
template <class Op>
KShapeGroup* EachListOf(const KShapeGroup* group, Op op) {
  // Each list's result is added with copy false, so the new group takes it over and frees it
  // should the push fail. The results keep the order of the lists, and Add skips a null result.
  auto result = std::make_unique<KShapeGroup>();
  for (const KShapeList* list : group->lists) result->Add(op(*list), false);
  return result.release();
}

// Brings a start into 0 ... 1 by whole turns, as adding or subtracting 1 repeatedly would.
float WrapStart(float lo) {
  // Whole turns are removed without a loop. For example, 2.3 gives 2.3 - ceil(1.3) = 0.3 and -0.4
  // gives -0.4 + 1 = 0.6. 1.0 and 2.0 both end at 1.0 and -1.0 ends at 0, so the result lies in 0
  // .. 1 with both ends included.
  if (lo > 1.0f) return lo - std::ceil(lo - 1.0f);
  if (lo < 0.0f) return lo + std::ceil(-lo);
  return lo;
}

}  // namespace

KShapeGroup* KShapeGroup::FlattenOf(int steps) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.FlattenOf(steps); });
}

KShapeGroup* KShapeGroup::DashDotOf(const KShapeEffectDashDotData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.DashDotOf(data); });
}

KShapeGroup* KShapeGroup::KillOf(const KShapeEffectKillData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.KillOf(data); });
}

KShapeGroup* KShapeGroup::OffsetStartOf(float start) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.OffsetStartOf(start); });
}

KShapeGroup* KShapeGroup::ResampleOf(const KShapeEffectResampleData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.ResampleOf(data); });
}

KShapeGroup* KShapeGroup::SmoothOf(float smooth, float curvature) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.SmoothOf(smooth, curvature); });
}

// Sums the per-shape counts over every shape of every list, in 64 bits.
int64_t KShapeGroup::SmoothCount() const {
  int64_t total = 0;
  for (const KShapeList* list : lists)
    for (const KListItem* item = list->First(); item; item = item->next)
      total += static_cast<const KShape*>(item)->SmoothCount();
  return total;
}

KShapeGroup* KShapeGroup::WriteOnOf(const KShapeEffectWriteOnData& data) const {
  float lo = data.range.low + data.shift;
  float hi = data.range.high + data.shift;
  KRange pieces[2];
  int pieceCount = 1;
  if (data.wrap) {
    lo = WrapStart(lo);
    // hi is taken from the unshifted range and the wrapped start, so the width stays the same. For
    // example, range 0.2 .. 0.7 with shift 1.5 gives lo 1.7, which wraps to 0.7, and hi 1.2; the
    // next step splits that into 0.7 .. 1 and 0 .. 0.2.
    hi = data.range.high + lo - data.range.low;
    pieces[0] = KRange(lo, hi);
    if (hi > 1.0f) {
      pieces[0] = KRange(lo, 1.0f);
      pieces[1] = KRange(0.0f, hi - 1.0f);
      pieceCount = 2;
    }
  } else {
    // Without wrap, shifted ends may lie outside 0 .. 1 and are passed on as they are.
    pieces[0] = KRange(lo, hi);
  }
  // Only level 0 with two or more lists spreads the range by each list's share of the group's
  // whole length. Otherwise every list gets the piece unchanged.
  const bool spread = data.level == 0 && GetCount() >= 2;
  const float total = LengthTotal();
  auto result = std::make_unique<KShapeGroup>();
  // Each piece makes its own pass over all lists with running reset to 0. A split range therefore
  // gives twice as many lists in the result, the first piece's lists before the second's.
  for (int k = 0; k < pieceCount; ++k) {
    float running = 0.0f;
    for (const KShapeList* list : lists) {
      KShapeEffectWriteOnData part = data;
      part.range = spread ? KShapeEffectWriteOnData::Spread(pieces[k], running, list->LengthTotal(), total) : pieces[k];
      result->Add(list->WriteOnOf(part), false);
    }
  }
  return result.release();
}

KShapeGroup* KShapeGroup::ZigZagOf(ShapeZigZagType type, float offset, int steps, float distance) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.ZigZagOf(type, offset, steps, distance); });
}

KShapeGroup* KShapeGroup::CloseOpenOf(int mode) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.CloseOpenOf(mode); });
}

KShapeGroup* KShapeGroup::DuplicateOf(const KShapeEffectDuplicateData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.DuplicateOf(data); });
}

KShapeGroup* KShapeGroup::BooleanOf(const KShapeEffectBooleanData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.BooleanOf(data); });
}

KShapeGroup* KShapeGroup::OffsetOf(const KShapeEffectOffsetData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.OffsetOf(data); });
}

KShapeGroup* KShapeGroup::ReplicateOf(const KShapeEffectReplicateData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.ReplicateOf(data); });
}

KShapeGroup* KShapeGroup::OutlineOf(const KShapeEffectOutlineData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.OutlineOf(data); });
}

KShapeGroup* KShapeGroup::TriangulateOf(const KShapeEffectTriangulateData& data) const {
  return EachListOf(this, [&](const KShapeList& l) { return l.TriangulateOf(data); });
}
