/*
 * Checks the mesh container K3Object and its vertex and polygon records. Each test builds a small
 * mesh through the adders, then compares counts, index lists, materials and normals with worked
 * values. Most tests end with IndicesValid, which walks every index the mesh holds, so a change
 * that leaves a dangling or unregistered index fails there even when the direct expectations still
 * pass. AddSquare is the shared fixture: two triangles on four vertices, with one normal per
 * vertex, so vertex and normal numbers coincide and one table can check both lists.
 */
#include "Effects3D/K3Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Walks every index the mesh holds: corners, corner normals, the vertices' polygon lists and
// element numbers must address existing records, a normal list is empty or parallel to its
// corners, and a vertex lists only polygons that use it. With registered, every corner's
// vertex must also list its polygon (what the triangle and quad adders promise).
::testing::AssertionResult IndicesValid(const K3Object& m, bool registered = true) {
  // The counts are read once; the walk only reads the mesh, so they stay correct for the whole
  // check.
  const int V = m.GetVertexCount(), N = m.GetNormalCount(), P = m.GetPolyCount(), E = m.GetElementCount();
  for (int p = 0; p < P; ++p) {
    const K3Poly* poly = m.GetPoly(p);
    if (!poly) return ::testing::AssertionFailure() << "polygon " << p << " is null";
    // A polygon either has no normal list at all or one normal per corner; any other length would
    // make corner c read the wrong normal.
    if (!poly->normals.empty() && poly->normals.size() != poly->vertices.size())
      return ::testing::AssertionFailure() << "polygon " << p << " has " << poly->normals.size() << " normals for "
                                           << poly->vertices.size() << " corners";
    // An element number of -1 means no element, so the accepted range is -1 up to E − 1.
    if (poly->element < -1 || poly->element >= E) return ::testing::AssertionFailure() << "polygon " << p << " element";
    for (size_t c = 0; c < poly->vertices.size(); ++c) {
      const int v = poly->vertices[c];
      if (v < 0 || v >= V) return ::testing::AssertionFailure() << "polygon " << p << " corner " << c << " vertex " << v;
      // Polygons made from plain index arrays are not entered in their vertices' lists, so callers
      // pass false for such meshes to skip only this direction.
      if (registered) {
        const std::vector<int>& list = m.GetVertex(v)->polys;
        if (std::find(list.begin(), list.end(), p) == list.end())
          return ::testing::AssertionFailure() << "vertex " << v << " does not list polygon " << p;
      }
    }
    for (size_t c = 0; c < poly->normals.size(); ++c) {
      const int n = poly->normals[c];
      if (n < 0 || n >= N) return ::testing::AssertionFailure() << "polygon " << p << " corner " << c << " normal " << n;
    }
  }
  for (int v = 0; v < V; ++v) {
    const K3Vertex* vertex = m.GetVertex(v);
    if (!vertex) return ::testing::AssertionFailure() << "vertex " << v << " is null";
    if (vertex->element < -1 || vertex->element >= E) return ::testing::AssertionFailure() << "vertex " << v << " element";
    // The reverse direction runs in both modes: a vertex may list fewer polygons than use it, but
    // never a polygon that does not.
    for (const int p : vertex->polys) {
      if (p < 0 || p >= P) return ::testing::AssertionFailure() << "vertex " << v << " lists polygon " << p;
      const std::vector<int>& corners = m.GetPoly(p)->vertices;
      if (std::find(corners.begin(), corners.end(), v) == corners.end())
        return ::testing::AssertionFailure() << "vertex " << v << " lists polygon " << p << ", which does not use it";
    }
  }
  // A normal index that is in range must also address an existing record.
  for (int n = 0; n < N; ++n)
    if (!m.GetNormal(n)) return ::testing::AssertionFailure() << "normal " << n << " is null";
  return ::testing::AssertionSuccess();
}

