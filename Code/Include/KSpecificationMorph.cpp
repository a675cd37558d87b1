/*
 * Builds, saves, copies and edits the morph specification, a list of MW_Control curves whose
 * points each carry a source and a destination position. Curves come from a script table, from a
 * grid layout, or from editing. AddItem extends a selected curve at its nearest selected end or
 * starts a new curve, and RemoveItem deletes whole curves or single selected points. Each edit is
 * written into history using indices set just before, and ApplyHistory replays another history by
 * those indices and then clears this one's own.
 */
#include "KSpecificationMorph.h"

#include <algorithm>
#include <memory>

#include "MW_Control.h"
#include "MW_ControlInfo.h"

KSpecificationMorph::KSpecificationMorph() { specificationType = 0; }

KSpecificationMorph::KSpecificationMorph(const Dovado::ScriptVal& table) : KSpecification(table) {
  specificationType = 0;
  // A non-table value or a missing "Controls_Specification" leaves the specification empty.
  // Entries are read by keys 1 to Size(), and any entry that is not a table is skipped.
  if (!table.IsTable()) return;
  const Dovado::ScriptVal& curves = table.FindKey("Controls_Specification");
  if (!curves.IsTable()) return;
  const int n = curves.Size();
  for (int i = 1; i <= n; ++i) {
    const Dovado::ScriptVal& entry = curves.FindKey(int64_t(i));
    if (entry.IsTable()) AddLast(new MW_Control(entry));
  }
}

KSpecificationMorph::KSpecificationMorph(int columns, int rows, int type) {
  specificationType = 0;
  // Fewer than one row or an unknown type leaves the specification empty. Counts below 2 are
  // raised to 2 in the divisors, so a lone row or column sits at 0 instead of dividing by zero.
  if (rows < 1 || (type != 1 && type != 2)) return;
  const float C = float(std::max(columns, 2) - 1), R = float(std::max(rows, 2) - 1);
  const float h = 0.5f / C;
  for (int r = 0; r < rows; ++r) {
    const float y = float(r) / R;
    for (int c = 0; c < columns; ++c) {
      if (type == 1) {
        KVector2 p(float(c) / C, y);
        CreateItem(&p, 1, false);
      } else {
        // Starts spread over 0..1 − h, so the last segment ends at 1. For example, with 3 columns,
        // C = 2 and h = 0.25, so the starts are 0, 0.375 and 0.75 and the ends are 0.25, 0.625 and
        // 1.
        const float x = float(c) * (1.0f - h) / C;
        KVector2 ends[2] = {KVector2(x, y), KVector2(x + h, y)};
        CreateItem(ends, 2, false);
      }
    }
  }
}

void KSpecificationMorph::Save(Dovado::ScriptVal& table) {
  table.FindKey("Version") = Dovado::ScriptVal(1);
  KControl::Save(table);
  Dovado::ScriptVal curves = Dovado::ScriptVal::NewTable();
  int i = 1;
  // Curves are keyed from 1 in list order, the same keys the table constructor reads back.
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) c->Save(curves.FindKey(int64_t(i++)));
  table.FindKey("Controls_Specification") = std::move(curves);
}

KControl* KSpecificationMorph::Copy() {
  auto* out = new KSpecificationMorph();
  out->flags = flags;
  CopyList(out);
  out->subdivisions = subdivisions;
  out->frame = frame;
  out->history.CopyFrom(history);
  return out;
}

KControl* KSpecificationMorph::InterpolateWith(KControl* other, float t) {
  auto out = std::make_unique<KSpecificationMorph>();  // held: memory running out frees it
  out->flags = flags;
  auto* o = dynamic_cast<KControlList*>(other);
  // Without a specification to blend with, the receiver holds.
  InterpolateList(out.get(), o ? o : this, t);
  out->subdivisions = subdivisions;
  out->frame = false;
  out->history.CopyFrom(history);
  return out.release();
}

KSpecification* KSpecificationMorph::SpacialInterpolate(float t1, float t2) {
  auto out = std::make_unique<KSpecificationMorph>();  // held: memory running out frees it
  SpacialInterpolateList(out.get(), t1, t2);
  out->subdivisions = subdivisions;
  return out.release();
}

namespace {

// A new selected pair offset from an end point of a curve.
MW_ControlPoint* OffsetPoint(const MW_ControlPoint& end, const KVector2& offset) {
  auto* p = new MW_ControlPoint(end.point[0] + offset, end.point[1] + offset, 1);
  p->KControl::Select(nullptr);
  return p;
}

}  // namespace

