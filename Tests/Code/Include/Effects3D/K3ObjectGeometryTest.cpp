// Meshes to and from host geometry.
#include "Effects3D/K3ObjectGeometry.h"

#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <algorithm>
#include <vector>

using namespace Dovado;

namespace {

// A geometry built by hand, released when the test ends.
struct GeometryHolder {
  // The geometry under test, set up by Init before any stream or field is filled; the destructor
  // releases it through Recycle, never delete, along with the streams added to it.
  Geometry3D* g;
  GeometryHolder() : g(new Geometry3D(nullptr, true)) { g->Init(); }
  ~GeometryHolder() { g->Recycle(); }
  Geometry3D* operator->() const { return g; }
};

// Builds an object-space position stream with one element per point and adds it to g. It returns
// the stream so a caller can share its indices with attribute streams.
StreamT<VertexTraits3f>* AddPositions(Geometry3D* g, const std::vector<Vec3f>& points,
                                      const std::vector<uint32_t>& indices) {
  auto* s = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, int(points.size()));
  for (size_t i = 0; i < points.size(); ++i) (*s)[int(i)] = points[i];
  // An empty index list allocates none, which leaves the positions unindexed: the point-cloud test
  // relies on this to get vertices and no polygons.
  if (!indices.empty()) {
    uint32_t* idx = s->AllocIndices(int(indices.size()));
    std::copy(indices.begin(), indices.end(), idx);
  }
  // Once added, the stream belongs to the geometry and the test never deletes it.
  g->Streams.Add(s);
  return s;
}

// Adds a stream of any element type with the given type and space, but no indices: each caller
// chooses whether to share the positions' list, allocate its own or leave it without one.
template <class Traits>
StreamT<Traits>* AddStream(Geometry3D* g, int type, int space, const std::vector<typename Traits::Element>& items) {
  auto* s = new StreamT<Traits>(type, space, int(items.size()));
  for (size_t i = 0; i < items.size(); ++i) (*s)[int(i)] = items[i];
  g->Streams.Add(s);
  return s;
}

// A unit square in z = 0, corners counter-clockwise from the origin, addressed by indices 0 to 3.
const std::vector<Vec3f> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Owns the mesh that GeometryToObject returns and deletes it, so a failing ASSERT that leaves the
// test early still frees it.
struct MeshHolder {
  K3Object* mesh;
  explicit MeshHolder(K3Object* m) : mesh(m) {}
  ~MeshHolder() { delete mesh; }
  K3Object* operator->() const { return mesh; }
};

// Holds a geometry that GeometryFromObject may return as null; the destructor recycles it only
// when there is one.
struct GeometryRef {
  Geometry3D* g;
  explicit GeometryRef(Geometry3D* geometry) : g(geometry) {}
  ~GeometryRef() {
    if (g) g->Recycle();
  }
  Geometry3D* operator->() const { return g; }
};

}  // namespace

