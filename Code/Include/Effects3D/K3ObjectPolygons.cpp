// Polygon operations: reversing, materials, removing flagged polygons and unused vertices, and
// cutting by a plane.
#include "Effects3D/K3Object.h"

void K3Poly::VerticesReverse() {
  const int n = VertexCount();
  const bool withNormals = NormalCount() == n;
  // Every pair is swapped twice, so the corners end in the order they started in.
  for (int i = 0; i < n; ++i) {
    std::swap(vertices[size_t(i)], vertices[size_t(n - 1 - i)]);
    if (withNormals) std::swap(normals[size_t(i)], normals[size_t(n - 1 - i)]);
  }
}

void K3Object::PoliesReverse() {
  for (K3Poly* p : polys) p->VerticesReverse();
}

void K3Object::PoliesSetMaterial(int m) {
  for (K3Poly* p : polys) p->material = m;
  maxMaterial = std::max(maxMaterial, m);
}

void K3Object::NormalsOnePerVertex() {
  if (GetNormalCount() == GetVertexCount()) return;
  const int V = GetVertexCount();
  std::vector<KVector3> chosen(static_cast<size_t>(V));
  std::vector<char> found(static_cast<size_t>(V), 0);
  for (const K3Poly* p : polys)
    for (int c = 0; c < p->VertexCount(); ++c) {
      const int v = p->GetVertex(c);
      const int n = c < p->NormalCount() ? p->GetNormal(c) : -1;
      if (!found[size_t(v)] && n >= 0 && n < GetNormalCount()) {
        chosen[size_t(v)] = normals[size_t(n)]->vector;
        found[size_t(v)] = 1;
      }
    }
  for (const K3Poly* p : polys) {
    bool needed = false;
    for (const int v : p->vertices) needed = needed || !found[size_t(v)];
    if (!needed) continue;
    const KVector3 face = p->NormalOrtho(this);
    for (const int v : p->vertices)
      if (!found[size_t(v)]) {
        chosen[size_t(v)] = face;
        found[size_t(v)] = 1;
      }
  }
  NormalsClear();
  normals.reserve(size_t(V));
  for (int v = 0; v < V; ++v) AddNormal(found[size_t(v)] ? chosen[size_t(v)] : KVector3(0.0f, 0.0f, 1.0f));
  for (K3Poly* p : polys) p->NormalMatchVertexIndex();
}

void K3Object::VerticesClearIsolated() {
  NormalsOnePerVertex();
  const int V = GetVertexCount();
  // A vertex is in use when a polygon names it as a corner; the vertices' own polys lists are
  // empty for meshes read from host geometry.
  std::vector<char> used(static_cast<size_t>(V), 0);
  for (const K3Poly* p : polys)
    for (const int v : p->vertices) used[size_t(v)] = 1;
  std::vector<int> map(static_cast<size_t>(V), -1);
  int kept = 0;
  for (int v = 0; v < V; ++v) {
    if (!used[size_t(v)]) {
      delete vertices[size_t(v)];
      delete normals[size_t(v)];
      continue;
    }
    vertices[size_t(kept)] = vertices[size_t(v)];
    normals[size_t(kept)] = normals[size_t(v)];
    map[size_t(v)] = kept++;
  }
  vertices.resize(size_t(kept));
  normals.resize(size_t(kept));
  for (K3Poly* p : polys) {
    p->VerticesRemap(map.data());
    p->NormalMatchVertexIndex();
  }
}

void K3Object::PoliesClearFlagged() {
  std::vector<int> map(polys.size(), -1);
  size_t kept = 0;
  for (size_t i = 0; i < polys.size(); ++i) {
    if (polys[i]->flags == 1) {
      delete polys[i];
      continue;
    }
    polys[kept] = polys[i];
    map[i] = int(kept++);
  }
  polys.resize(kept);
  for (K3Vertex* v : vertices) {
    std::vector<int> renumbered;
    for (const int q : v->polys)
      if (q >= 0 && size_t(q) < map.size() && map[size_t(q)] >= 0) renumbered.push_back(map[size_t(q)]);
    v->polys = std::move(renumbered);
  }
  VerticesClearIsolated();
}

namespace {

// The cut of one triangle or quad: new polygons appended to the mesh.
class PolyCut {
 public:
  PolyCut(K3Object* mesh, const K3Poly& poly) : m_Mesh(mesh), m_Material(poly.material), m_Corners(poly.vertices) {}

  K3Vertex* Copy(int corner) const { return Vertex(corner)->CopyOfValues(); }
  const KVector3& Normal(int corner) const { return m_Mesh->GetNormalVector(m_Corners[size_t(corner)]); }

  // The vertex on edge u-v at z = 0 and the blend of their normals there.
  K3Vertex* Cross(int u, int v, KVector3& normal) const {
    float t = 0.0f;
    K3Vertex* x = Vertex(u)->CutZOf(Vertex(v), &t);
    normal = (Normal(u) * (1.0f - t) + Normal(v) * t).Normalize();
    return x;
  }

  void Triangle(K3Vertex* a, K3Vertex* b, K3Vertex* c, const KVector3& na, const KVector3& nb, const KVector3& nc) {
    const int index = m_Mesh->AddTriangle(a, b, c, m_Material);
    m_Mesh->GetPoly(index)->NormalsSetTriangle(m_Mesh, na, nb, nc);
  }
  void Quad(K3Vertex* a, K3Vertex* b, K3Vertex* c, K3Vertex* d, const KVector3& na, const KVector3& nb,
            const KVector3& nc, const KVector3& nd) {
    const int index = m_Mesh->AddQuad(a, b, c, d, m_Material);
    m_Mesh->GetPoly(index)->NormalsSetQuad(m_Mesh, na, nb, nc, nd);
  }

