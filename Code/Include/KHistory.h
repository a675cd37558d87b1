#pragma once
// The edit history of a morph specification: what the user added or removed, so that the same
// edits can be replayed on the specifications of the other keyframes.
#include "KList.h"
#include "KVector.h"

// 0 curve created at a position; 1 point added before the first point of a curve; 2 point added
// after the last point; 3 curve removed; 4 point removed from a curve.
using KHistoryType = int;

class KHistoryItem : public KListItem {
 public:
  KHistoryType type = 0;
  // Type 0: the new point; types 1 and 2: the offset from the end point it was added at.
  KVector2 position;
  int curve = 0;
  int point = 0;

  KHistoryItem(KHistoryType type, const KVector2& position, int curve, int point)
      : type(type), position(position), curve(curve), point(point) {}
  KHistoryItem(const KHistoryItem& other)
      : KListItem(), type(other.type), position(other.position), curve(other.curve), point(other.point) {}
  KHistoryItem& operator=(const KHistoryItem&) = delete;
};

class KHistory : public KList {
 public:
  KHistoryItem* FirstItem() const { return static_cast<KHistoryItem*>(first); }
  static KHistoryItem* NextItem(const KHistoryItem* i) { return static_cast<KHistoryItem*>(i->next); }
  void Add(KHistoryType type, const KVector2& position, int curve, int point) {
    AddLast(new KHistoryItem(type, position, curve, point));
  }
  // Appends a copy of every item of other.
  void CopyFrom(const KHistory& other) {
    for (KHistoryItem* i = other.FirstItem(); i; i = NextItem(i)) AddLast(new KHistoryItem(*i));
  }
};
