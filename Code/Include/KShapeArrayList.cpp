#include "KShapeArrayList.h"

#include "KShape.h"

KShapeArrayList::KShapeArrayList(const KShape* s) {
  if (!s) return;
  KShapePoint* cursor = s->first;
  while (KShapeArray* array = GetFirstShapeArray(cursor)) AddLast(array);
}

void KShapeArrayList::Orient() {
  const KShapeArray* reference = GetFirst();
  if (!reference) return;
  const bool sense = reference->Orientation();
  for (KListItem* item = reference->next; item; item = item->next) {
    auto* array = static_cast<KShapeArray*>(item);
    if (array->Orientation() != sense) array->OrientationSwap();
  }
}

bool KShapeArrayList::AddToShape(KShape* s) const {
  if (Empty()) return false;
  for (const KListItem* item = first; item; item = item->next) {
    static_cast<const KShapeArray*>(item)->AddToShape(s, false, true);
  }
  return true;
}
