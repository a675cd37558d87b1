#pragma once
// One mesh polygon: its corners as vertex indices and, once set, one normal index per corner.
#include <vector>

#include "KVector.h"

class K3Object;

class K3Poly {
 public:
  std::vector<int> vertices;
  // Empty, or as long as vertices.
  std::vector<int> normals;
  int material = 0;
  // 1 marks the polygon for removal.
  int flags = 0;
  int element = -1;

  K3Poly() = default;

  int VertexCount() const { return int(vertices.size()); }
  int NormalCount() const { return int(normals.size()); }
  int GetVertex(int corner) const { return vertices[size_t(corner)]; }
  void SetVertex(int corner, int vertex) { vertices[size_t(corner)] = vertex; }
  int GetNormal(int corner) const { return normals[size_t(corner)]; }
  void SetNormal(int corner, int normal) { normals[size_t(corner)] = normal; }
  int GetMaterial() const { return material; }
  void SetMaterial(int m) { material = m; }
  // New entries are 0.
  void SetVertexCount(int n) { vertices.resize(size_t(n > 0 ? n : 0), 0); }
  void SetNormalCount(int n) { normals.resize(size_t(n > 0 ? n : 0), 0); }

  // A new polygon with every vertex index moved by vertexOffset and every normal index by
  // normalOffset; material, flags and element copied.
  K3Poly* OffsetOf(int vertexOffset, int normalOffset) const;

  void VerticesSetTriangle(int a, int b, int c) { vertices = {a, b, c}; }
  void VerticesSetQuad(int a, int b, int c, int d) { vertices = {a, b, c, d}; }
  void NormalsSetTriangle(int a, int b, int c) { normals = {a, b, c}; }
  void NormalsSetQuad(int a, int b, int c, int d) { normals = {a, b, c, d}; }
  // Appends the vectors to the mesh as new normals, in argument order, and points the corners
  // at them.
  void NormalsSetTriangle(K3Object* mesh, const KVector3& a, const KVector3& b, const KVector3& c);
  void NormalsSetQuad(K3Object* mesh, const KVector3& a, const KVector3& b, const KVector3& c, const KVector3& d);
  // One normal per vertex, numbered like the vertices.
  void NormalMatchVertexIndex() { normals = vertices; }

  // Corners whose vertex has z >= 0; a z that is not a number counts as well.
  int VerticesZPositive(const K3Object* mesh) const;
  // Every vertex index i becomes map[i].
  void VerticesRemap(const int* map);

  // Normalize((p1 - p0) x (p2 - p1)) of the first three corners; (1, 0, 0) with fewer corners.
  KVector3 NormalOrtho(const K3Object* mesh) const;
  // Corner normals blended towards the face normals of the neighbours (through the corners'
  // vertices' polys lists) whose face normal is within threshold (a dot product) of this one's.
  void NormalsSmooth(K3Object* mesh, float threshold, float amount);
  // Swaps corner i with corner n - 1 - i for every i in turn, so the order ends as it began.
  void VerticesReverse();
  // Labels this polygon and everything connected to it with e, unless labelled already.
  void ElementSet(K3Object* mesh, int e);
};