// A unit quad made of two triangles on four shared vertices, one normal per vertex.
void AddSquare(K3Object& m, int material) {
  // Offsetting by base lets AddSquare extend a mesh that already has vertices; the two triangles
  // share corners base and base + 2 along the diagonal.
  const int base = m.GetVertexCount();
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(1, 1, 0), KVector3(0, 1, 0)}) {
    // The uv equals the xy position, so vertex 2 gets uv (1, 1), which the copy test reads back.
    m.AddVertex(p, KVector2(p.x, p.y), KColor(1, 1, 1, 1), 1.0f);
    m.AddNormal(KVector3(0, 0, 1));
  }
  // With false no face normal is made; the index-normal checks show each corner's normal index
  // then equals its vertex index, which only lines up because one normal was added per vertex.
  m.AddTriangle(base, base + 1, base + 2, material, false);
  m.AddTriangle(base, base + 2, base + 3, material, false);
}

}  // namespace

TEST(K3ObjectTest, NewMesh) {
  const K3Object m;
  // A new mesh already reports one material: the count is maxMaterial plus one, as 7 giving 8
  // shows in MaterialsRaiseTheCount.
  EXPECT_EQ(m.GetMaterialCount(), 1);
  EXPECT_TRUE(m.IsEmpty());
  // An empty mesh does not count as triangles-only.
  EXPECT_FALSE(m.IsTrianglesOnly());
  EXPECT_EQ(m.GetIndexCount(), 0);
  EXPECT_TRUE(m.flag);
  // The original transformation starts as the identity, compared element by element with a default
  // KMatrix4.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.GetOriginalTransformation().m[i], KMatrix4().m[i]);
}

TEST(K3ObjectTest, IndexListFollowsThePolygonSizes) {
  K3Object m;
  AddSquare(m, 0);
  ASSERT_TRUE(IndicesValid(m));
  EXPECT_TRUE(m.IsTrianglesOnly());
  // Each polygon takes as many slots as the widest polygon has corners: two triangles × 3 = 6.
  EXPECT_EQ(m.GetIndexCount(), 6);
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.GetIndex(i), triangles[i]) << i;
    EXPECT_EQ(m.GetIndexNormal(i), triangles[i]) << i;
  }

  m.AddQuad(0, 1, 2, 3, 0, false);
  ASSERT_TRUE(IndicesValid(m));
  EXPECT_FALSE(m.IsTrianglesOnly());
  // The quad widens every polygon to four slots: 3 polygons × 4 = 12.
  EXPECT_EQ(m.GetIndexCount(), 12);
  // Four corners a polygon now: a triangle repeats its last corner rather than reading past it.
  const int quads[] = {0, 1, 2, 2, 0, 2, 3, 3, 0, 1, 2, 3};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(m.GetIndex(i), quads[i]) << i;
    EXPECT_EQ(m.GetIndexNormal(i), quads[i]) << i;
  }

  const int corners[] = {0, 1, 2};
  m.AddPoly(3, corners, nullptr, 0);  // no normal list
  // A polygon with no normal list reads -1 in its normal slots; slot 12 is the first slot of
  // polygon 3 (3 × 4).
  EXPECT_EQ(m.GetIndexNormal(12), -1);
  m.AddPoly(0, corners, nullptr, 0);
  // A polygon with zero corners reads -1 in every slot; slot 16 is the first slot of polygon 4 (4
  // × 4).
  EXPECT_EQ(m.GetIndex(16), -1);
}

