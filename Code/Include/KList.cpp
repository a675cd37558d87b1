/*
 * Implements the owning list. Every insertion and removal keeps first, last and count in step with
 * the links, so that the head's prev and the tail's next are null. Clear deletes items through
 * their virtual destructors.
 */
#include "KList.h"

KList::~KList() { Clear(); }

void KList::Clear() {
  // next is read before the item is deleted, which frees the item's own links.
  while (KListItem* item = first) {
    first = item->next;
    delete item;
  }
  first = last = nullptr;
  count = 0;
}

KListItem* KList::AddFirst(KListItem* item) {
  item->prev = nullptr;
  item->next = first;
  if (first) {
    first->prev = item;
  } else {
    last = item;
  }
  first = item;
  ++count;
  return item;
}

KListItem* KList::AddLast(KListItem* item) {
  item->prev = last;
  item->next = nullptr;
  if (last) {
    last->next = item;
  } else {
    first = item;
  }
  last = item;
  ++count;
  return item;
}

KListItem* KList::AddAfter(KListItem* ref, KListItem* item) {
  if (!ref) return AddFirst(item);
  // Adding after the tail goes through AddLast so that last moves; past this point ref->next is
  // not null.
  if (ref == last) return AddLast(item);
  item->prev = ref;
  item->next = ref->next;
  ref->next->prev = item;
  ref->next = item;
  ++count;
  return item;
}

KListItem* KList::AddBefore(KListItem* ref, KListItem* item) {
  if (!ref) return AddLast(item);
  // Adding before the head goes through AddFirst so that first moves; past this point ref->prev is
  // not null.
  if (ref == first) return AddFirst(item);
  item->next = ref;
  item->prev = ref->prev;
  ref->prev->next = item;
  ref->prev = item;
  ++count;
  return item;
}

KListItem* KList::RemoveFirst() {
  KListItem* item = first;
  if (!item) return nullptr;
  first = item->next;
  // The new head's prev is cleared; an emptied list drops last too.
  if (first) {
    first->prev = nullptr;
  } else {
    last = nullptr;
  }
  --count;
  return item;
}

KListItem* KList::RemoveLast() {
  KListItem* item = last;
  if (!item) return nullptr;
  last = item->prev;
  if (last) {
    last->next = nullptr;
  } else {
    first = nullptr;
  }
  --count;
  return item;
}

KListItem* KList::RemoveNode(KListItem* item) {
  if (!item) return nullptr;
  if (!item->next && !item->prev) {
    if (first != item) return nullptr;
    first = last = nullptr;
    --count;
    return item;
  }
  // A null prev means the item is the head, so first moves on to its successor.
  if (item->prev) {
    item->prev->next = item->next;
  } else {
    first = item->next;
  }
  if (item->next) {
    item->next->prev = item->prev;
  } else {
    last = item->prev;
  }
  item->next = item->prev = nullptr;
  --count;
  return item;
}

int KList::Search(const KListItem* item) const {
  int index = 0;
  // A linear walk; the cost grows with the position of the item.
  for (const KListItem* it = first; it; it = it->next, ++index)
    if (it == item) return index;
  return -1;
}

KListItem* KList::Nth(int n) const {
  // For a negative n, NodeNth's loop does not run, so the first item comes back.
  if (n >= count) return nullptr;
  return NodeNth(first, n);
}

KListItem* KList::NodeNth(KListItem* start, int n) const {
  KListItem* item = start;
  // The walk stops early at a null link, so a start near the end cannot run past it.
  for (int i = 0; item && i < n; ++i) item = item->next;
  return item;
}
