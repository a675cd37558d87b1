/*
 * Vertex copies and blends, each allocating a new K3Vertex that the caller owns. The Offset forms
 * build on CopyOfValues and add polyOffset to each polys index, and CutZOf builds on
 * InterpolateOf.
 */
#include "Effects3D/K3Vertex.h"

#include <algorithm>

K3Vertex::K3Vertex(const KVector3& p) : position(p) {}

K3Vertex::K3Vertex(const KVector3& p, const KVector2& t, const KColor& c, float w)
    : position(p), uv(t), color(c), weight(w) {}

K3Vertex::K3Vertex(const K3Vertex& other) : position(other.position), uv(other.uv), color(other.color) {}

// polys stays empty here; only OffsetOf fills it.
K3Vertex* K3Vertex::CopyOfValues() const {
  K3Vertex* v = new K3Vertex(position, uv, color, weight);
  v->flags = flags;
  v->element = element;
  return v;
}

K3Vertex* K3Vertex::OffsetOf(int polyOffset) const {
  K3Vertex* v = CopyOfValues();
  v->polys.reserve(polys.size());
  for (const int p : polys) v->polys.push_back(p + polyOffset);
  return v;
}

K3Vertex* K3Vertex::OffsetModifyOf(int polyOffset, const KVector3& move, float scale) const {
  K3Vertex* v = OffsetOf(polyOffset);
  // Scale comes before the move: position (1, 2, 3) with scale 2 and move (1, 0, 0) becomes (3, 4,
  // 6).
  v->position = position * scale + move;
  return v;
}

K3Vertex* K3Vertex::OffsetModifyOf(int polyOffset, const KVector3& move, float scale, const KColor& c, int) const {
  K3Vertex* v = OffsetModifyOf(polyOffset, move, scale);
  v->color = c;
  return v;
}

K3Vertex* K3Vertex::InterpolateOf(const K3Vertex* other, float t) const {
  // t = 0 gives this vertex's values and t = 1 the other's; colour is blended channel by channel,
  // alpha included.
  const float s = 1.0f - t;
  const KColor& c = other->color;
  K3Vertex* v = new K3Vertex(position * s + other->position * t, uv * s + other->uv * t,
                             KColor(color.r * s + c.r * t, color.g * s + c.g * t, color.b * s + c.b * t,
                                    color.a * s + c.a * t),
                             weight * s + other->weight * t);
  v->flags = flags;
  v->element = element;
  return v;
}

K3Vertex* K3Vertex::CutZOf(const K3Vertex* other, float* t) const {
  const float z = position.z;
  // Solves z + t0 (other z − z) = 0: z = 2 and other z = −2 give t0 = 0.5. Equal z skips the
  // division, and t0 is not clamped to 0..1.
  const float t0 = other->position.z == z ? 0.0f : -z / (other->position.z - z);
  if (t) *t = t0;
  return InterpolateOf(other, t0);
}

// Each of this vertex's polygons is searched for in other's list, so the cost is the product of
// the two list lengths; an empty list on either side gives false.
bool K3Vertex::PolyInCommon(const K3Vertex* other) const {
  for (const int p : polys)
    if (std::find(other->polys.begin(), other->polys.end(), p) != other->polys.end()) return true;
  return false;
}