TEST(K3ObjectTest, PolygonsFromIndexArraysAreNotRegistered) {
  K3Object m;
  for (int i = 0; i < 5; ++i) m.AddVertex(KVector3(float(i), 0, 0), KVector2(), KColor(), 1.0f);
  const int corners[] = {0, 1, 2, 3, 4};
  const int normals[] = {0, 0, 0, 0, 0};
  m.AddNormal(KVector3(0, 0, 1));
  // AddPoly with index arrays returns the new polygon's number, here 0.
  EXPECT_EQ(m.AddPoly(5, corners, normals, 9), 0);
  // The polygon type is a bitmask with one bit per corner count: 3 corners set 4, 4 set 8, 5 set
  // 16.
  EXPECT_EQ(m.GetPolyType(), 16);
  // Unlike the triangle and quad adders, this overload stores material 9 without raising
  // maxMaterial.
  EXPECT_EQ(m.maxMaterial, 0);
  EXPECT_EQ(m.GetPolyMaterial(0), 9);
  EXPECT_EQ(m.GetPoly(0)->vertices, std::vector<int>(corners, corners + 5));
  // The vertex is not told about the polygon, hence the unregistered walk below.
  EXPECT_TRUE(m.GetVertex(0)->polys.empty());
  EXPECT_TRUE(IndicesValid(m, false));
  m.AddPoly(3, corners, nullptr, 0);
  m.AddPoly(4, corners, nullptr, 0);
  EXPECT_EQ(m.GetPolyType(), 4 | 8 | 16);
  EXPECT_TRUE(IndicesValid(m, false));
}

TEST(K3ObjectTest, PolygonFromVertexRecordsWithNormals) {
  K3Object m;
  K3Vertex* five[5];
  for (int i = 0; i < 5; ++i) five[i] = new K3Vertex(KVector3(float(i), 0, 0));
  const KVector3 n5[5];
  // With five corners this overload adds nothing and returns 0; no record is taken, so the test
  // still owns all five.
  EXPECT_EQ(m.AddPoly(5, five, n5, 0), 0);  // nothing added, nothing taken
  EXPECT_TRUE(m.IsEmpty());
  // No normal record was made from n5 either.
  EXPECT_EQ(m.GetNormalCount(), 0);

  m.AddVertex(KVector3(9, 9, 9), KVector2(), KColor(), 1.0f);
  const KVector3 n3[3] = {KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(0, 0, 1)};
  // Three corners: five[0] to five[2] become vertices 1 to 3 after the existing vertex, and each
  // vector in n3 becomes a new normal record, 0 to 2.
  EXPECT_EQ(m.AddPoly(3, five, n3, 2), 0);
  EXPECT_EQ(m.GetPoly(0)->vertices, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m.GetPoly(0)->normals, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.GetNormalVector(2), KVector3(0, 0, 1));
  // Material 2 raises the count to 3.
  EXPECT_EQ(m.GetMaterialCount(), 3);
  EXPECT_TRUE(IndicesValid(m));
  // Only the two records the mesh did not take are deleted; the other three belong to m now.
  delete five[3];
  delete five[4];
}

TEST(K3ObjectTest, AddersFromPositionsAndVertices) {
  K3Object m;
  // The position overload makes three new vertices and returns polygon 0.
  EXPECT_EQ(m.AddTriangle(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), 0), 0);
  // The quad takes the four new records as vertices 3 to 6, which is why they are not deleted
  // here.
  EXPECT_EQ(m.AddQuad(new K3Vertex(KVector3()), new K3Vertex(KVector3(1, 0, 0)), new K3Vertex(KVector3(1, 1, 0)),
                      new K3Vertex(KVector3(0, 1, 0)), 1),
            1);
  EXPECT_EQ(m.GetVertexCount(), 7);
  EXPECT_EQ(m.GetPoly(1)->vertices, (std::vector<int>{3, 4, 5, 6}));
  const K3Vertex* plain = m.GetVertex(0);
  // Vertices made from positions get uv (0, 0), alpha 1 and weight 1.
  EXPECT_EQ(plain->uv, KVector2(0, 0));
  EXPECT_EQ(plain->color.a, 1.0f);
  EXPECT_EQ(plain->weight, 1.0f);
  EXPECT_EQ(m.GetVertex(3)->uv, KVector2(1, 1));  // a record keeps its own defaults
  // One triangle and one quad set the bits for 3 and 4 corners.
  EXPECT_EQ(m.GetPolyType(), 4 | 8);
  // The adders leave the normals to the caller: give one per vertex before walking.
  for (int i = 0; i < 7; ++i) m.AddNormal(KVector3(0, 0, 1));
  EXPECT_TRUE(IndicesValid(m));
}

