/*
 * Implements the composite control: each operation is forwarded to the children in list order, and
 * the results are combined per operation. Hit, box and frustum tests succeed at the first child
 * that passes. The positional Select overloads set the list's own bit 0 when any child was
 * selected, and Constrain stops at the first selected child that accepts. Save writes flags, count
 * and a nested table of children. Copy and InterpolateWith build a plain list.
 */
#include "KControlList.h"

KControlList::~KControlList() { Clear(); }

void KControlList::Save(Dovado::ScriptVal& table) {
  KControl::Save(table);
  table.FindKey("Count") = Dovado::ScriptVal(Count());
  Dovado::ScriptVal list = Dovado::ScriptVal::NewTable();
  int i = 1;
  // Child entries are keyed 1, 2, 3 and so on, so the table reads as a one-based array; each child
  // writes its own keys into its entry.
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Save(list.FindKey(int64_t(i++)));
  table.FindKey("Controls_List") = std::move(list);
}

KControl* KControlList::Copy() {
  auto* out = new KControlList();
  out->flags = flags;
  CopyList(out);
  return out;
}

KControl* KControlList::InterpolateWith(KControl* other, float t) {
  auto* out = new KControlList();
  out->flags = flags;
  InterpolateList(out, dynamic_cast<KControlList*>(other), t);
  return out;
}

void KControlList::CopyList(KControlList* out) const {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) out->AddLast(c->Copy());
}

void KControlList::InterpolateList(KControlList* out, KControlList* other, float t) const {
  if (!other) return;
  KControl* b = other->FirstControl();
  // Pairs children by position and stops at the shorter list: lists of 3 and 5 children give 3
  // results.
  for (KControl* a = FirstControl(); a && b; a = NextControl(a), b = NextControl(b))
    out->AddLast(a->InterpolateWith(b, t));
}

bool KControlList::HitTest(void* info, KVector2& p, float distance, bool& wasSelected) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) {
    bool was = false;
    // Only the first child hit counts; later children are not tested, and wasSelected is only ever
    // set, never cleared.
    if (c->HitTest(info, p, distance, was)) {
      if (was) wasSelected = true;
      return true;
    }
  }
  return false;
}

bool KControlList::InBox(void* info, KVector2& low, KVector2& high) {
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (c->InBox(info, low, high)) return true;
  return false;
}

bool KControlList::InFrustum(void* info, KFrustum& frustum) {
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (c->InFrustum(info, frustum)) return true;
  return false;
}

bool KControlList::Select(void* info) {
  bool changed = false;
  // Already-selected children are skipped, so changed reports only new selections; the list marks
  // itself selected even when it has no children.
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (!c->Selected()) changed = c->Select(info) || changed;
  KControl::Select(info);
  return changed;
}

namespace {

// Runs the selection on every child; selects the list itself when any child was selected.
template <class Op>
bool SelectChildren(KControlList& list, void* info, Op op) {
  int count = 0;
  for (KControl* c = list.FirstControl(); c; c = KControlList::NextControl(c))
    if (op(c)) ++count;
  // The qualified call sets bit 0 on the list directly; the list's own Select(info) override would
  // select every child.
  if (count > 0) list.KControl::Select(info);
  return count > 0;
}

}  // namespace

bool KControlList::Select(void* info, KVector2& p, float distance) {
  return SelectChildren(*this, info, [&](KControl* c) { return c->Select(info, p, distance); });
}

bool KControlList::Select(void* info, KVector2& low, KVector2& high) {
  return SelectChildren(*this, info, [&](KControl* c) { return c->Select(info, low, high); });
}

bool KControlList::Select(void* info, KFrustum& frustum) {
  return SelectChildren(*this, info, [&](KControl* c) { return c->Select(info, frustum); });
}

bool KControlList::Deselect(void* info) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Deselect(info);
  KControl::Deselect(info);
  // Reports a change whenever the list has at least one child, whether or not any child was
  // selected.
  return !Empty();
}

bool KControlList::Deselect(void* info, KVector2& low, KVector2& high) {
  bool any = false;
  // Only selected children inside the box are deselected; the list's own bit is left unchanged.
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (c->Selected() && c->InBox(info, low, high)) any = c->Deselect(info) || any;
  return any;
}

bool KControlList::Deselect(void* info, KFrustum& frustum) {
  bool any = false;
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (c->Selected() && c->InFrustum(info, frustum)) any = c->Deselect(info) || any;
  return any;
}

void KControlList::Move(void* info, KVector2& delta) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Move(info, delta);
}

void KControlList::Rotate(void* info, KVector2& center, KVector2& amount) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Rotate(info, center, amount);
}

void KControlList::Size(void* info, KVector2& center, KVector2& amount) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Size(info, center, amount);
}

bool KControlList::Constrain(void* info, KVector2& delta) {
  // Stops at the first selected child that accepts the constraint, so later children neither see
  // nor further limit delta.
  for (KControl* c = FirstControl(); c; c = NextControl(c))
    if (c->Selected() && c->Constrain(info, delta)) return true;
  return false;
}

void KControlList::Copy(void* info, int from, int to) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Copy(info, from, to);
}

void KControlList::Draw(void* info, DrawHost* host) {
  for (KControl* c = FirstControl(); c; c = NextControl(c)) c->Draw(info, host);
}

KControl* KControlList::Remove(KControl* child) {
  return static_cast<KControl*>(child ? RemoveNode(child) : RemoveLast());
}
