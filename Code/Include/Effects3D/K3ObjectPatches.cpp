// Patches, flat polygons and extrusion.
#include <algorithm>
#include <memory>
#include <vector>

#include "Effects3D/K3Object.h"

void K3Object::AddQuadPatch(const KVector3& origin, const KVector3& a, const KVector3& b, int countA, int countB,
                            int material, bool normals) {
  // Counts below 1 are raised to 1. A grid of (countA + 1) x (countB + 1) vertices runs from
  // origin along a and b, with uv from 0 to 1, and rows keeps the first vertex index of each row.
  // Example: counts 2 and 1 give six vertices and two quads.
  countA = std::max(countA, 1);
  countB = std::max(countB, 1);
  const KVector3 f = normals ? (a - origin).Cross(b - origin).Normalize() : KVector3();
  const KVector3 du = (a - origin) * (1.0f / float(countA)), dv = (b - origin) * (1.0f / float(countB));
  std::vector<int> rows;
  for (int j = 0; j <= countB; ++j) {
    rows.push_back(GetVertexCount());
    for (int i = 0; i <= countA; ++i) {
      AddVertex(origin + du * float(i) + dv * float(j), KVector2(float(i) / float(countA), float(j) / float(countB)),
                KColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
      if (normals) AddNormal(f);
    }
  }
  // Each quad goes from its origin-side corner along a, then along b, the same turn as from a to
  // b, so it agrees with the shared normal f.
  for (int j = 0; j < countB; ++j)
    for (int i = 0; i < countA; ++i)
      AddQuad(rows[size_t(j)] + i, rows[size_t(j)] + i + 1, rows[size_t(j + 1)] + i + 1, rows[size_t(j + 1)] + i,
              material, false);
}

void K3Object::AddTrianglePatch(const KVector3& origin, const KVector3& a, const KVector3& b, int count, int material,
                                bool normals) {
  count = std::max(count, 1);
  const KVector3 f = normals ? (a - origin).Cross(b - origin).Normalize() : KVector3();
  const KVector3 du = (a - origin) * (1.0f / float(count)), dv = (b - origin) * (1.0f / float(count));
  std::vector<int> rows;
  for (int j = 0; j <= count; ++j) {
    rows.push_back(GetVertexCount());
    // Row j holds count - j + 1 vertices, so the patch is the triangle origin, a, b. Example:
    // count 2 gives rows of 3, 2 and 1 vertices.
    for (int i = 0; i <= count - j; ++i) {
      AddVertex(origin + du * float(i) + dv * float(j), KVector2(float(i) / float(count), float(j) / float(count)),
                KColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
      if (normals) AddNormal(f);
    }
  }
  for (int j = 0; j < count; ++j)
    for (int i = 0; i < count - j; ++i) {
      const int r0 = rows[size_t(j)], r1 = rows[size_t(j + 1)];
      AddTriangle(r0 + i, r0 + i + 1, r1 + i, material, false);
      // Row j has count - j upward triangles and one fewer downward ones filling the gaps between
      // them, count x count triangles in all. Example: count 2 gives 3 + 1 = 4.
      if (i < count - j - 1) AddTriangle(r0 + i + 1, r1 + i + 1, r1 + i, material, false);
    }
}

int K3Object::AddPolyFlat(int n, K3Vertex** v, int material) {
  // Only triangles and quads are made; all their corners then point at one normal computed from
  // the face.
  if (n != 3 && n != 4) return 0;
  const int index = n == 3 ? AddTriangle(v[0], v[1], v[2], material) : AddQuad(v[0], v[1], v[2], v[3], material);
  K3Poly* p = polys[size_t(index)];
  const int normal = AddNormal(p->NormalOrtho(this));
  for (int& c : p->normals) c = normal;
  return index;
}

void K3Object::AddPolyExtrude(int n, K3Vertex** v, K3ObjectExtrudeData& d, int material) {
  // With fewer than three corners nothing is taken, and the vertices stay with the caller.
  if (n < 3) return;
  std::vector<int> base(static_cast<size_t>(n)), top(static_cast<size_t>(n));
  // The base vertices are taken over all at once (their slots emptied) once nothing can fail
  // before, so that memory running out part-way frees each of them exactly once.
  std::vector<std::unique_ptr<K3Vertex>> owned;
  owned.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    owned.emplace_back(v[i]);
    v[i] = nullptr;
  }
  const KVector3& p0 = owned[0]->position;
  const KVector3& p1 = owned[1]->position;
  const KVector3& p2 = owned[2]->position;
  // The lift direction comes from the first three corners only; each top vertex is a copy of its
  // base moved distance along it.
  const KVector3 f = (p1 - p0).Cross(p2 - p1).Normalize();
  KVector3 sum;
  for (int i = 0; i < n; ++i) {
    auto lifted = std::make_unique<K3Vertex>(*owned[size_t(i)]);
    lifted->position = lifted->position + f * d.distance;
    sum += lifted->position;
    base[size_t(i)] = AddVertex(owned[size_t(i)].release());
    top[size_t(i)] = AddVertex(lifted.release());
  }
  // Taper pulls the top toward its centre: 1 leaves it unchanged, 0.5 halves its size, and 0
  // collapses it to a point, in which case no top face is made.
  if (d.taper != 1.0f) {
    const KVector3 c = sum * (1.0f / float(n));
    for (const int t : top) vertices[size_t(t)]->position = vertices[size_t(t)]->position * d.taper + c * (1.0f - d.taper);
  }
  const auto b = [&](int i) { return base[size_t(i)]; };
  const auto t = [&](int i) { return top[size_t(i)]; };
  // The sides wind so that they face out, like the top and the bottom.
  if (n == 3) {
    if (d.taper != 0.0f) AddTriangle(t(0), t(1), t(2), material, true);
    AddTriangle(t(1), t(0), b(0), material, true);
    AddTriangle(b(1), t(1), b(0), material, true);
    AddTriangle(t(2), t(1), b(1), material, true);
    AddTriangle(b(2), t(2), b(1), material, true);
    AddTriangle(t(0), t(2), b(2), material, true);
    AddTriangle(b(0), t(0), b(2), material, true);
    // The kept base lists its corners in reverse, so it faces away from the top.
    if (d.keepOriginal) AddTriangle(b(0), b(2), b(1), material, true);
  } else if (n == 4) {
    if (d.taper != 0.0f) AddQuad(t(0), t(1), t(2), t(3), material, true);
    AddQuad(t(0), t(3), b(3), b(0), material, true);
    AddQuad(t(1), t(0), b(0), b(1), material, true);
    AddQuad(t(2), t(1), b(1), b(2), material, true);
    AddQuad(t(3), t(2), b(2), b(3), material, true);
    if (d.keepOriginal) AddQuad(b(0), b(3), b(2), b(1), material, true);
  }
}
