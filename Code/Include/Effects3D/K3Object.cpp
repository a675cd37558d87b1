/*
 * Builds and copies the polygon mesh kept in K3Object's owned lists. The typed adders all end in
 * the owning appenders for vertices, normals and polygons, which take over a pointer before
 * pushing it and return its new index. AddPolyOn also records each triangle or quad at its corner
 * vertices and updates polyType and maxMaterial. Each Add overload runs AddCopies and differs only
 * in how a vertex is copied. GetIndex and GetIndexNormal read the polygons back as one flat corner
 * list whose stride follows polyType.
 */
#include "Effects3D/K3Object.h"

#include <algorithm>
#include <memory>

K3Object::~K3Object() { Clear(); }

void K3Object::Clear() {
  VerticesClear();
  PoliesClear();
  NormalsClear();
  ElementsClear();
}

// For example, polyType 12 (triangles and quads) with 5 polygons gives 20 indices, because any bit
// besides 4 makes the stride 4.
int K3Object::GetIndexCount() const { return (IsTrianglesOnly() ? 3 : 4) * GetPolyCount(); }

int K3Object::CornerIndex(int i, bool normal) const {
  const int k = IsTrianglesOnly() ? 3 : 4;
  // Integer division picks the polygon and the remainder picks the corner: with k = 4, i = 7 is
  // corner 3 of polygon 1.
  const K3Poly* p = polys[size_t(i / k)];
  const std::vector<int>& list = normal ? p->normals : p->vertices;
  if (list.empty()) return -1;
  // Clamping to the last entry makes a triangle read at stride 4 give corners 0, 1, 2, 2, while a
  // polygon with more than k corners has only its first k read.
  return list[std::min(size_t(i % k), list.size() - 1)];
}

int K3Object::GetIndex(int i) const { return CornerIndex(i, false); }

int K3Object::GetIndexNormal(int i) const { return CornerIndex(i, true); }

int K3Object::AddVertex(const KVector3& p, const KVector2& uv, const KColor& c, float weight) {
  return AddVertex(new K3Vertex(p, uv, c, weight));
}

int K3Object::AddVertex(K3Vertex* v) {
  // Taken over also when the list cannot grow.
  std::unique_ptr<K3Vertex> owned(v);
  vertices.push_back(v);
  owned.release();
  return GetVertexCount() - 1;
}

int K3Object::AddNormal(const KVector3& n) { return AddNormal(new K3Normal(n)); }

int K3Object::AddNormal(K3Normal* n) {
  std::unique_ptr<K3Normal> owned(n);
  normals.push_back(n);
  owned.release();
  return GetNormalCount() - 1;
}

int K3Object::AddPoly(K3Poly* p) {
  std::unique_ptr<K3Poly> owned(p);
  polys.push_back(p);
  owned.release();
  return GetPolyCount() - 1;
}

int K3Object::AddPolyOn(std::vector<int> corners, int bit, int material, bool flat) {
  polyType |= bit;
  auto made = std::make_unique<K3Poly>();
  K3Poly* p = made.get();
  // The normal list is copied before corners is moved into vertices, because the move leaves
  // corners empty; unless flat, corner j therefore uses the normal index equal to its vertex
  // index.
  p->normals = corners;
  p->vertices = std::move(corners);
  if (flat) {
    // The face normal is worked out from the corner vertex indices before the polygon joins the
    // list, and every corner then shares that one new normal.
    const int n = AddNormal(p->NormalOrtho(this));
    std::fill(p->normals.begin(), p->normals.end(), n);
  }
  maxMaterial = std::max(maxMaterial, material);
  p->material = material;
  const int index = AddPoly(made.release());
  // A vertex that appears twice among the corners, as a sphere pole does, records this polygon
  // index twice.
  for (const int v : p->vertices) vertices[size_t(v)]->polys.push_back(index);
  return index;
}

int K3Object::AddTriangle(int a, int b, int c, int material, bool flat) {
  return AddPolyOn({a, b, c}, 4, material, flat);
}

int K3Object::AddQuad(int a, int b, int c, int d, int material, bool flat) {
  return AddPolyOn({a, b, c, d}, 8, material, flat);
}

int K3Object::AddTriangle(K3Vertex* a, K3Vertex* b, K3Vertex* c, int material) {
  // All are taken over here: when memory runs out part-way, those not yet appended are freed.
  std::unique_ptr<K3Vertex> owned[3] = {std::unique_ptr<K3Vertex>(a), std::unique_ptr<K3Vertex>(b),
                                        std::unique_ptr<K3Vertex>(c)};
  const int ia = AddVertex(owned[0].release());
  const int ib = AddVertex(owned[1].release());
  const int ic = AddVertex(owned[2].release());
  return AddTriangle(ia, ib, ic, material, false);
}

