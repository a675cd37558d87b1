#include "KShapeGroup.h"

#include <memory>

// The constructors delegate to the default one: once it has run, the destructor frees the lists
// already added should a later copy run out of memory.
KShapeGroup::KShapeGroup(const KShapeGroup& other) : KShapeGroup() { Add(other); }

KShapeGroup::KShapeGroup(KShapeList* list, bool copy) : KShapeGroup() { Add(list, copy); }

KShapeGroup::KShapeGroup(KShape* shape, bool copy) : KShapeGroup() {
  // A shape handed over is the group's from the start, freed with it if the list cannot be made.
  std::unique_ptr<KShape> owned(copy ? nullptr : shape);
  auto list = std::make_unique<KShapeList>(nullptr);
  if (shape) list->AddLast(copy ? shape->CopyOf() : owned.release());
  Add(list.release(), false);
}

KShapeGroup::~KShapeGroup() {
  for (KShapeList* list : lists) delete list;
}

void KShapeGroup::Add(KShapeList* list, bool copy) {
  if (!list) return;
  // The list added (the one handed over, or the copy) is freed when there is no room to keep it.
  std::unique_ptr<KShapeList> added(copy ? list->CopyOf() : list);
  lists.push_back(added.get());
  added.release();
}

void KShapeGroup::Add(const KShapeGroup& other) {
  // Bounded by the count so that adding a group to itself ends.
  const size_t n = other.lists.size();
  lists.reserve(lists.size() + n);
  // Room for every list is made first, so that pushing a copy cannot fail and lose it.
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
