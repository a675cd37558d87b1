#pragma once
// A control made of child controls, which it owns. Operations walk the children in list order.
#include "KControl.h"

class KControlList : public KControl, public KList {
 public:
  KControlList() = default;
  // Reads only "Flags"; subclasses load their children.
  explicit KControlList(const Dovado::ScriptVal& table) : KControl(table) {}
  ~KControlList() override;

  KControl* FirstControl() const { return static_cast<KControl*>(first); }
  static KControl* NextControl(const KControl* c) { return static_cast<KControl*>(c->next); }
  KControl* NthControl(int n) const { return static_cast<KControl*>(Nth(n)); }

  // "Flags", "Count" and "Controls_List" (entries 1 to n, each written by the child).
  void Save(Dovado::ScriptVal& table) override;
  KControl* Copy() override;
  KControl* InterpolateWith(KControl* other, float t) override;
  bool HitTest(void* info, KVector2& p, float distance, bool& wasSelected) override;
  bool InBox(void* info, KVector2& low, KVector2& high) override;
  bool InFrustum(void* info, KFrustum& frustum) override;
  bool Select(void* info) override;
  bool Select(void* info, KVector2& p, float distance) override;
  bool Select(void* info, KVector2& low, KVector2& high) override;
  bool Select(void* info, KFrustum& frustum) override;
  bool Deselect(void* info) override;
  bool Deselect(void* info, KVector2& low, KVector2& high) override;
  bool Deselect(void* info, KFrustum& frustum) override;
  void Move(void* info, KVector2& delta) override;
  void Rotate(void* info, KVector2& center, KVector2& amount) override;
  void Size(void* info, KVector2& center, KVector2& amount) override;
  bool Constrain(void* info, KVector2& delta) override;
  void Copy(void* info, int from, int to) override;
  void Draw(void* info, DrawHost* host) override;

  // Appends a copy of every child of this list to out.
  void CopyList(KControlList* out) const;
  // Appends to out the i-th child's InterpolateWith with other's i-th child, up to the shorter list.
  void InterpolateList(KControlList* out, KControlList* other, float t) const;
  // Unlinks a child (the last one for null) without deleting it.
  KControl* Remove(KControl* child);
};