int K3Object::AddQuad(K3Vertex* a, K3Vertex* b, K3Vertex* c, K3Vertex* d, int material) {
  std::unique_ptr<K3Vertex> owned[4] = {std::unique_ptr<K3Vertex>(a), std::unique_ptr<K3Vertex>(b),
                                        std::unique_ptr<K3Vertex>(c), std::unique_ptr<K3Vertex>(d)};
  const int ia = AddVertex(owned[0].release());
  const int ib = AddVertex(owned[1].release());
  const int ic = AddVertex(owned[2].release());
  const int id = AddVertex(owned[3].release());
  return AddQuad(ia, ib, ic, id, material, false);
}

namespace {

K3Vertex* PlainVertex(const KVector3& p) {
  return new K3Vertex(p, KVector2(0.0f, 0.0f), KColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
}

}  // namespace

int K3Object::AddTriangle(const KVector3& a, const KVector3& b, const KVector3& c, int material) {
  return AddTriangle(PlainVertex(a), PlainVertex(b), PlainVertex(c), material);
}

int K3Object::AddQuad(const KVector3& a, const KVector3& b, const KVector3& c, const KVector3& d, int material) {
  return AddQuad(PlainVertex(a), PlainVertex(b), PlainVertex(c), PlainVertex(d), material);
}

int K3Object::AddPoly(int n, const int* vertexIndices, const int* normalIndices, int material) {
  // An n of 0 or less still sets bit 16, so IsTrianglesOnly becomes false and GetIndex gives -1
  // for the corners of that empty polygon.
  polyType |= n == 3 ? 4 : (n == 4 ? 8 : 16);
  auto p = std::make_unique<K3Poly>();
  p->material = material;
  if (n > 0) {
    p->vertices.assign(vertexIndices, vertexIndices + n);
    if (normalIndices) p->normals.assign(normalIndices, normalIndices + n);
  }
  return AddPoly(p.release());
}

int K3Object::AddPoly(int n, K3Vertex** v, const KVector3* normalVectors, int material) {
  if (n != 3 && n != 4) return 0;
  const int index = n == 3 ? AddTriangle(v[0], v[1], v[2], material) : AddQuad(v[0], v[1], v[2], v[3], material);
  if (normalVectors) {
    K3Poly* p = polys[size_t(index)];
    // Corner i is pointed at a new normal built from normalVectors[i], so the normal indices of
    // these polygons no longer follow their vertex indices.
    for (int i = 0; i < n; ++i) p->SetNormal(i, AddNormal(normalVectors[i]));
  }
  return index;
}

K3Object* K3Object::CopyOf() const {
  K3Object* copy = new K3Object();
  copy->Add(this);
  return copy;
}

template <class MakeVertex>
void K3Object::AddCopies(const K3Object* src, MakeVertex make) {
  // The size bits are ORed together, so the result counts as triangles only when neither mesh
  // holds any other size.
  polyType |= src->polyType;
  // Sizes are taken before appending, and the source is read by index, so a mesh may be added
  // to itself.
  const int vertexOffset = GetVertexCount();
  const int normalOffset = GetNormalCount();
  const int polyOffset = GetPolyCount();
  const int vertexCount = src->GetVertexCount();
  const int normalCount = src->GetNormalCount();
  const int polyCount = src->GetPolyCount();
  // Every vertex copy gets polyOffset because the copied polygons land after this mesh's own; with
  // 10 polygons already here, source polygon 0 becomes polygon 10.
  for (int i = 0; i < vertexCount; ++i) vertices.push_back(make(src->vertices[size_t(i)], polyOffset));
  for (int i = 0; i < normalCount; ++i) normals.push_back(src->normals[size_t(i)]->CopyOf());
  for (int i = 0; i < polyCount; ++i) polys.push_back(src->polys[size_t(i)]->OffsetOf(vertexOffset, normalOffset));
  maxMaterial = std::max(maxMaterial, src->maxMaterial);
}

void K3Object::Add(const K3Object* src) {
  AddCopies(src, [](const K3Vertex* v, int offset) { return v->OffsetOf(offset); });
}

void K3Object::Add(const K3Object* src, const KVector3& move, float scale) {
  AddCopies(src, [&](const K3Vertex* v, int offset) { return v->OffsetModifyOf(offset, move, scale); });
}

void K3Object::Add(const K3Object* src, const KVector3& move, float scale, const KColor& color, int) {
  AddCopies(src, [&](const K3Vertex* v, int offset) { return v->OffsetModifyOf(offset, move, scale, color, 0); });
}