TEST(K3ObjectTest, MaterialsRaiseTheCount) {
  K3Object m;
  AddSquare(m, 2);
  // Each adder raises maxMaterial to the largest material seen.
  EXPECT_EQ(m.maxMaterial, 2);
  m.AddTriangle(0, 1, 2, 7, false);
  EXPECT_EQ(m.maxMaterial, 7);
  EXPECT_EQ(m.GetMaterialCount(), 8);
  m.AddQuad(0, 1, 2, 3, 1, false);
  // A lower material leaves the count at 8: maxMaterial only grows.
  EXPECT_EQ(m.GetMaterialCount(), 8);
}

TEST(K3ObjectTest, FlatPolygonsShareOneFaceNormal) {
  K3Object m;
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(2, 0, 0), KVector3(2, 2, 0), KVector3(0, 2, 0)})
    m.AddVertex(p, KVector2(), KColor(), 1.0f);
  // With true each polygon gets one new face normal shared by all its corners.
  m.AddQuad(0, 1, 2, 3, 0, true);
  m.AddTriangle(0, 2, 1, 0, true);  // the other way round
  ASSERT_EQ(m.GetNormalCount(), 2);
  EXPECT_EQ(m.GetPoly(0)->normals, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(m.GetPoly(1)->normals, (std::vector<int>{1, 1, 1}));
  // The quad runs counterclockwise in the xy plane, giving +z; its sides are 2 long, yet the
  // normal is unit length.
  EXPECT_EQ(m.GetNormalVector(0), KVector3(0, 0, 1));
  // The same corners in reverse order give the opposite normal.
  EXPECT_EQ(m.GetNormalVector(1), KVector3(0, 0, -1));
  EXPECT_TRUE(IndicesValid(m));

  // A stand-alone polygon on corners 0, 1, 1 has no area; NormalOrtho reads positions from the
  // mesh passed in.
  K3Poly line;
  line.VerticesSetTriangle(0, 1, 1);
  EXPECT_EQ(line.NormalOrtho(&m), KVector3(0, 0, 0));  // degenerate: zero, not NaN
  line.SetVertexCount(2);
  // With two corners the result is no longer zero: here (1, 0, 0), along the one edge from (0, 0,
  // 0) to (2, 0, 0).
  EXPECT_EQ(line.NormalOrtho(&m), KVector3(1, 0, 0));
}

