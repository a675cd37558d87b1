/*
 * Implements a single handle point and a line between two handle points. A point answers hit, box
 * and frustum tests by its own position, and moves only while selected. A line passes those tests
 * only when both end points do. It draws a segment between its end points and leaves all movement
 * to the points themselves, which its owner walks as separate controls.
 */
#include "KControlBasic.h"

#include <algorithm>
#include <cmath>

#include "DrawHost.h"
#include "KFrustum.h"

KControl* KControlPoint::InterpolateWith(KControl* other, float t) {
  auto* out = new KControlPoint(*this);
  // Linear blend: at t = 0.25 from (0, 0) toward (4, 8) this gives (1, 2). If other is not a
  // point, the copy keeps this position.
  if (auto* o = dynamic_cast<KControlPoint*>(other)) out->position = position + (o->position - position) * t;
  return out;
}

bool KControlPoint::HitTest(void*, KVector2& p, float radius, bool& hitSelected) {
  // Each axis is tested on its own, so the hit area is a square: with radius 2 around (5, 5), the
  // point (6.5, 3.5) hits.
  const bool hit = std::fabs(p.x - position.x) <= radius && std::fabs(p.y - position.y) <= radius;
  if (hit && Selected()) hitSelected = true;
  return hit;
}

bool KControlPoint::InBox(void*, KVector2& low, KVector2& high) {
  return low.x <= position.x && position.x <= high.x && low.y <= position.y && position.y <= high.y;
}

bool KControlPoint::InFrustum(void*, KFrustum& frustum) {
  return frustum.IsInside(KVector3(position.x, position.y, 0.0f));
}

void KControlPoint::Move(void*, KVector2& delta) {
  if (Selected()) position = position + delta;
}

void KControlPoint::Rotate(void*, KVector2&, KVector2& amount) {
  if (Selected()) position = position + amount;
}

void KControlPoint::Size(void*, KVector2&, KVector2& amount) {
  if (Selected()) position = position + amount;
}

bool KControlPoint::Constrain(void*, KVector2& delta) {
  if (!Selected()) return false;
  // Clamps delta so the new position stays in [0, 1]: at x = 0.9, a delta of 0.3 becomes 0.1 and a
  // delta of -1 becomes -0.9. delta belongs to the caller, so any control constrained after this
  // one sees the limited value.
  delta.x = std::max(-position.x, std::min(delta.x, 1.0f - position.x));
  delta.y = std::max(-position.y, std::min(delta.y, 1.0f - position.y));
  return true;
}

void KControlPoint::Draw(void*, DrawHost* host) {
  if (!host) return;
  switch (type) {
    case 0: {
      KVector2 same = position;
      host->Line(position, same);
      break;
    }
    case 1:
      // The second, larger square marks a selected handle.
      host->Square(position, 2);
      if (Selected()) host->Square(position, 4);
      break;
    case 2: host->Triangle(position, KVector2(1.0f, 0.0f)); break;
    default: break;
  }
}

KControlLine::~KControlLine() {
  if (!owns) return;
  delete first;
  delete second;
}

KControl* KControlLine::Copy() {
  auto* out = new KControlLine(*this);
  out->first = first ? new KControlPoint(*first) : nullptr;
  out->second = second ? new KControlPoint(*second) : nullptr;
  // Set after the copy constructor, which leaves owns false, so only lines made by Copy() free
  // their points in the destructor.
  out->owns = true;
  return out;
}

KControl* KControlLine::InterpolateWith(KControl*, float) { return new KControlLine(first, second); }

bool KControlLine::HitTest(void* info, KVector2& p, float radius, bool& hitSelected) {
  if (!first || !second) return false;
  bool firstSelected = false, secondSelected = false;
  const bool a = first->HitTest(info, p, radius, firstSelected);
  const bool b = second->HitTest(info, p, radius, secondSelected);
  // Reported as selected only when the first end hit and either it is selected or the second end
  // also hit and is selected.
  hitSelected = a && (firstSelected || (b && secondSelected));
  return a && b;
}

bool KControlLine::InBox(void* info, KVector2& low, KVector2& high) {
  return first && second && first->InBox(info, low, high) && second->InBox(info, low, high);
}

bool KControlLine::InFrustum(void* info, KFrustum& frustum) {
  return first && second && first->InFrustum(info, frustum) && second->InFrustum(info, frustum);
}

// The end points' own tests read their selection; the line applies them while it is selected.
bool KControlLine::Constrain(void* info, KVector2& delta) {
  if (!Selected() || !first || !second) return false;
  first->Constrain(info, delta);
  second->Constrain(info, delta);
  return true;
}

void KControlLine::Draw(void*, DrawHost* host) {
  if (!host || !first || !second) return;
  host->Line(first->position, second->position);
}