bool KSpecificationMorph::AddItem(void* info, KVector2* points, int count) {
  if (!points || count < 1) return false;
  // With nothing selected, the points start a new curve. Otherwise, side picks which position of
  // each pair is measured against points[0]; only points[0] is used after this.
  if (!Selected()) return CreateItem(points, count, true);
  const int side = MW_ControlInfo::Of(info).Manipulate(0) ? 0 : 1;
  MW_Control* found = nullptr;
  bool atFirst = false;
  float best = 1e10f;
  // Looks for the selected end nearest points[0] among selected, non-empty curves. On equal
  // distances, the first one found is kept.
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) {
    if (!c->Selected() || c->Empty()) continue;
    MW_ControlPoint* const ends[2] = {c->FirstPoint(), c->LastPoint()};
    for (int e = 0; e < 2; ++e) {
      if (!ends[e]->Selected()) continue;
      const float d = ends[e]->point[side].Distance(points[0]);
      if (d < best) {
        best = d;
        found = c;
        atFirst = e == 0;
      }
    }
  }
  if (!found) return CreateItem(points, count, false);
  SetIndices();
  MW_ControlPoint* end = atFirst ? found->FirstPoint() : found->LastPoint();
  // OffsetPoint moves both positions by this offset, so the new pair keeps the end's
  // source-to-destination spacing. History types 1 and 2 tell ApplyHistory which end to extend.
  const KVector2 offset = points[0] - end->point[side];
  if (atFirst) {
    found->AddFirst(OffsetPoint(*end, offset));
    history.Add(1, offset, found->index, 0);
  } else {
    found->AddLast(OffsetPoint(*end, offset));
    history.Add(2, offset, found->index, 0);
  }
  return true;
}

bool KSpecificationMorph::RemoveItem(void* info) {
  // Indices are set once before any deletion, so the recorded indices are positions in the list as
  // it stood when the call began.
  SetIndices();
  for (MW_Control* c = FirstCurve(); c;) {
    MW_Control* next = NextCurve(c);
    // A fully selected curve is recorded as one type 3 entry. Otherwise, each selected point is
    // recorded as type 4 before the curve removes those points itself.
    if (c->AllSelected(info)) {
      history.Add(3, KVector2(), c->index, 0);
      delete static_cast<MW_Control*>(RemoveNode(c));
    } else {
      c->SetIndices();
      for (MW_ControlPoint* p = c->FirstPoint(); p; p = MW_Control::NextPoint(p))
        if (p->Selected()) history.Add(4, KVector2(), c->index, p->index);
      c->RemoveItem(info);
    }
    c = next;
  }
  return true;
}

void KSpecificationMorph::ApplyHistory(void* info, KHistory* items) {
  SetIndices();
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) c->SetIndices();
  if (items && items != &history) {
    for (KHistoryItem* item = items->FirstItem(); item; item = KHistory::NextItem(item)) {
      switch (item->type) {
        case 0:
          CreateItem(&item->position, 1, false);
          break;
        case 1:
        case 2: {
          // Curves are looked up by position with Nth, so a negative index or an empty curve skips
          // the item.
          auto* c = item->curve >= 0 ? static_cast<MW_Control*>(Nth(item->curve)) : nullptr;
          if (!c || c->Empty()) break;
          if (item->type == 1)
            c->AddFirst(OffsetPoint(*c->FirstPoint(), item->position));
          else
            c->AddLast(OffsetPoint(*c->LastPoint(), item->position));
          break;
        }
        case 3:
          for (MW_Control* c = FirstCurve(); c;) {
            MW_Control* next = NextCurve(c);
            if (c->index == item->curve) delete static_cast<MW_Control*>(RemoveNode(c));
            c = next;
          }
          break;
        // Selecting exactly the recorded point and deselecting the rest makes the curve's
        // RemoveItem drop just that point.
        case 4:
          for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) {
            if (c->index != item->curve) continue;
            for (MW_ControlPoint* p = c->FirstPoint(); p; p = MW_Control::NextPoint(p)) {
              if (p->index == item->point)
                p->KControl::Select(info);
              else
                p->KControl::Deselect(info);
            }
            c->RemoveItem(info);
          }
          break;
        default:
          break;
      }
    }
  }
  history.Clear();
}
