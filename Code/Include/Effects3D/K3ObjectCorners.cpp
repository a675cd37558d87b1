#include "Effects3D/K3ObjectCorners.h"

#include "Effects3D/K3Poly.h"

#include <utility>

K3PolyCorners::~K3PolyCorners() {
  for (K3Vertex*& v : vertices) {
    delete v;
    v = nullptr;
  }
}

bool K3PolyCorners::Read(const K3Object& mesh, int index, NormalRule rule) {
  const K3Poly* poly = mesh.GetPoly(index);
  const int m = poly->VertexCount() < 4 ? poly->VertexCount() : 4;
  const int k = poly->NormalCount() < 4 ? poly->NormalCount() : 4;
  for (int j = 0; j < m; ++j)
    if (poly->GetVertex(j) < 0 || poly->GetVertex(j) >= mesh.GetVertexCount()) return false;
  const auto validNormal = [&mesh, poly](int corner) {
    const int n = poly->GetNormal(corner);
    return n >= 0 && n < mesh.GetNormalCount();
  };
  // Geometry without normals has no normal 0 to read: the face normal stands in.
  bool faceNormal = k == 0;
  for (int j = 0; !faceNormal && j < k; ++j) faceNormal = !validNormal(j);
  const auto normalOf = [&](int j) {
    const bool own = rule == kAllOrFirst ? k == m : j < k;
    return mesh.GetNormalVector(poly->GetNormal(own ? j : 0));
  };
  const KVector3 face = faceNormal ? poly->NormalOrtho(&mesh) : KVector3();
  KVector3 sum;
  for (int j = 0; j < m; ++j) {
    vertices[j] = new K3Vertex(*mesh.GetVertex(poly->GetVertex(j)));
    sum = sum + vertices[j]->position;
    normals[j] = faceNormal ? face : normalOf(j);
  }
  count = m;
  hadNormals = !faceNormal;
  centre = m > 0 ? KVector3(sum.x / float(m), sum.y / float(m), sum.z / float(m)) : KVector3();
  return true;
}

void K3PolyCorners::AddTo(K3Object& mesh, int material) {
  if (count < 3) return;
  // The mesh takes each copy over as it appends it, also when memory runs out part-way: from then
  // on these corners must not free it too.
  K3Vertex* taken[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int j = 0; j < count; ++j) std::swap(taken[j], vertices[j]);
  mesh.AddPoly(count, taken, normals, material);
}