TEST(K3ObjectTest, AddingMeshesKeepsEveryIndexValid) {
  K3Object src;
  AddSquare(src, 3);
  // src now has 4 vertices, 3 polygons and 5 normals: 4 per vertex plus the quad's face normal,
  // number 4.
  src.AddQuad(0, 1, 2, 3, 1, true);

  K3Object m;
  AddSquare(m, 0);
  // m then has 5 vertices but 4 normals, so the vertex and normal offsets differ (5 and 4), and an
  // offset applied to the wrong list would be caught.
  m.AddVertex(KVector3(5, 5, 5), KVector2(), KColor(), 1.0f);  // so the offsets differ
  const int V = m.GetVertexCount(), N = m.GetNormalCount(), P = m.GetPolyCount();
  m.Add(&src);
  ASSERT_TRUE(IndicesValid(m));
  EXPECT_EQ(m.GetPolyCount(), P + 3);
  // The merged mesh takes the larger maxMaterial, src's 3.
  EXPECT_EQ(m.maxMaterial, 3);
  EXPECT_EQ(m.GetPolyType(), 4 | 8);
  for (int p = P; p < m.GetPolyCount(); ++p) {
    for (const int v : m.GetPoly(p)->vertices) EXPECT_GE(v, V);
    for (const int n : m.GetPoly(p)->normals) EXPECT_GE(n, N);
  }
  // Vertex V is src's vertex 0, used by all three src polygons, which now sit at P to P + 2: the
  // vertex lists are shifted by the polygon offset.
  EXPECT_EQ(m.GetVertex(V)->polys, (std::vector<int>{P, P + 1, P + 2}));
  // The source is unchanged.
  EXPECT_TRUE(IndicesValid(src));
  EXPECT_EQ(src.GetVertex(0)->polys, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(src.GetPoly(2)->normals, (std::vector<int>{4, 4, 4, 4}));

  m.Add(&src, KVector3(1, 2, 3), 2.0f);
  ASSERT_TRUE(IndicesValid(m));
  // Positions are scaled and then moved: (1, 1, 0) × 2 + (1, 2, 3) = (3, 4, 3); the second-to-last
  // vertex is src vertex 2.
  EXPECT_EQ(m.GetVertexPosition(m.GetVertexCount() - 2), KVector3(3, 4, 3));  // (1, 1, 0) scaled and moved

  // The colour overrides every copied vertex's colour, here red with green 0.
  m.Add(&src, KVector3(), 1.0f, KColor(1, 0, 0, 1), 0);
  ASSERT_TRUE(IndicesValid(m));
  EXPECT_EQ(m.GetVertex(m.GetVertexCount() - 1)->color.g, 0.0f);
  // The last normal is src's face normal 4; offset, scale and colour leave normals as they are.
  EXPECT_EQ(m.GetNormalVector(m.GetNormalCount() - 1), src.GetNormalVector(4));  // normals unchanged

  const int before = m.GetPolyCount();
  // The polygon count is read before the call, and the result is exactly twice that, so only the
  // mesh's polygons from before the call are copied.
  m.Add(&m);  // a mesh added to itself doubles
  ASSERT_TRUE(IndicesValid(m));
  EXPECT_EQ(m.GetPolyCount(), 2 * before);
}

TEST(K3ObjectTest, CopyIsIndependentAndLeavesPlacementAndElementsBehind) {
  K3Object m;
  AddSquare(m, 1);
  KMatrix4 moved;
  moved.Move(1, 2, 3);
  m.SetOriginalTransformation(moved);
  // One element is added by hand so the element numbers below are valid in m.
  m.elements.push_back(new K3Element());
  m.GetPoly(0)->element = 0;
  m.GetVertex(0)->element = 0;
  std::unique_ptr<K3Object> copy(m.CopyOf());
  // CopyOf leaves the elements behind.
  EXPECT_EQ(copy->GetElementCount(), 0);
  // After Move(1, 2, 3), m[3] reads 1 in the original; the copy reads 0, the identity value, so
  // the placement was not copied.
  EXPECT_EQ(copy->GetOriginalTransformation().m[3], 0.0f);
  // The copied records still carry the element numbers: the copy holds no element for them,
  // so Analyse must run again before they are read.
  EXPECT_EQ(copy->GetPoly(0)->element, 0);
  // Resetting the copied element numbers to -1 lets the walk pass on a copy with zero elements.
  copy->GetPoly(0)->element = -1;
  copy->GetVertex(0)->element = -1;
  EXPECT_TRUE(IndicesValid(*copy));
  // Clear empties the lists but keeps maxMaterial (count 2) and the original transformation, and
  // resets the polygon type to the triangle bit 4.
  m.Clear();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetPolyType(), 4);
  EXPECT_EQ(m.GetMaterialCount(), 2);
  EXPECT_EQ(m.GetOriginalTransformation().m[3], 1.0f);
  // The copy still holds its four vertices after the source is cleared, so it does not share
  // records with it.
  EXPECT_EQ(copy->GetVertexCount(), 4);
  EXPECT_EQ(copy->GetVertexPosition(2), KVector3(1, 1, 0));
  EXPECT_EQ(copy->GetVertex(2)->uv, KVector2(1, 1));
}

