#include "KShapeGroup.h"

KShapeGroup::KShapeGroup(const KShapeGroup& other) { Add(other); }

KShapeGroup::KShapeGroup(KShapeList* list, bool copy) { Add(list, copy); }

KShapeGroup::KShapeGroup(KShape* shape, bool copy) {
  auto* list = new KShapeList(nullptr);
  if (shape) list->AddLast(copy ? shape->CopyOf() : shape);
  Add(list, false);
}

KShapeGroup::~KShapeGroup() {
  for (KShapeList* list : lists) delete list;
}

void KShapeGroup::Add(KShapeList* list, bool copy) {
  if (list) lists.push_back(copy ? list->CopyOf() : list);
}

void KShapeGroup::Add(const KShapeGroup& other) {
  // Bounded by the count so that adding a group to itself ends.
  const size_t n = other.lists.size();
  lists.reserve(lists.size() + n);
  for (size_t i = 0; i < n; ++i) lists.push_back(other.lists[i]->CopyOf());
}

KShapeList* KShapeGroup::Get(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return lists[size_t(i)];
}

KShapeGroup* KShapeGroup::CopyOf() const { return new KShapeGroup(*this); }

void KShapeGroup::Transform(const KMatrix4& m) {
  for (KShapeList* list : lists) list->Transform(m);
}

void KShapeGroup::SetStyle(const KStyle& style) {
  for (KShapeList* list : lists) list->SetStyle(style);
}

bool KShapeGroup::Inside(const KVector2& p) const {
  for (const KShapeList* list : lists) {
    if (list->Inside(p)) return true;
  }
  return false;
}

float KShapeGroup::LengthTotal() const {
  // One running sum over every shape, not a sum of per-list sums.
  float total = 0.0f;
  for (const KShapeList* list : lists) {
    for (const KListItem* item = list->first; item; item = item->next) {
      total += static_cast<const KShape*>(item)->Length();
    }
  }
  return total;
}

ShapeTableStatus KShapeGroup::Render(KImage* image, const KShapeRenderData& data) const {
  for (const KShapeList* list : lists) {
    const ShapeTableStatus status = list->Render(image, data);
    if (status != STS_Made) return status;
  }
  return STS_Made;
}
