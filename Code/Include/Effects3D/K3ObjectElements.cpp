// Connected parts of a mesh, its bounds and alignment.
#include <algorithm>
#include <utility>

#include "Effects3D/K3Object.h"

// Widens the box on each axis separately, so after every point is added min and max are the
// axis-aligned bounds of them all.
void K3Element::AddPoint(KVector3 p) {
  min = KVector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
  max = KVector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

KVector3 K3Element::GetCenter(const KVector3& c) const {
  const auto axis = [](float c, float lo, float hi) {
    // c maps -0.5 to max, 0.5 to the midpoint and 1.5 to min: c = 0.5 gives t = 0.5, half of lo
    // plus half of hi.
    const float t = (c + 0.5f) * 0.5f;
    return lo * t + hi * (1.0f - t);
  };
  return KVector3(axis(c.x, min.x, max.x), axis(c.y, min.y, max.y), axis(c.z, min.z, max.z));
}

namespace {

// The flood fill of ElementSet, with a work list instead of nested calls: entries are polygons
// (false) or vertices (true), visited in the order the nested calls would visit them.
void FloodElement(K3Object* mesh, bool startIsVertex, int start, int e) {
  // Children are pushed in reverse so the first one is popped first; an item may be pushed more
  // than once, and the element check on popping skips the repeats.
  std::vector<std::pair<bool, int>> work{{startIsVertex, start}};
  while (!work.empty()) {
    const std::pair<bool, int> item = work.back();
    work.pop_back();
    if (item.first) {
      K3Vertex* v = mesh->GetVertex(item.second);
      if (v->element >= 0) continue;
      v->element = e;
      for (auto it = v->polys.rbegin(); it != v->polys.rend(); ++it) work.push_back({false, *it});
    } else {
      K3Poly* p = mesh->GetPoly(item.second);
      if (p->element >= 0) continue;
      p->element = e;
      for (auto it = p->vertices.rbegin(); it != p->vertices.rend(); ++it) work.push_back({true, *it});
    }
  }
}

}  // namespace

void K3Poly::ElementSet(K3Object* mesh, int e) {
  // Finds its own index by a linear search; a polygon already numbered, or one not in the mesh, is
  // left as it is.
  if (element >= 0) return;
  for (int i = 0; i < mesh->GetPolyCount(); ++i)
    if (mesh->GetPoly(i) == this) {
      FloodElement(mesh, false, i, e);
      return;
    }
}

void K3Vertex::ElementSet(K3Object* mesh, int e) {
  if (element >= 0) return;
  for (int i = 0; i < mesh->GetVertexCount(); ++i)
    if (mesh->GetVertex(i) == this) {
      FloodElement(mesh, true, i, e);
      return;
    }
}

void K3Object::Analyse(K3ObjectAnalyseData&) {
  // All marks are reset first, since FloodElement stops at any part already numbered; each
  // unvisited polygon then starts element ++c, numbered from 0.
  ElementsClear();
  for (K3Poly* p : polys) p->element = -1;
  for (K3Vertex* v : vertices) v->element = -1;
  int c = -1;
  for (int i = 0; i < GetPolyCount(); ++i)
    if (polys[size_t(i)]->element < 0) FloodElement(this, false, i, ++c);
  // No polygons means no elements; vertices on no polygon keep -1 and widen no element's box.
  if (c < 0) return;
  for (int i = 0; i <= c; ++i) elements.push_back(new K3Element());
  for (const K3Vertex* v : vertices)
    if (v->element >= 0) elements[size_t(v->element)]->AddPoint(v->position);
}

void K3Object::BoundingBox(KVector3& min, KVector3& max) const {
  K3Element box;
  for (const K3Vertex* v : vertices) box.AddPoint(v->position);
  min = box.min;
  max = box.max;
}

void K3Object::Align(KTransformation frame, KVector3 position, bool alignX, bool alignY, bool alignZ,
                     KVector3 amount) {
  if (!alignX && !alignY && !alignZ) return;
  const KMatrix4 m = frame.GetMatrix();
  // The box is measured in the frame's own axes: vertices go into frame space, are shifted there,
  // then go back with m.
  VerticesTransform(m.Inverse());
  KVector3 min, max;
  BoundingBox(min, max);
  // position runs -1..1 per axis and h 0..1: position.x = -1 gives h = 0 and a shift of -min.x *
  // amount, so with amount 1 the box's low side lands on the frame origin.
  const KVector3 h = (position + KVector3(1.0f, 1.0f, 1.0f)) * 0.5f;
  const auto offset = [](bool on, float lo, float hi, float h, float amount) {
    return on ? -(lo * (1.0f - h) + hi * h) * amount : 0.0f;
  };
  const KVector3 d(offset(alignX, min.x, max.x, h.x, amount.x), offset(alignY, min.y, max.y, h.y, amount.y),
                   offset(alignZ, min.z, max.z, h.z, amount.z));
  VerticesTransform(d);
  VerticesTransform(m);
}
