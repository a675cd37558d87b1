#pragma once
// The intrusive doubly linked list from which every list class of the plug-in derives.
// A list owns its items: Clear and the destructor delete them. Add operations link an item that
// is in no list; Remove operations only unlink and hand the item back to the caller.

class KListItem {
 public:
  KListItem* next = nullptr;
  KListItem* prev = nullptr;

  KListItem() = default;
  // A copy carries the links too; adding it to a list overwrites them.
  KListItem(const KListItem&) = default;
  KListItem& operator=(const KListItem&) = default;
  virtual ~KListItem() = default;
};

class KList {
 public:
  KListItem* first = nullptr;
  KListItem* last = nullptr;
  int count = 0;

  KList() = default;
  // Owning: copying would delete the items twice. Derived lists deep-copy on their own.
  KList(const KList&) = delete;
  KList& operator=(const KList&) = delete;
  virtual ~KList();

  void Clear();
  int Count() const { return count; }
  bool Empty() const { return count == 0; }
  KListItem* First() const { return first; }
  KListItem* Last() const { return last; }

  KListItem* AddFirst(KListItem* item);
  KListItem* AddLast(KListItem* item);
  // A null ref adds at the front.
  KListItem* AddAfter(KListItem* ref, KListItem* item);
  // A null ref adds at the back.
  KListItem* AddBefore(KListItem* ref, KListItem* item);

  // The removed item keeps its own links as they were.
  KListItem* RemoveFirst();
  KListItem* RemoveLast();
  // Unlinks an item of this list and clears its links. An item without links counts as the
  // only item of a one-item list; when it is not this list's, null comes back and nothing changes.
  KListItem* RemoveNode(KListItem* item);

  // 0-based position from the front, or -1 when the item is not in the list.
  int Search(const KListItem* item) const;
  // n of 0 or below gives the first item; n at or beyond the count gives null.
  KListItem* Nth(int n) const;
  // The item n steps after start (start itself for n of 0 or below); null past the end.
  KListItem* NodeNth(KListItem* start, int n) const;
};