TEST(GeometryToObject, AttributesTravelOnlyWhenTheyCoverAndShareThePositions) {
  struct Case {
    const char* Name;
    int Count;       // elements of the colour and uv streams
    int Indices;     // 0 shared with the positions, 1 own list, 2 none
    bool Expected;   // the streams' values reach the vertices
  };
  const Case cases[] = {
      {"shared and covering", 4, 0, true},
      {"shorter than the positions", 3, 0, false},
      {"own index list", 4, 1, false},
      {"no index list beside indexed positions", 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GeometryHolder g;
    g->PrimType = Geometry3D::PRIM_Quads;
    g->NumFaces = 1;
    g->NumIndices = 4;
    auto* pos = AddPositions(g.g, kSquare, {0, 1, 2, 3});
    // With Count 3 both streams hold one element fewer than the four positions, which is the
    // "shorter" case.
    std::vector<Vec4f> colours(size_t(c.Count), Vec4f{0.5f, 0.25f, 0.125f, 1.0f});
    std::vector<Vec2f> uvs(size_t(c.Count), Vec2f{0.75f, 0.5f});
    auto* col = AddStream<VertexTraits4f>(g.g, Stream::VertexColor, Stream::AttributeSpace, colours);
    auto* uv = AddStream<VertexTraits2f>(g.g, Stream::RenderTexCoord, Stream::AttributeSpace, uvs);
    // Indices 0 shares the position indices, 1 gives each stream its own list of zeros, and 2
    // leaves the streams unindexed beside indexed positions.
    if (c.Indices == 0) {
      col->ShareIndices(pos);
      uv->ShareIndices(pos);
    } else if (c.Indices == 1) {
      std::fill_n(col->AllocIndices(4), 4, 0u);
      std::fill_n(uv->AllocIndices(4), 4, 0u);
    }
    Matrix4f identity;
    MeshHolder mesh(GeometryToObject(g.g, identity));
    ASSERT_EQ(mesh->GetVertexCount(), 4);
    for (int i = 0; i < 4; ++i) {
      const K3Vertex* v = mesh->GetVertex(i);
      // When the streams are not carried, the vertices keep their defaults: green 1 and uv (0, 0).
      EXPECT_FLOAT_EQ(v->color.g, c.Expected ? 0.25f : 1.0f);
      EXPECT_FLOAT_EQ(v->uv.x, c.Expected ? 0.75f : 0.0f);
      EXPECT_FLOAT_EQ(v->uv.y, c.Expected ? 0.5f : 0.0f);
    }
    EXPECT_EQ(mesh->GetPolyCount(), 1);
  }
}

TEST(GeometryToObject, FacesWithBadIndicesAreDroppedAndNoPositionsGiveAnEmptyMesh) {
  {
    GeometryHolder g;
    g->PrimType = Geometry3D::PRIM_Triangles;
    g->NumFaces = 3;
    g->NumIndices = 9;
    AddPositions(g.g, kSquare, {0, 1, 2, 0, 7, 3, 0, 2, 3});
    auto* normals = AddStream<VertexTraits3f>(g.g, Stream::Normal, Stream::ObjectSpace, {{0, 0, 1}});
    uint32_t* n = normals->AllocIndices(9);
    // Slot 7 lies in the third face (indices 6 to 8) and names normal 5 where only normal 0
    // exists.
    const uint32_t ni[9] = {0, 0, 0, 0, 0, 0, 0, 5, 0};
    std::copy(ni, ni + 9, n);
    Matrix4f identity;
    MeshHolder mesh(GeometryToObject(g.g, identity));
    // The second face names position 7, the third normal 5: only the first survives.
    ASSERT_EQ(mesh->GetPolyCount(), 1);
    EXPECT_EQ(mesh->GetPoly(0)->vertices, (std::vector<int>{0, 1, 2}));
  }
  {
    GeometryHolder g;
    g->PrimType = Geometry3D::PRIM_Polygons;
    g->NumFaces = 3;
    g->NumIndices = 7;
    AddPositions(g.g, kSquare, {0, 1, 2, 0, 2, 3, 1});
    // Three corners, then a count so large that 3 plus it passes the seven indices: the second
    // face stops the walk, and the four-corner face after it is never read.
    g->FaceCounts = new uint32_t[3]{3, 0xFFFFFFFFu, 4};
    Matrix4f identity;
    MeshHolder mesh(GeometryToObject(g.g, identity));
    // A corner count beyond the index list ends the faces.
    EXPECT_EQ(mesh->GetPolyCount(), 1);
  }
  {
    // Only a normal stream and no positions: the mesh comes out empty and the normals do not
    // travel either.
    GeometryHolder g;
    g->PrimType = Geometry3D::PRIM_Triangles;
    g->NumFaces = 1;
    g->NumIndices = 3;
    AddStream<VertexTraits3f>(g.g, Stream::Normal, Stream::ObjectSpace, {{0, 0, 1}});
    Matrix4f identity;
    MeshHolder mesh(GeometryToObject(g.g, identity));
    EXPECT_TRUE(mesh->IsEmpty());
    EXPECT_EQ(mesh->GetNormalCount(), 0);
  }
}

// A normal index list shorter than the position index list: the faces it covers keep their
// normal indices, the faces past its end come without any; none is dropped.
TEST(GeometryToObject, FacesPastTheNormalIndicesKeepTheirCornersWithoutNormals) {
  struct Case {
    const char* name;
    // How many entries of the six-entry normal index list are copied.
    int normalIndices;
    std::vector<std::vector<int>> normals;  // per polygon
  };
  const Case cases[] = {
      {"normals for the first face only", 3, {{0, 0, 0}, {}}},
      {"normals ending inside the second face", 5, {{0, 0, 0}, {}}},
      {"normals for both faces", 6, {{0, 0, 0}, {1, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryHolder g;
    g->PrimType = Geometry3D::PRIM_Triangles;
    g->NumFaces = 2;
    g->NumIndices = 6;
    AddPositions(g.g, kSquare, {0, 1, 2, 0, 2, 3});
    auto* normals = AddStream<VertexTraits3f>(g.g, Stream::Normal, Stream::ObjectSpace, {{0, 0, 1}, {0, 0, -1}});
    // The full list gives face 0 normal 0 and face 1 normal 1. With 5 entries the second face's
    // third corner has none, so that face gets no normal indices at all, while its corners stay.
    const uint32_t ni[6] = {0, 0, 0, 1, 1, 1};
    std::copy(ni, ni + c.normalIndices, normals->AllocIndices(c.normalIndices));
    Matrix4f identity;
    MeshHolder mesh(GeometryToObject(g.g, identity));
    ASSERT_EQ(mesh->GetPolyCount(), 2);
    EXPECT_EQ(mesh->GetPoly(0)->vertices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh->GetPoly(1)->vertices, (std::vector<int>{0, 2, 3}));
    for (int p = 0; p < 2; ++p) EXPECT_EQ(mesh->GetPoly(p)->normals, c.normals[size_t(p)]) << p;
  }
}

TEST(GeometryToObject, PointsTakeDefaultsAndPolygonsTheirSizes) {
  GeometryHolder points;
  AddPositions(points.g, kSquare, {});
  // The test expects vertex 1 at x = 1 to land at x = 3, so this element adds 2 to x.
  Matrix4f move;
  move.m[3] = 2.0f;
  MeshHolder cloud(GeometryToObject(points.g, move));
  ASSERT_EQ(cloud->GetVertexCount(), 4);
  EXPECT_EQ(cloud->GetPolyCount(), 0);
  EXPECT_EQ(cloud->GetNormalCount(), 0);
  EXPECT_FLOAT_EQ(cloud->GetVertex(1)->position.x, 3.0f);
  // Unindexed points still get a weight of 1 and an opaque colour.
  EXPECT_FLOAT_EQ(cloud->GetVertex(1)->weight, 1.0f);
  EXPECT_FLOAT_EQ(cloud->GetVertex(1)->color.a, 1.0f);

  GeometryHolder mixed;
  mixed->PrimType = Geometry3D::PRIM_Polygons;
  mixed->NumFaces = 3;
  mixed->NumIndices = 12;
  // Face sizes 3, 4 and 5 use 12 indices in all; the pentagon reaches the fifth position.
  AddPositions(mixed.g, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {0, 1, 2, 0, 1, 2, 3, 0, 1, 4, 2, 3});
  mixed->FaceCounts = new uint32_t[3]{3, 4, 5};
  mixed->MtlIDs = new VertexArrayT<VertexTraits1ui>(3);
  (*mixed->MtlIDs)[1] = 2;
  (*mixed->MtlIDs)[2] = 9;  // beyond the material count: 0
  mixed->NumMtls = 3;
  Matrix4f identity;
  MeshHolder mesh(GeometryToObject(mixed.g, identity));
  // The test expects the OR of 4, 8 and 16 for this mix of a triangle, a quad and a pentagon.
  EXPECT_EQ(mesh->GetPolyType(), 4 | 8 | 16);
  EXPECT_EQ(mesh->GetPoly(1)->material, 2);
  EXPECT_EQ(mesh->GetPoly(2)->material, 0);
  // Material ids survive copies that rebuild geometry from the mesh.
  EXPECT_EQ(mesh->maxMaterial, 2);
  EXPECT_EQ(mesh->GetMaterialCount(), 3);
}

TEST(GeometryFromObject, WritesTrianglesOrQuadsWithMaterialsAsAsked) {
  // MinMaterials is passed as the last argument; Prim, PerFace and Mtls are the expected PrimType,
  // index count and material count; Arrays says whether MtlIDs and FaceArray2 exist.
  struct Case {
    bool Quad;
    int MaxMaterial, MinMaterials;
    int Prim, PerFace, Mtls;
    bool Arrays;
  };
  // Traced: with -1 and material 0 there is one material and no arrays; a minimum of 3 raises the
  // count to 3 and brings the arrays even for material 0; material 4 gives 5 materials.
  const Case cases[] = {
      {false, 0, -1, 3, 3, 1, false},
      {true, 0, -1, 4, 4, 1, false},
      {true, 0, 3, 4, 4, 3, true},
      {false, 4, -1, 3, 3, 5, true},
  };
  for (const Case& c : cases) {
    K3Object* mesh = new K3Object();
    // Four vertices; the triangle case uses only the first three.
    for (int i = 0; i < 4; ++i) mesh->AddVertex(KVector3(float(i), float(i % 2), 0.0f), KVector2(0.1f * i, 0.0f), KColor(1, 0, 0, 1), 1.0f);
    if (c.Quad)
      mesh->AddQuad(0, 1, 2, 3, c.MaxMaterial, false);
    else
      mesh->AddTriangle(0, 1, 2, c.MaxMaterial, false);
    GeometryRef g(GeometryFromObject(nullptr, mesh, nullptr, c.MinMaterials));
    ASSERT_NE(g.g, nullptr);
    EXPECT_EQ(g->PrimType, c.Prim);
    EXPECT_EQ(g->NumIndices, c.PerFace);
    EXPECT_EQ(g->NumMtls, c.Mtls);
    EXPECT_EQ(g->MtlIDs != nullptr, c.Arrays);
    EXPECT_EQ(g->FaceArray2 != nullptr, c.Arrays);
    if (c.Arrays) {
      EXPECT_EQ((*g->MtlIDs)[0], uint32_t(c.MaxMaterial));
    }
    // The written uv stream shares the position indices and is tagged with the natural uv set.
    const Stream* uv = g->Streams.Get(Stream::TexCoord);
    ASSERT_NE(uv, nullptr);
    EXPECT_TRUE(uv->SharesIndicesWith(g->Streams.Get(Stream::Position)));
    EXPECT_EQ(uv->GetUVSet(), UVSet_Natural);
    delete mesh;
  }
  // A null mesh gives no geometry, while an empty mesh still gives one with zero faces and four
  // streams.
  EXPECT_EQ(GeometryFromObject(nullptr, nullptr, nullptr, -1), nullptr);
  K3Object* empty = new K3Object();
  GeometryRef g(GeometryFromObject(nullptr, empty, nullptr, -1));
  EXPECT_EQ(g->NumFaces, 0);
  EXPECT_EQ(g->NumIndices, 0);
  EXPECT_EQ(g->Streams.Count(), 4);
  delete empty;
}

TEST(GeometryFromObject, MixedPolygonsBecomeQuadsAndFansWithFaceNormalsWhereCornersLackThem) {
  K3Object* mesh = new K3Object();
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(1, 1, 0), KVector3(0, 1, 0),
                            KVector3(2, 0, 0), KVector3(2, 1, 0)})
    mesh->AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // Stored as given, with length 2; only the faces without normal indices get a computed normal.
  mesh->AddNormal(KVector3(0, 0, 2));
  const int tri[3] = {0, 1, 2}, triNormals[3] = {0, 0, 0};
  mesh->AddPoly(3, tri, triNormals, 1);
  const int quad[4] = {0, 1, 2, 3};
  mesh->AddPoly(4, quad, nullptr, 0);  // no normal indices: the face normal
  const int penta[5] = {0, 1, 4, 5, 2};
  mesh->AddPoly(5, penta, nullptr, 2);
  mesh->maxMaterial = 2;  // AddPoly with index arrays leaves it to the caller
  GeometryRef g(GeometryFromObject(nullptr, mesh, nullptr, -1));
  ASSERT_EQ(g->PrimType, Geometry3D::PRIM_Quads);
  // One triangle, one quad, three fan triangles.
  ASSERT_EQ(g->NumFaces, 5);
  ASSERT_EQ(g->NumIndices, 20);
  const uint32_t* pos = g->Streams.Get(Stream::Position)->Indices();
  const uint32_t* nrm = g->Streams.Get(Stream::Normal)->Indices();
  // In quad form a triangle repeats its last corner: 0, 1, 2 becomes 0, 1, 2, 2.
  EXPECT_EQ(std::vector<uint32_t>(pos, pos + 4), (std::vector<uint32_t>{0, 1, 2, 2}));
  // The pentagon 0, 1, 4, 5, 2 becomes a fan about its first corner, (0, 1, 4), (0, 4, 5) and (0,
  // 5, 2), each padded to four indices.
  EXPECT_EQ(std::vector<uint32_t>(pos + 8, pos + 20),
            (std::vector<uint32_t>{0, 1, 4, 4, 0, 4, 5, 5, 0, 5, 2, 2}));
  EXPECT_EQ(std::vector<uint32_t>(nrm, nrm + 4), (std::vector<uint32_t>{0, 0, 0, 0}));
  const auto* normals = static_cast<const StreamT<VertexTraits3f>*>(g->Streams.Get(Stream::Normal));
  // The mesh's one normal, then one face normal each for the quad and the pentagon.
  ASSERT_EQ(normals->Count(), 3);  // the mesh's one and a face normal each for the quad and the pentagon
  EXPECT_EQ(nrm[4], 1u);
  // The computed face normal has unit length, unlike the stored (0, 0, 2).
  EXPECT_FLOAT_EQ((*normals)[1].Z, 1.0f);
  EXPECT_EQ(nrm[8], 2u);
  ASSERT_NE(g->MtlIDs, nullptr);
  // The three fan triangles each keep the pentagon's material 2.
  EXPECT_EQ(std::vector<uint32_t>(g->MtlIDs->Data(), g->MtlIDs->Data() + 5), (std::vector<uint32_t>{1, 0, 2, 2, 2}));
  delete mesh;
}

TEST(GeometryFromObject, RoundTripKeepsPositionsNormalsColoursFacesAndMaterials) {
  GeometryHolder g;
  g->PrimType = Geometry3D::PRIM_Quads;
  g->NumFaces = 2;
  g->NumIndices = 8;
  auto* pos = AddPositions(g.g, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                           {0, 1, 2, 3, 1, 4, 5, 2});
  // The second normal is not of unit length; the byte comparison below shows it comes back
  // exactly, not normalized.
  auto* nrm = AddStream<VertexTraits3f>(g.g, Stream::Normal, Stream::ObjectSpace, {{0, 0, 1}, {0, 0.5f, 0.5f}});
  const uint32_t ni[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  std::copy(ni, ni + 8, nrm->AllocIndices(8));
  auto* col = AddStream<VertexTraits4f>(g.g, Stream::VertexColor, Stream::AttributeSpace,
                                        std::vector<Vec4f>(6, Vec4f{0.2f, 0.4f, 0.6f, 0.8f}));
  col->ShareIndices(pos);
  g->MtlIDs = new VertexArrayT<VertexTraits1ui>(2);
  (*g->MtlIDs)[1] = 1;
  g->NumMtls = 2;
  Matrix4f identity;
  K3Object* mesh = GeometryToObject(g.g, identity);
  GeometryRef back(GeometryFromObject(nullptr, mesh, nullptr, -1));
  // The mesh is deleted before back is read, so the written geometry must not depend on the mesh's
  // storage.
  delete mesh;
  EXPECT_EQ(back->PrimType, Geometry3D::PRIM_Quads);
  EXPECT_EQ(back->NumFaces, 2);
  const Stream* p2 = back->Streams.Get(Stream::Position);
  EXPECT_EQ(std::vector<uint32_t>(p2->Indices(), p2->Indices() + 8), std::vector<uint32_t>(pos->Indices(), pos->Indices() + 8));
  const Stream* n2 = back->Streams.Get(Stream::Normal);
  EXPECT_EQ(std::vector<uint32_t>(n2->Indices(), n2->Indices() + 8), std::vector<uint32_t>(ni, ni + 8));
  EXPECT_EQ(std::memcmp(p2->RawData(), pos->RawData(), 6 * sizeof(Vec3f)), 0);
  EXPECT_EQ(std::memcmp(n2->RawData(), nrm->RawData(), 2 * sizeof(Vec3f)), 0);
  EXPECT_EQ(std::memcmp(back->Streams.Get(Stream::VertexColor)->RawData(), col->RawData(), 6 * sizeof(Vec4f)), 0);
  ASSERT_NE(back->MtlIDs, nullptr);
  EXPECT_EQ((*back->MtlIDs)[1], 1u);
  EXPECT_EQ(back->NumMtls, 2);
}

TEST(GeometryFromObject, RunningOutOfMemoryDeletesTheMeshAndLeavesNothing) {
  // The count of live blocks before the test; every path must end back at it.
  const int64_t blocks = Reuser::LiveBlocks();
  // Each pass arms Reuser to fail at a different allocation, so the conversion is interrupted at
  // successive steps.
  for (int fail = 0; fail < 6; ++fail) {
    SCOPED_TRACE(fail);
    K3Object* mesh = new K3Object();
    mesh->AddQuad(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(1, 1, 0), KVector3(0, 1, 0), 0);
    Reuser::FailAfter(fail);
    Geometry3D* g = nullptr;
    bool thrown = false;
    try {
      g = GeometryFromObject(nullptr, mesh, nullptr, -1);
    } catch (const OutOfMemoryException3D&) {
      thrown = true;
    }
    // Disarmed before any cleanup so that Recycle and delete can allocate and free normally.
    Reuser::FailAfter(-1);
    // When the exception is thrown, the function has already deleted the mesh and freed all it
    // allocated, so the test deletes nothing; otherwise it frees the geometry and the mesh itself.
    if (thrown) {
      EXPECT_EQ(Reuser::LiveBlocks(), blocks);
    } else {
      ASSERT_NE(g, nullptr);
      g->Recycle();
      delete mesh;
    }
  }
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
}
