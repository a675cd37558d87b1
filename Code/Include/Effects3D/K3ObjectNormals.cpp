// Mesh normals: face normals, flat, smoothed, radial, axial and constant normals, flipping, and
// one vertex and normal per corner.
#include <cmath>

#include "Effects3D/K3Object.h"

// Appends one new normal per corner. Each is the polygon's own face normal plus the face normals
// of the other polygons listed on that vertex whose dot product with it reaches the threshold,
// blended with the face normal alone by amount and normalised. Amount 1 uses the sum alone, amount
// 0 the face normal alone.
void K3Poly::NormalsSmooth(K3Object* mesh, float threshold, float amount) {
  const KVector3 n = NormalOrtho(mesh);
  normals.clear();
  for (const int v : vertices) {
    KVector3 s = n;
    for (const int q : mesh->GetVertex(v)->polys) {
      const K3Poly* other = mesh->GetPoly(q);
      if (other == this) continue;
      const KVector3 m = other->NormalOrtho(mesh);
      if (n * m >= threshold) s += m;  // a NaN dot product fails
    }
    normals.push_back(mesh->AddNormal((n * (1.0f - amount) + s * amount).Normalize()));
  }
}

namespace {

// Replaces every normal by one a vertex. The normal records already there are refilled rather
// than deleted and made anew: the result is the same list.
template <class F>
void VertexNormals(K3Object* mesh, F normalOf) {
  // Normal i is computed from vertex i, so afterwards the list is exactly as long as the vertex
  // list; any extra records are deleted first.
  std::vector<K3Normal*>& normals = mesh->normals;
  const size_t count = mesh->vertices.size();
  for (size_t i = count; i < normals.size(); ++i) delete normals[i];
  if (normals.size() > count) normals.resize(count);
  normals.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const KVector3 n = normalOf(*mesh->vertices[i]);
    if (i < normals.size())
      normals[i]->vector = n;
    else
      mesh->AddNormal(n);
  }
  for (K3Poly* p : mesh->polys) p->NormalMatchVertexIndex();
}

}  // namespace

void K3Object::NormalsFlat() {
  // A vertex takes the face normal of the first polygon in its polys list; a vertex in no polygon
  // gets +z.
  VertexNormals(this, [this](const K3Vertex& v) {
    return v.polys.empty() ? KVector3(0.0f, 0.0f, 1.0f) : polys[size_t(v.polys[0])]->NormalOrtho(this).Normalize();
  });
}

void K3Object::NormalsSmooth(float angle, float amount) {
  if (!(amount > 0.0f)) {
    NormalsFlat();
    return;
  }
  NormalsClear();
  if (angle < 180.0f || amount < 1.0f) {
    // Example: an angle of 60 gives a threshold of 0.5, so neighbours more than 60 degrees away
    // from a face are left out.
    const float threshold = float(std::cos(double(angle) * 3.14159265358979323846 / 180.0));
    for (K3Poly* p : polys) p->NormalsSmooth(this, threshold, amount);
    return;
  }
  // At 180 degrees with full amount every neighbour counts, so all corners on a vertex would get
  // the same sum. One normal per vertex is built instead of one per corner.
  VertexNormals(this, [this](const K3Vertex& v) {
    KVector3 s(0.0f, 0.0f, 0.0f);
    for (const int q : v.polys) s += polys[size_t(q)]->NormalOrtho(this);
    return s.Normalize();
  });
}

void K3Object::NormalsFlip() {
  for (K3Normal* n : normals) n->vector = -n->vector;
}

void K3Object::NormalsSpherize() {
  VertexNormals(this, [](const K3Vertex& v) { return v.position.Normalize(); });
}

void K3Object::NormalsCylindrize() {
  VertexNormals(this, [](const K3Vertex& v) { return KVector3(v.position.x, v.position.y, 0.0f).Normalize(); });
}

void K3Object::NormalsSetAll(const KVector3& n) {
  VertexNormals(this, [&n](const K3Vertex&) { return n; });
}

void K3Object::SyncVerticesAndNormals() {
  if (GetVertexCount() == GetNormalCount()) return;
  std::vector<K3Vertex*> newVertices;
  std::vector<K3Normal*> newNormals;
  int c = 0;
  for (size_t pi = 0; pi < polys.size(); ++pi) {
    K3Poly* p = polys[pi];
    // A corner without a normal of its own takes the polygon's face normal.
    const KVector3 face = p->NormalOrtho(this);
    for (int corner = 0; corner < p->VertexCount(); ++corner) {
      // The old vertex is read through the old index before SetVertex renumbers the corner. The
      // face normal was taken before any corner of this polygon was renumbered, because the new
      // indices point into newVertices and not into vertices.
      K3Vertex* v = vertices[size_t(p->GetVertex(corner))]->CopyOfValues();
      v->polys.push_back(int(pi));
      newVertices.push_back(v);
      const int n = corner < p->NormalCount() ? p->GetNormal(corner) : -1;
      newNormals.push_back(n >= 0 && n < GetNormalCount() ? normals[size_t(n)]->CopyOf() : new K3Normal(face));
      p->SetVertex(corner, c++);
    }
    p->NormalMatchVertexIndex();
  }
  VerticesClear();
  NormalsClear();
  vertices = std::move(newVertices);
  normals = std::move(newNormals);
}
