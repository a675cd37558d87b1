#pragma once
// The plug-in's polygon mesh: owned vertices, normals, polygons and elements addressed by index.
// Polygons name their corners by vertex index and their corner normals by normal index;
// vertices list the polygons that use them. Indices passed in must address existing records:
// nothing here checks them.
#include <vector>

#include "Effects3D/K3Element.h"
#include "Effects3D/K3Normal.h"
#include "Effects3D/K3Poly.h"
#include "Effects3D/K3Vertex.h"
#include "KColor.h"
#include "KVector.h"

// Deletes every entry of a list of owned pointers and empties the list, keeping its storage
// for the records that follow.
template <class T>
void KSAFE_DELETE_VECTOR(std::vector<T*>& list) {
  for (T*& p : list) {
    delete p;
    p = nullptr;
  }
  list.clear();
}

class K3Object {
 public:
  // Bits of the polygon sizes held: 4 triangles, 8 quads, 16 any other size. Never cleared.
  int polyType = 0;
  int maxMaterial = 0;
  bool flag = true;
  KMatrix4 originalTransformation;
  std::vector<K3Vertex*> vertices;
  std::vector<K3Normal*> normals;
  std::vector<K3Poly*> polys;
  std::vector<K3Element*> elements;

  K3Object() = default;
  K3Object(const K3Object&) = delete;
  K3Object& operator=(const K3Object&) = delete;
  ~K3Object();

  // Deletes every record; polyType, maxMaterial and the transformation stay.
  void Clear();
  // Each deletes one list's records and adjusts no index elsewhere.
  void VerticesClear() { KSAFE_DELETE_VECTOR(vertices); }
  void PoliesClear() { KSAFE_DELETE_VECTOR(polys); }
  void NormalsClear() { KSAFE_DELETE_VECTOR(normals); }
  void ElementsClear() { KSAFE_DELETE_VECTOR(elements); }

  int GetPolyType() const { return polyType; }
  bool IsTrianglesOnly() const { return polyType == 4; }
  int GetMaterialCount() const { return maxMaterial + 1; }
  int GetVertexCount() const { return int(vertices.size()); }
  int GetNormalCount() const { return int(normals.size()); }
  int GetPolyCount() const { return int(polys.size()); }
  int GetElementCount() const { return int(elements.size()); }
  K3Vertex* GetVertex(int i) const { return vertices[size_t(i)]; }
  K3Normal* GetNormal(int i) const { return normals[size_t(i)]; }
  K3Poly* GetPoly(int i) const { return polys[size_t(i)]; }
  K3Element* GetElement(int i) const { return elements[size_t(i)]; }
  const KVector3& GetVertexPosition(int i) const { return vertices[size_t(i)]->position; }
  const KVector3& GetNormalVector(int i) const { return normals[size_t(i)]->vector; }
  int GetPolyMaterial(int i) const { return polys[size_t(i)]->material; }
  KMatrix4 GetOriginalTransformation() const { return originalTransformation; }
  void SetOriginalTransformation(const KMatrix4& m) { originalTransformation = m; }
  bool IsEmpty() const { return polys.empty() && vertices.empty(); }

  // The mesh as an index list of k corners a polygon: k = 3 when triangles only, else 4.
  int GetIndexCount() const;
  // Vertex index of corner i mod k of polygon i / k. A polygon with fewer than k corners
  // repeats its last corner (a triangle becomes a quad with a zero-length edge); one without
  // corners gives -1.
  int GetIndex(int i) const;
  // The same corner's normal index, with the same rule for short normal lists.
  int GetIndexNormal(int i) const;

  // Each adder returns the index of what it appended.
  int AddVertex(const KVector3& p, const KVector2& uv, const KColor& c, float weight);
  int AddVertex(K3Vertex* v);
  int AddNormal(const KVector3& n);
  int AddNormal(K3Normal* n);
  // Appends p as it is: no vertex learns of it, and maxMaterial stays.
  int AddPoly(K3Poly* p);
  // A polygon on existing vertices, registered at each corner; normal indices equal the vertex
  // indices unless flat, which adds one face normal for all corners.
  int AddTriangle(int a, int b, int c, int material, bool flat);
  int AddQuad(int a, int b, int c, int d, int material, bool flat);
  // Appends the vertices (taking them over), then a polygon on them.
  int AddTriangle(K3Vertex* a, K3Vertex* b, K3Vertex* c, int material);
  int AddQuad(K3Vertex* a, K3Vertex* b, K3Vertex* c, K3Vertex* d, int material);
  // New vertices at the positions with texture coordinate (0, 0), white and weight 1.
  int AddTriangle(const KVector3& a, const KVector3& b, const KVector3& c, int material);
  int AddQuad(const KVector3& a, const KVector3& b, const KVector3& c, const KVector3& d, int material);
  // n corners from the index arrays (no normal list when normalIndices is null). No vertex
  // learns of the polygon and maxMaterial stays.
  int AddPoly(int n, const int* vertexIndices, const int* normalIndices, int material);
  // n = 3 or 4: a triangle or quad on the vertices (taken over) with the n normals appended as
  // its corner normals. Any other n adds nothing, takes nothing and returns 0.
  int AddPoly(int n, K3Vertex** v, const KVector3* normals, int material);

  // A new mesh holding a copy of this one's vertices, normals and polygons (no elements, an
  // identity transformation).
  K3Object* CopyOf() const;
  // Appends copies of src's vertices, normals and polygons with their indices moved past this
  // mesh's records, so the copy keeps its own connectivity. src may be this mesh.
  void Add(const K3Object* src);
  // Copied positions scaled, then moved; the second form also recolours them.
  void Add(const K3Object* src, const KVector3& move, float scale);
  void Add(const K3Object* src, const KVector3& move, float scale, const KColor& color, int);

 private:
  int CornerIndex(int i, bool normal) const;
  int AddPolyOn(std::vector<int> corners, int bit, int material, bool flat);
  template <class MakeVertex>
  void AddCopies(const K3Object* src, MakeVertex make);
};
