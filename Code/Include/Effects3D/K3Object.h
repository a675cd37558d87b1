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
#include "KRange.h"
#include "KVector.h"

// What AddPolyExtrude does with a polygon: how far the top moves along the face normal, how much
// it shrinks about its centre (1 keeps its size, 0 collapses it) and whether the original face
// stays as a bottom facing the other way.
struct K3ObjectExtrudeData {
  float distance = 0.0f;
  float taper = 1.0f;
  float reserved = 0.0f;
  bool keepOriginal = false;
};

// How VerticesDisplace pushes vertices along a segment.
struct K3ObjectDisplaceData {
  KVector3 direction;
  float amount = 0.0f;
  int seed = 0;
  float phase = 0.0f;
  float phaseVariance = 0.0f;
  float altitude = 0.0f;
  float altitudeVariance = 0.0f;
  float frequency = 0.0f;
  float frequencyVariance = 0.0f;
};

// Texture coordinates of a skin: mode 1 by length along the contour and along the steps, any
// other mode by the matrix applied to the contour point.
struct KSkinUVData {
  int mode = 0;
  KRange range{0.0f, 1.0f};
  KMatrix4 matrix;
};

class KShapeArray;
class KShapeArray3;
class KShapeGroup;
class KShapeList;

// Passed to Analyse; nothing in it is read.
struct K3ObjectAnalyseData {};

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
  // Virtual: the generators of the scene tools are K3Object subclasses handed on as meshes.
  virtual ~K3Object();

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

  // ---- patches, flat polygons and extrusion (K3ObjectPatches.cpp)
  // A grid of countA x countB quads over the parallelogram origin, a, b (counts below 1 are 1);
  // with normals, one face normal per new vertex.
  void AddQuadPatch(const KVector3& origin, const KVector3& a, const KVector3& b, int countA, int countB,
                    int material, bool normals);
  // A triangle of count x count small triangles over origin, a, b.
  void AddTrianglePatch(const KVector3& origin, const KVector3& a, const KVector3& b, int count, int material,
                        bool normals);
  // A triangle (n = 3) or quad (n = 4) on the vertices (taken over) whose corners share one new
  // face normal; its index, or 0 and nothing added for other n.
  int AddPolyFlat(int n, K3Vertex** v, int material);
  // A prism on the triangle or quad, every face winding outward; nothing for n below 3, only the
  // vertices for n above 4. The base vertices are taken over, their slots set to null.
  void AddPolyExtrude(int n, K3Vertex** v, K3ObjectExtrudeData& d, int material);

  // ---- meshes from shapes and paths (K3ObjectShapes.cpp)
  // Flat triangles filling the list's shapes at z = 0 (odd winding), with one normal (0, 0, 1) a
  // vertex; meant for an empty mesh. Nothing is added when the triangulation fails.
  void AddTesselate(KShapeList& list);
  // The side surface of the contour stepped through the offsets (positions), widths (offset of the
  // contour, in z) and profile (normal direction).
  void AddShapeSkin(KShapeArray& contour, KShapeArray3& offsets, KShapeArray3& widths, KShapeArray& profile,
                    KSkinUVData& uv);
  void AddShapeSkin(KShapeList& list, KShapeArray3& offsets, KShapeArray3& widths, KShapeArray& profile,
                    float amount, float angle, KSkinUVData& uv);
  // A tube of quads: the profile placed at every frame of the path; no normals are added.
  void AddPathProfile(KShapeArray3& path, KShapeArray& profile);
  // Type 1 star, 2 the contours of shape (type 0 without one), otherwise a regular polygon.
  void AddPathProfile(KShapeArray3& path, int type, float radius, float radius2, int segments, bool invert,
                      KShapeGroup* shape);

  // ---- normals (K3ObjectNormals.cpp). All but Flip and Sync replace every normal.
  void NormalsFlat();
  // Angle in degrees, amount 0 to 1; below 180 degrees or amount 1, corner normals.
  void NormalsSmooth(float angle, float amount);
  void NormalsFlip();
  void NormalsSpherize();
  void NormalsCylindrize();
  void NormalsSetAll(const KVector3& n);
  // One vertex and one normal per polygon corner, when the counts differ.
  void SyncVerticesAndNormals();

  // ---- elements and bounds (K3ObjectElements.cpp)
  void Analyse(K3ObjectAnalyseData& data);
  void BoundingBox(KVector3& min, KVector3& max) const;
  // Moves the mesh in the frame's space so that the chosen point of its box (position -1 min,
  // 0 middle, 1 max per axis) lands on the frame's origin, by amount per enabled axis.
  void Align(KTransformation frame, KVector3 position, bool alignX, bool alignY, bool alignZ, KVector3 amount);

  // ---- vertex operations (K3ObjectVertices.cpp)
  // Positions by m; every normal by m minus the carried origin (not normalised).
  void VerticesTransform(const KMatrix4& m);
  void VerticesTransform(const KVector3& offset);
  void VerticesTwist(const KRange& range, float amount);
  void VerticesCurve(const KRange& range, float amount);
  void VerticesTaper(const KRange& range, const KRange& scale);
  void VerticesSpherize(float radius, float amount);
  void VerticesColor(KColor& c);
  void VerticesDisplace(KVector3& a, KVector3& b, K3ObjectDisplaceData& d, int seed);
  // Points the corners on each vertex at the latest earlier vertex within distance (welded
  // first); found through a grid of cells, giving the map of VerticesWeldAllPairs.
  void VerticesWeld(float distance, int);
  // The same map by comparing every pair.
  void VerticesWeldAllPairs(float distance, int);
  void VerticesFlagsClear();

  // ---- polygon operations and cutting (K3ObjectPolygons.cpp)
  void PoliesReverse();
  void PoliesSetMaterial(int m);
  // Keeps what lies at z >= 0, splitting triangles and quads that cross it; the result has one
  // normal per vertex, numbered alike.
  void PoliesCutZ();
  void PoliesCutPlane(KTransformation t);
  void PoliesCutPlane(KVector3 point, KVector3 normal);
  void PoliesClearFlagged();
  // Deletes the vertices no polygon corner uses, with the normal of the same index.
  void VerticesClearIsolated();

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
  // Gives every vertex the normal of the same index, when the counts differ: the first corner
  // normal found for it, else its first polygon's face normal, else (0, 0, 1).
  void NormalsOnePerVertex();
  std::vector<int> WeldMap(float distance, bool grid) const;
  int AddPolyOn(std::vector<int> corners, int bit, int material, bool flat);
  template <class MakeVertex>
  void AddCopies(const K3Object* src, MakeVertex make);
};
