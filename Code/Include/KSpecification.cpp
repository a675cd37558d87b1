/*
 * Walks and draws the curves of a specification, which are the list's nodes cast to MW_Control.
 */
#include "KSpecification.h"

#include "DrawHost.h"
#include "MW_Control.h"

MW_Control* KSpecification::FirstCurve() const { return static_cast<MW_Control*>(first); }
MW_Control* KSpecification::NextCurve(const MW_Control* c) { return static_cast<MW_Control*>(c->next); }

void KSpecification::Draw(void* info, DrawHost* host) {
  if (!host) return;
  KControlList::Draw(info, host);
  // The frame is drawn after the controls, so it appears on top of them.
  if (!frame) return;
  host->SetColor(0);
  host->FrameBorder(5);
}

void KSpecification::SpacialInterpolateList(KSpecification* out, float t1, float t2) {
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) out->AddLast(c->SpacialInterpolateList(t1, t2));
}

void KSpecification::SetCurved(bool curved) {
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c))
    if (c->Selected()) c->SetCurved(curved);
}

void KSpecification::SetIndices() {
  int i = 0;
  // Indices follow list order and start at 0.
  for (MW_Control* c = FirstCurve(); c; c = NextCurve(c)) c->index = i++;
}

bool KSpecification::CreateItem(KVector2* points, int count, bool selected) {
  auto* curve = new MW_Control();
  for (int i = 0; i < count; ++i) {
    curve->AddPoint(points[i], selected);
    // Each point adds one history entry with zeroes in its other fields.
    history.Add(0, points[i], 0, 0);
  }
  if (selected && count > 0) curve->KControl::Select(nullptr);
  AddLast(curve);
  // Returns true in every case, including when count is 0.
  return true;
}