TEST(K3ObjectTest, ClearingOneListLeavesTheOthers) {
  K3Object m;
  AddSquare(m, 0);
  // Clearing normals leaves polygons whose normal indices now point at nothing; the walk is only
  // run after every list is cleared and the square rebuilt.
  m.NormalsClear();
  EXPECT_EQ(m.GetNormalCount(), 0);
  EXPECT_EQ(m.GetPolyCount(), 2);
  m.PoliesClear();
  m.VerticesClear();
  m.ElementsClear();
  EXPECT_TRUE(m.IsEmpty());
  AddSquare(m, 0);
  EXPECT_TRUE(IndicesValid(m));
}

TEST(K3ObjectTest, VertexCopies) {
  K3Vertex v(KVector3(1, 1, 1), KVector2(0.5f, 0.25f), KColor(0.1f, 0.2f, 0.3f, 0.4f), 2.0f);
  v.polys = {4, 7};
  v.flags = 3;
  v.element = 5;

  // The copy constructor takes position, uv and colour only: weight goes back to 1, flags to 0,
  // element to -1 and the polygon list is empty.
  const K3Vertex plain(v);
  EXPECT_EQ(plain.position, v.position);
  EXPECT_EQ(plain.uv, v.uv);
  EXPECT_EQ(plain.color.b, 0.3f);
  EXPECT_TRUE(plain.polys.empty());
  EXPECT_EQ(plain.weight, 1.0f);
  EXPECT_EQ(plain.flags, 0);
  EXPECT_EQ(plain.element, -1);

  // CopyOfValues also keeps weight, flags and element, but still not the polygon list.
  std::unique_ptr<K3Vertex> values(v.CopyOfValues());
  EXPECT_EQ(values->weight, 2.0f);
  EXPECT_EQ(values->flags, 3);
  EXPECT_EQ(values->element, 5);
  EXPECT_TRUE(values->polys.empty());

  // OffsetOf adds its argument to every listed polygon number: {4, 7} + 10 = {14, 17}.
  std::unique_ptr<K3Vertex> offset(v.OffsetOf(10));
  EXPECT_EQ(offset->polys, (std::vector<int>{14, 17}));
  // Position (1, 1, 1) × 2 + (1, 2, 3) = (3, 4, 5), and polygon numbers move by 1.
  std::unique_ptr<K3Vertex> modified(v.OffsetModifyOf(1, KVector3(1, 2, 3), 2.0f));
  EXPECT_EQ(modified->position, KVector3(3, 4, 5));
  EXPECT_EQ(modified->polys, (std::vector<int>{5, 8}));
  // A zero move and scale 1 keep the position while the colour is replaced.
  std::unique_ptr<K3Vertex> recoloured(v.OffsetModifyOf(0, KVector3(), 1.0f, KColor(1, 0, 0, 1), 99));
  EXPECT_EQ(recoloured->color.r, 1.0f);
  EXPECT_EQ(recoloured->position, v.position);
}

