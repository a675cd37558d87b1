#pragma once
// The shape value a tool input or output carries: shape lists in the order they were added. The
// group owns its lists; adding a list without copying hands it over.
#include <vector>

#include "KShape.h"
#include "KShapeList.h"
#include "KStyle.h"
#include "KVector.h"

class KShapeGroup {
 public:
  std::vector<KShapeList*> lists;

  KShapeGroup() = default;
  // A deep copy.
  KShapeGroup(const KShapeGroup& other);
  // One list: list itself, or its copy. A null list gives an empty group.
  KShapeGroup(KShapeList* list, bool copy);
  // One new default list holding shape itself, or its copy.
  KShapeGroup(KShape* shape, bool copy);
  KShapeGroup& operator=(const KShapeGroup&) = delete;
  ~KShapeGroup();

  // Null is ignored.
  void Add(KShapeList* list, bool copy);
  // Appends a copy of every list of other.
  void Add(const KShapeGroup& other);
  int GetCount() const { return int(lists.size()); }
  // Null outside 0 .. GetCount() - 1.
  KShapeList* Get(int i) const;

  KShapeGroup* CopyOf() const;
  void Transform(const KMatrix4& m);
  void SetStyle(const KStyle& style);
  bool Inside(const KVector2& p) const;
  float LengthTotal() const;
};
