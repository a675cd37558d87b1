#include "KShapeList.h"

KShapeList::KShapeList(const KShapeList* from) {
  if (!from) return;
  for (int i = 0; i < kStyleCount; ++i) styles[i] = from->styles[i];
  matrix = from->matrix;
}

KShapeList* KShapeList::CopyOf() const {
  auto* copy = new KShapeList(this);
  copy->Merge(this);
  return copy;
}

void KShapeList::Merge(const KShapeList* other) {
  if (!other) return;
  // Bounded by the count so that merging a list into itself ends.
  const KListItem* item = other->first;
  for (int n = other->count; n > 0 && item; --n, item = item->next) {
    AddLast(static_cast<const KShape*>(item)->CopyOf());
  }
}

void KShapeList::SetStyle(const KStyle& style) {
  for (KStyle& s : styles) s = style;
}

void KShapeList::Transform(const KMatrix4& m) {
  matrix *= m.Inverse();
  for (KListItem* item = first; item; item = item->next) static_cast<KShape*>(item)->Transform(m);
}

bool KShapeList::Inside(const KVector2& p) const {
  for (const KListItem* item = first; item; item = item->next) {
    if (static_cast<const KShape*>(item)->Inside(p)) return true;
  }
  return false;
}

float KShapeList::LengthTotal() const {
  float total = 0.0f;
  for (const KListItem* item = first; item; item = item->next) total += static_cast<const KShape*>(item)->Length();
  return total;
}