 private:
  const K3Vertex* Vertex(int corner) const { return m_Mesh->GetVertex(m_Corners[size_t(corner)]); }

  K3Object* m_Mesh;
  int m_Material;
  std::vector<int> m_Corners;
};

// The corner that differs from the others: tested among 0, 1, 2, else the last.
int OddCorner(const std::vector<bool>& above, bool oddAbove) {
  const int k = int(above.size());
  for (int c = 0; c < 3 && c < k - 1; ++c)
    if (above[size_t(c)] == oddAbove) return c;
  return k - 1;
}

void CutTriangle(PolyCut& cut, const std::vector<bool>& above, int a) {
  KVector3 n1, n2;
  if (a == 1) {
    const int P = OddCorner(above, true), B = (P + 1) % 3, C = (P + 2) % 3;
    K3Vertex* xb = cut.Cross(P, B, n1);
    K3Vertex* xc = cut.Cross(P, C, n2);
    cut.Triangle(cut.Copy(P), xb, xc, cut.Normal(P), n1, n2);
    return;
  }
  const int N = OddCorner(above, false), B = (N + 1) % 3, C = (N + 2) % 3;
  K3Vertex* xb = cut.Cross(N, B, n1);
  K3Vertex* xc = cut.Cross(N, C, n2);
  K3Vertex* xbCopy = xb->CopyOfValues();
  cut.Triangle(xb, cut.Copy(B), cut.Copy(C), n1, cut.Normal(B), cut.Normal(C));
  cut.Triangle(xbCopy, cut.Copy(C), xc, n1, cut.Normal(C), n2);
}

void CutQuad(PolyCut& cut, const std::vector<bool>& above, int a) {
  KVector3 n1, n2;
  if (a == 1) {
    const int P = OddCorner(above, true), B = (P + 1) % 4, D = (P + 3) % 4;
    K3Vertex* xb = cut.Cross(P, B, n1);
    K3Vertex* xd = cut.Cross(P, D, n2);
    K3Vertex* mid = xb->InterpolateOf(xd, 0.5f);
    cut.Quad(cut.Copy(P), xb, mid, xd, cut.Normal(P), n1, (n1 + n2).Normalize(), n2);
    return;
  }
  if (a == 3) {
    const int N = OddCorner(above, false), B = (N + 1) % 4, C = (N + 2) % 4, D = (N + 3) % 4;
    K3Vertex* xb = cut.Cross(N, B, n1);
    K3Vertex* xd = cut.Cross(N, D, n2);
    K3Vertex* mid = xb->InterpolateOf(xd, 0.5f);
    K3Vertex* xbCopy = xb->CopyOfValues();
    cut.Quad(xb, cut.Copy(B), cut.Copy(C), cut.Copy(D), n1, cut.Normal(B), cut.Normal(C), cut.Normal(D));
    cut.Quad(xbCopy, cut.Copy(D), xd, mid, n1, cut.Normal(D), n2, (n1 + n2).Normalize());
    return;
  }
  // Two above: the pair is read from corners 0 and 1 alone, so opposite corners above still
  // give a quad with one corner below.
  int A, B;
  if (above[0] && above[1]) {
    A = 0;
    B = 1;
  } else if (above[0]) {
    A = 3;
    B = 0;
  } else if (above[1]) {
    A = 1;
    B = 2;
  } else {
    A = 2;
    B = 3;
  }
  const int C = (B + 1) % 4, D = (A + 3) % 4;
  K3Vertex* xc = cut.Cross(B, C, n1);
  K3Vertex* xd = cut.Cross(A, D, n2);
  cut.Quad(cut.Copy(A), cut.Copy(B), xc, xd, cut.Normal(A), cut.Normal(B), n1, n2);
}

}  // namespace

void K3Object::PoliesCutZ() {
  // The cut reads the normal of a corner by its vertex index: one normal per vertex first.
  NormalsOnePerVertex();
  const size_t count = polys.size();
  for (size_t i = 0; i < count; ++i) {
    K3Poly* p = polys[i];
    p->flags = 0;
    const int k = p->VertexCount();
    std::vector<bool> above(static_cast<size_t>(k));
    int a = 0;
    for (int c = 0; c < k; ++c) {
      above[size_t(c)] = !(GetVertexPosition(p->GetVertex(c)).z < 0.0f);
      a += above[size_t(c)];
    }
    if (k < 1 || a == 0) {
      p->flags = 1;
      continue;
    }
    if (a == k || (k != 3 && k != 4)) continue;
    PolyCut cut(this, *p);
    if (k == 3)
      CutTriangle(cut, above, a);
    else
      CutQuad(cut, above, a);
    polys[i]->flags = 1;  // the list may have grown: p may no longer be where it was read
  }
  PoliesClearFlagged();
}

void K3Object::PoliesCutPlane(KTransformation t) {
  const KMatrix4 m = t.GetMatrix();
  VerticesTransform(m.Inverse());
  PoliesCutZ();
  VerticesTransform(m);
}

void K3Object::PoliesCutPlane(KVector3 point, KVector3 normal) {
  KMatrix4 m;
  m.Identity();
  m.Move(-point);
  m.RotateToZ(normal);
  VerticesTransform(m);
  PoliesCutZ();
  VerticesTransform(m.Inverse());
}
