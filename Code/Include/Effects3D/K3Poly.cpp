/*
 * Polygon helpers that read vertex positions from the K3Object passed in, or append normals to it;
 * the polygon itself stores only indices into that mesh.
 */
#include "Effects3D/K3Poly.h"

#include "Effects3D/K3Object.h"

// Reserving first keeps each push_back from reallocating. The caller owns the returned polygon,
// and the shifted indices must exist in the mesh it joins.
K3Poly* K3Poly::OffsetOf(int vertexOffset, int normalOffset) const {
  K3Poly* p = new K3Poly();
  p->vertices.reserve(vertices.size());
  for (const int v : vertices) p->vertices.push_back(v + vertexOffset);
  p->normals.reserve(normals.size());
  for (const int n : normals) p->normals.push_back(n + normalOffset);
  p->material = material;
  p->flags = flags;
  p->element = element;
  return p;
}

void K3Poly::NormalsSetTriangle(K3Object* mesh, const KVector3& a, const KVector3& b, const KVector3& c) {
  const int ia = mesh->AddNormal(a);
  const int ib = mesh->AddNormal(b);
  const int ic = mesh->AddNormal(c);
  NormalsSetTriangle(ia, ib, ic);
}

void K3Poly::NormalsSetQuad(K3Object* mesh, const KVector3& a, const KVector3& b, const KVector3& c,
                            const KVector3& d) {
  const int ia = mesh->AddNormal(a);
  const int ib = mesh->AddNormal(b);
  const int ic = mesh->AddNormal(c);
  const int id = mesh->AddNormal(d);
  NormalsSetQuad(ia, ib, ic, id);
}

int K3Poly::VerticesZPositive(const K3Object* mesh) const {
  int n = 0;
  for (const int v : vertices)
    if (!(mesh->GetVertexPosition(v).z < 0.0f)) ++n;
  return n;
}

// map must hold an entry for every vertex index in use; no bounds are checked.
void K3Poly::VerticesRemap(const int* map) {
  for (int& v : vertices) v = map[v];
}

KVector3 K3Poly::NormalOrtho(const K3Object* mesh) const {
  if (vertices.size() < 3) return KVector3(1.0f, 0.0f, 0.0f);
  const KVector3& p0 = mesh->GetVertexPosition(vertices[0]);
  const KVector3& p1 = mesh->GetVertexPosition(vertices[1]);
  const KVector3& p2 = mesh->GetVertexPosition(vertices[2]);
  // Winding decides the sign: corners (0,0,0), (1,0,0), (1,1,0) give (1,0,0) x (0,1,0) = (0,0,1).
  // Only the first three corners count, so a bent quad gets its first triangle's normal.
  return (p1 - p0).Cross(p2 - p1).Normalize();
}