TEST(K3ObjectTest, VertexBlendAndCut) {
  K3Vertex a(KVector3(0, 0, -1), KVector2(0, 0), KColor(0, 0, 0, 0), 1.0f);
  K3Vertex b(KVector3(2, 4, 3), KVector2(1, 1), KColor(1, 1, 1, 1), 3.0f);
  a.flags = 2;
  a.polys = {1};
  // At 0.5 position, uv, colour and weight are blended linearly (weight (1 + 3) / 2 = 2); flags
  // come from a and the polygon list stays empty.
  std::unique_ptr<K3Vertex> mid(a.InterpolateOf(&b, 0.5f));
  EXPECT_EQ(mid->position, KVector3(1, 2, 1));
  EXPECT_EQ(mid->uv, KVector2(0.5f, 0.5f));
  EXPECT_EQ(mid->color.g, 0.5f);
  EXPECT_EQ(mid->weight, 2.0f);
  EXPECT_EQ(mid->flags, 2);
  EXPECT_TRUE(mid->polys.empty());

  float t = -1;
  // z runs from −1 to 3, so it crosses 0 at t = 1 / 4, where x = 0 + 0.25 × 2 = 0.5.
  std::unique_ptr<K3Vertex> cut(a.CutZOf(&b, &t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_FLOAT_EQ(cut->position.z, 0.0f);
  EXPECT_FLOAT_EQ(cut->position.x, 0.5f);

  K3Vertex c(KVector3(5, 5, -1));
  // When both ends have the same z there is no crossing: t is 0 and the result sits on a.
  std::unique_ptr<K3Vertex> level(a.CutZOf(&c, &t));
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(level->position, a.position);
  // A null t pointer is accepted and the cut is still made.
  std::unique_ptr<K3Vertex> noT(a.CutZOf(&b, nullptr));
  EXPECT_FLOAT_EQ(noT->position.z, 0.0f);

  // b lists no polygons yet, so nothing is shared.
  EXPECT_FALSE(a.PolyInCommon(&b));
  b.polys = {0, 1};
  EXPECT_TRUE(a.PolyInCommon(&b));
  EXPECT_TRUE(c.ZPositive() == false && b.ZPositive());
}

TEST(K3ObjectTest, PolygonSmallOperations) {
  K3Object m;
  AddSquare(m, 0);
  m.GetVertex(3)->position.z = std::nanf("");
  m.GetVertex(1)->position.z = -0.5f;

  K3Poly p;
  p.VerticesSetQuad(0, 1, 2, 3);
  p.NormalsSetQuad(3, 2, 1, 0);
  p.material = 4;
  p.flags = 1;
  p.element = 2;
  // Vertex indices move by 10 and normal indices by 100; material, flags and element are kept.
  std::unique_ptr<K3Poly> moved(p.OffsetOf(10, 100));
  EXPECT_EQ(moved->vertices, (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(moved->normals, (std::vector<int>{103, 102, 101, 100}));
  EXPECT_EQ(moved->material, 4);
  EXPECT_EQ(moved->flags, 1);
  EXPECT_EQ(moved->element, 2);

  // Only vertex 1 (z −0.5) fails; the corners at z = 0 count, and so does the NaN one.
  EXPECT_EQ(p.VerticesZPositive(&m), 3);  // the NaN corner counts
  // NormalMatchVertexIndex copies the vertex indices into the normal list.
  p.NormalMatchVertexIndex();
  EXPECT_EQ(p.normals, p.vertices);
  const int map[] = {3, 2, 1, 0};
  // Each vertex index i is replaced by map[i]: 0→3, 1→2, 2→1, 3→0.
  p.VerticesRemap(map);
  EXPECT_EQ(p.vertices, (std::vector<int>{3, 2, 1, 0}));

  const int before = m.GetNormalCount();
  // Three new normal records are added to m, numbered from the old count, and the corners point at
  // them.
  p.NormalsSetTriangle(&m, KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(0, 0, 1));
  EXPECT_EQ(p.normals, (std::vector<int>{before, before + 1, before + 2}));
  EXPECT_EQ(m.GetNormalVector(before + 1), KVector3(0, 1, 0));
  p.VerticesSetTriangle(0, 1, 2);
  // Growing the corner list pads with index 0.
  p.SetVertexCount(5);
  EXPECT_EQ(p.vertices, (std::vector<int>{0, 1, 2, 0, 0}));
  // A negative count leaves no normals.
  p.SetNormalCount(-1);
  EXPECT_EQ(p.NormalCount(), 0);
}
