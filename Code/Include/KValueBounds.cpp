/*
 * Counts a data set's elements over its channels and a shape group's points over every shape of
 * every list, adding through KWorkBound::Sum; a null set, group, channel or list adds nothing.
 */
#include "KValueBounds.h"

#include "KData.h"
#include "KDataChannel.h"
#include "KShapeGroup.h"
#include "KWorkBound.h"

int64_t KDataElementCount(const KData* data) {
  int64_t total = 0;
  if (!data) return total;
  for (const KDataChannel* c : data->channels)
    if (c) total = KWorkBound::Sum(total, c->count);
  return total;
}

int64_t KShapePointCount(const KShapeGroup* group) {
  int64_t total = 0;
  if (!group) return total;
  for (const KShapeList* list : group->lists) {
    if (!list) continue;
    for (const KListItem* item = list->first; item; item = item->next)
      total = KWorkBound::Sum(total, static_cast<const KShape*>(item)->GetCount());
  }
  return total;
}
