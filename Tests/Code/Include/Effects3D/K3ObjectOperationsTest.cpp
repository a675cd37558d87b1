// Mesh patches, normals, elements, vertex and polygon operations.
#include <gtest/gtest.h>

#include <Dovado/Dovado.h>

#include <cmath>
#include <memory>
#include <random>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeometry.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Compares the three components one by one against an absolute tolerance, so a mismatch reports
// the axis that differs.
void ExpectNear(const KVector3& a, const KVector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Heap-allocates a vertex with zero uv, white colour and weight 1; the tests delete by hand each
// such vertex that no mesh call was left holding.
K3Vertex* Vertex(float x, float y, float z) {
  return new K3Vertex(KVector3(x, y, z), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
}

// A closed unit cube of six quads on eight shared vertices, winding outward.
std::unique_ptr<K3Object> Cube() {
  auto mesh = std::make_unique<K3Object>();
  // Bit 0 of i gives x, bit 1 gives y and bit 2 gives z, so vertex 6 (binary 110) sits at (0, 1,
  // 1) and vertex 7 at (1, 1, 1).
  for (int i = 0; i < 8; ++i)
    mesh->AddVertex(KVector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)), KVector2(0, 0),
                    KColor(1, 1, 1, 1), 1.0f);
  // Each face lists its corners so that it winds outward; for example {0, 2, 3, 1} walks (0,0,0),
  // (0,1,0), (1,1,0), (1,0,0), which gives the bottom face a -z normal.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) mesh->AddQuad(f[0], f[1], f[2], f[3], 0, false);
  return mesh;
}

// Signed volume of a closed mesh (positive when its faces wind outward), fanned per polygon.
float SignedVolume(const K3Object& mesh) {
  // Sums in double to keep the rounding of many small tetrahedra from drifting; the unit cube
  // comes out at 1.
  double v = 0.0;
  for (const K3Poly* p : mesh.polys)
    for (int c = 1; c + 1 < p->VertexCount(); ++c) {
      const KVector3& a = mesh.GetVertexPosition(p->GetVertex(0));
      const KVector3& b = mesh.GetVertexPosition(p->GetVertex(c));
      const KVector3& d = mesh.GetVertexPosition(p->GetVertex(c + 1));
      // The triple product a·(b×d) is six times the volume of the tetrahedron the triangle makes
      // with the origin.
      v += double(a * b.Cross(d)) / 6.0;
    }
  return float(v);
}

}  // namespace

TEST(K3ObjectPatches, PatchesAndFlatPolygonsAddWhatTheyShould) {
  K3Object quads;
  // A 2 by 1 grid of cells over u = +x and v = +y has 3 × 2 = 6 vertices in rows of three and 2
  // quads, and the true flag adds one normal per vertex, equal to u × v = +z.
  quads.AddQuadPatch(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), 2, 1, 0, true);
  EXPECT_EQ(quads.GetVertexCount(), 6);
  ASSERT_EQ(quads.GetNormalCount(), 6);
  ExpectNear(quads.GetNormalVector(5), KVector3(0, 0, 1));
  ASSERT_EQ(quads.GetPolyCount(), 2);
  // The second cell takes vertices 1 and 2 from the first row and 5 and 4 from the row above, in
  // that order.
  EXPECT_EQ(quads.GetPoly(1)->vertices, (std::vector<int>{1, 2, 5, 4}));

  struct Case {
    int A, B, Vertices, Polys;
    bool Triangle;
  };
  // The test expects division counts of zero or below to act as one, so 0 by -3 gives a single
  // quad on 4 vertices; a triangle patch of A divisions gives (A+1)(A+2)/2 vertices and A²
  // triangles, such as 6 and 4 for A = 2.
  const Case cases[] = {{0, -3, 4, 1, false}, {2, 0, 6, 4, true}, {1, 0, 3, 1, true}};
  for (const Case& c : cases) {
    K3Object m;
    if (c.Triangle)
      m.AddTrianglePatch(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), c.A, 0, false);
    else
      m.AddQuadPatch(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), c.A, c.B, 0, false);
    EXPECT_EQ(m.GetVertexCount(), c.Vertices);
    EXPECT_EQ(m.GetPolyCount(), c.Polys);
  }

  K3Object flat;
  K3Vertex* five[5] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0), Vertex(0, 2, 0)};
  // The test expects five corners to be refused outright: the call returns 0 and the mesh stays
  // empty.
  EXPECT_EQ(flat.AddPolyFlat(5, five, 0), 0);
  EXPECT_TRUE(flat.IsEmpty());
  EXPECT_EQ(flat.AddPolyFlat(4, five, 0), 0);
  // Only the first four vertices went to the second call, so the test frees the fifth itself.
  delete five[4];
  ASSERT_EQ(flat.GetNormalCount(), 1);
  // All four corners share the single normal, index 0, which points +z for this counter-clockwise
  // square in the z = 0 plane.
  EXPECT_EQ(flat.GetPoly(0)->normals, (std::vector<int>{0, 0, 0, 0}));
  ExpectNear(flat.GetNormalVector(0), KVector3(0, 0, 1));
}

TEST(K3ObjectPatches, ExtrudedPrismsFaceOutwardOnEverySide) {
  struct Case {
    int N;
    float Taper;
    bool Keep;
    int Polys;
  };
  // The expected counts are 7 polygons for a triangle base, 8 when the base is kept and 6 when the
  // taper is 0; a square base with its base kept gives 6, and a two-corner base gives nothing.
  const Case cases[] = {{3, 1.0f, false, 7}, {3, 0.0f, false, 6}, {3, 1.0f, true, 8},
                        {4, 1.0f, true, 6},  {4, 0.5f, true, 6},  {2, 1.0f, true, 0}};
  for (const Case& c : cases) {
    // Packs a case into one number for the failure log: {4, 0.5, true} becomes 400 + 5 + 1 = 406.
    SCOPED_TRACE(c.N * 100 + int(c.Taper * 10) + c.Keep);
    K3Object m;
    K3Vertex* base[4] = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(0, 1, 0)};
    // For a triangle the test uses only the first three pointers, moving corner 2 to (0, 1, 0),
    // and frees the fourth, which the call never reads because N is 3.
    if (c.N == 3) {
      delete base[3];
      base[2]->position = KVector3(0, 1, 0);
    }
    K3ObjectExtrudeData d;
    d.distance = 1.0f;
    d.taper = c.Taper;
    d.keepOriginal = c.Keep;
    m.AddPolyExtrude(c.N, base, d, 0);
    if (c.N < 3) {
      // A base of fewer than three corners adds nothing, so every vertex is still the test's to
      // free.
      for (K3Vertex* v : base) delete v;
      EXPECT_TRUE(m.IsEmpty());
      continue;
    }
    // One ring at the base and one extruded ring give 2N vertices.
    EXPECT_EQ(m.GetVertexCount(), 2 * c.N);
    EXPECT_EQ(m.GetPolyCount(), c.Polys);
    // The volume check only makes sense for a closed solid, that is, when the base face is kept
    // and the far end has not shrunk to a point.
    if (c.Keep && c.Taper != 0.0f) {
      EXPECT_GT(SignedVolume(m), 0.0f);
    }
    // Every side's face normal points away from the prism's axis.
    const KVector3 centre = c.N == 3 ? KVector3(1.0f / 3, 1.0f / 3, 0.5f) : KVector3(0.5f, 0.5f, 0.5f);
    for (const K3Poly* p : m.polys) {
      const KVector3 n = p->NormalOrtho(&m);
      // Caps lie along ±z and collapsed sides have a short normal, and neither has a meaningful
      // outward direction to test.
      if (std::fabs(n.z) > 0.99f || n.Length() < 0.5f) continue;  // top, bottom, or collapsed
      KVector3 mid;
      for (const int v : p->vertices) mid += m.GetVertexPosition(v);
      mid = mid * (1.0f / float(p->VertexCount()));
      // A positive dot product between the face normal and the offset from the axis to the face
      // centre means the face points outward.
      EXPECT_GT(n * (mid - centre), 0.0f);
    }
    // With taper 0 the test expects vertices 1 and 3 to land on the same position.
    if (c.Taper == 0.0f) ExpectNear(m.GetVertexPosition(1), m.GetVertexPosition(3));
  }
}

TEST(K3ObjectNormals, FlatSmoothedAndRadialNormals) {
  auto cube = Cube();
  // At 180 degrees every face around a vertex is merged, giving one normal per vertex; corner 0
  // joins the -x, -y and -z faces, so its normal is (-s, -s, -s) with s = 1/√3 ≈ 0.577.
  cube->NormalsSmooth(180.0f, 1.0f);
  ASSERT_EQ(cube->GetNormalCount(), 8);
  const float s = 1.0f / std::sqrt(3.0f);
  ExpectNear(cube->GetNormalVector(0), KVector3(-s, -s, -s));
  ExpectNear(cube->GetNormalVector(7), KVector3(s, s, s));
  EXPECT_EQ(cube->GetPoly(2)->normals, cube->GetPoly(2)->vertices);

  // Just below 180 the test expects one normal per corner, 6 faces × 4 = 24, yet the first corner
  // of face 0 still carries the averaged direction.
  cube->NormalsSmooth(179.0f, 1.0f);
  ASSERT_EQ(cube->GetNormalCount(), 24);
  ExpectNear(cube->GetNormalVector(cube->GetPoly(0)->GetNormal(0)), KVector3(-s, -s, -s));

  auto flat = Cube();
  // A 30 degree limit with a second argument of 0 must reproduce NormalsFlat normal for normal.
  flat->NormalsSmooth(30.0f, 0.0f);
  auto reference = Cube();
  reference->NormalsFlat();
  ASSERT_EQ(flat->GetNormalCount(), reference->GetNormalCount());
  for (int i = 0; i < flat->GetNormalCount(); ++i) ExpectNear(flat->GetNormalVector(i), reference->GetNormalVector(i));

  // Two triangles at 90 degrees: the 60 degree test keeps each corner on its own face normal.
  K3Object hinge;
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(0, 0, 1)})
    hinge.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // Triangle (0,1,2) has normal (1,0,0)×(0,1,0) = +z, and triangle (0,3,1) has (0,0,1)×(1,0,0) =
  // +y. The hinge between them is 90 degrees, above the 60 degree limit, so the shared corner 0 is
  // not merged.
  hinge.AddTriangle(0, 1, 2, 0, false);
  hinge.AddTriangle(0, 3, 1, 0, false);
  hinge.NormalsSmooth(60.0f, 0.5f);
  ExpectNear(hinge.GetNormalVector(hinge.GetPoly(0)->GetNormal(0)), KVector3(0, 0, 1));
  ExpectNear(hinge.GetNormalVector(hinge.GetPoly(1)->GetNormal(0)), KVector3(0, 1, 0));

  K3Object lone;
  lone.AddVertex(KVector3(0, 0, 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // With no polygons, a vertex falls back to +z under NormalsFlat, to the zero vector under
  // NormalsSpherize when it sits at the origin, and NormalsSetAll stores its vector without
  // normalising it.
  lone.NormalsFlat();
  ExpectNear(lone.GetNormalVector(0), KVector3(0, 0, 1));
  lone.NormalsSpherize();
  ExpectNear(lone.GetNormalVector(0), KVector3(0, 0, 0));
  lone.NormalsSetAll(KVector3(0, 3, 0));
  ExpectNear(lone.GetNormalVector(0), KVector3(0, 3, 0));
  lone.NormalsFlip();
  ExpectNear(lone.GetNormalVector(0), KVector3(0, -3, 0));

  K3Poly two;
  two.vertices = {0, 0};
  // For a two-corner polygon collapsed onto one vertex, the test expects NormalOrtho to return (1,
  // 0, 0).
  ExpectNear(two.NormalOrtho(&lone), KVector3(1, 0, 0));
}

TEST(K3ObjectNormals, MeshesFromHostGeometryKnowNoNeighbours) {
  // Quads as host geometry: the converted polygons are listed by no vertex.
  auto cube = Cube();
  Dovado::Geometry3D* g = GeometryFromObject(nullptr, cube.get(), nullptr, -1);
  Dovado::Matrix4f identity;
  std::unique_ptr<K3Object> mesh(GeometryToObject(g, identity));
  // The mesh is converted before the host geometry is recycled.
  g->Recycle();
  mesh->NormalsSmooth(90.0f, 1.0f);
  // Without neighbour lists, a 90 degree smoothing leaves face 0, the bottom face, with its own -z
  // normal.
  ExpectNear(mesh->GetNormalVector(mesh->GetPoly(0)->GetNormal(0)), KVector3(0, 0, -1));
  mesh->NormalsSmooth(180.0f, 1.0f);
  ExpectNear(mesh->GetNormalVector(0), KVector3(0, 0, 0));
  mesh->NormalsFlat();
  ExpectNear(mesh->GetNormalVector(0), KVector3(0, 0, 1));
}

TEST(K3ObjectNormals, SyncGivesEveryCornerItsOwnVertexAndNormal) {
  auto cube = Cube();
  cube->NormalsSetAll(KVector3(0, 0, 1));
  // After NormalsSetAll, syncing adds no vertices; the test expects the count to stay at 8.
  cube->SyncVerticesAndNormals();
  EXPECT_EQ(cube->GetVertexCount(), 8);
  cube->NormalsSmooth(10.0f, 1.0f);  // 24 corner normals on 8 vertices
  // With 24 corner normals on 8 shared vertices, syncing splits each corner off, so vertex and
  // normal indices become equal.
  cube->SyncVerticesAndNormals();
  EXPECT_EQ(cube->GetVertexCount(), 24);
  EXPECT_EQ(cube->GetNormalCount(), 24);
  for (const K3Poly* p : cube->polys) EXPECT_EQ(p->normals, p->vertices);
}

TEST(K3ObjectElements, ElementsBoxesAndAlignment) {
  K3Object two;
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(5, 5, 5),
                            KVector3(6, 5, 5), KVector3(5, 6, 5), KVector3(-3, -2, -1)})
    two.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  two.AddTriangle(0, 1, 2, 0, false);
  two.AddTriangle(3, 4, 5, 0, false);
  K3ObjectAnalyseData data;
  // Triangles (0,1,2) and (3,4,5) share no vertex and form two elements, while vertex 6 is used by
  // no polygon and stays in element -1.
  two.Analyse(data);
  ASSERT_EQ(two.GetElementCount(), 2);
  ExpectNear(two.GetElement(1)->min, KVector3(5, 5, 5));
  ExpectNear(two.GetElement(1)->max, KVector3(6, 6, 5));
  EXPECT_EQ(two.GetVertex(6)->element, -1);
  // A second Analyse must rebuild the elements rather than add to them.
  two.Analyse(data);
  EXPECT_EQ(two.GetElementCount(), 2);
  // The new triangle uses vertices from both groups, so one element remains.
  two.AddTriangle(1, 3, 2, 0, false);  // joins them
  two.Analyse(data);
  EXPECT_EQ(two.GetElementCount(), 1);

  // Read from host geometry, polygons are listed by no vertex: each is an element of its own,
  // and a shared vertex counts in the box of the first.
  K3Object pair;
  for (const KVector3& p : {KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), KVector3(1, 1, 0)})
    pair.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  pair.AddTriangle(0, 1, 2, 0, false);
  pair.AddTriangle(1, 3, 2, 0, false);
  Dovado::Geometry3D* g = GeometryFromObject(nullptr, &pair, nullptr, -1);
  Dovado::Matrix4f unit;
  std::unique_ptr<K3Object> read(GeometryToObject(g, unit));
  g->Recycle();
  read->Analyse(data);
  ASSERT_EQ(read->GetElementCount(), 2);
  ExpectNear(read->GetElement(0)->max, KVector3(1, 1, 0));
  // Element 1 covers triangle (1,3,2), but vertices 1 and 2 were already counted in element 0, so
  // its box is only vertex 3 at (1, 1, 0).
  ExpectNear(read->GetElement(1)->min, KVector3(1, 1, 0));
  ExpectNear(read->GetElement(1)->max, KVector3(1, 1, 0));

  K3Element e;
  e.AddPoint(KVector3(-3, -2, -1));
  ExpectNear(e.min, e.max);
  e.AddPoint(KVector3(1, 2, 3));
  // The box now runs from (-3,-2,-1) to (1,2,3), and the expected centre for this argument works
  // out to (0, 2, -1).
  ExpectNear(e.GetCenter(KVector3(0, -0.5f, 1.5f)), KVector3(0.25f * -3 + 0.75f * 1, 2, -1));

  K3Object empty;
  KVector3 lo, hi;
  empty.BoundingBox(lo, hi);
  // An empty mesh leaves the box inverted, with lo at the largest float and hi at its negative, so
  // any first point resets both.
  EXPECT_EQ(lo.x, 3.4028235e38f);
  EXPECT_EQ(hi.x, -3.4028235e38f);

  auto cube = Cube();
  // The cube now spans y from 2 to 3; with a full scale the test expects Align to bring both its
  // lowest y and lowest x to 0.
  cube->VerticesTransform(KVector3(0, 2, 0));
  KTransformation identity;
  identity.type = 1;
  cube->Align(identity, KVector3(0, -1, 0), false, true, false, KVector3(1, 1, 1));
  cube->BoundingBox(lo, hi);
  EXPECT_NEAR(lo.y, 0.0f, 1e-6);
  EXPECT_NEAR(lo.x, 0.0f, 1e-6);
  cube->VerticesTransform(KVector3(0, 2, 0));
  // Starting again from y 2 to 3, a half scale is expected to leave the lowest y at 1.
  cube->Align(identity, KVector3(0, -1, 0), false, true, false, KVector3(0.5f, 0.5f, 0.5f));
  cube->BoundingBox(lo, hi);
  EXPECT_NEAR(lo.y, 1.0f, 1e-6);
  const KVector3 before = cube->GetVertexPosition(3);
  // With the second flag false, Align leaves y alone, so vertex 3 keeps its height exactly.
  cube->Align(identity, KVector3(0, -1, 0), false, false, false, KVector3(1, 1, 1));
  EXPECT_EQ(cube->GetVertexPosition(3).y, before.y);
}

TEST(K3ObjectVertices, BendsSpherizeAndDisplaceAsStated) {
  struct Case {
    int Op;  // 0 twist, 1 curve, 2 taper
    KVector3 In, Out;
  };
  // Twist turns (1,0,1) a quarter turn to (0,-1,1) but leaves z = 1.5 alone because it lies
  // outside the range. Curve moves (2,2,0) to the origin and leaves z = 0.5 alone. Taper from 1 to
  // 0 shrinks x and y to 0 at z = 1 and keeps them at z = 0.
  const Case cases[] = {
      {0, KVector3(1, 0, 1), KVector3(0, -1, 1)}, {0, KVector3(1, 0, 1.5f), KVector3(1, 0, 1.5f)},
      {1, KVector3(2, 2, 0.5f), KVector3(2, 2, 0.5f)}, {1, KVector3(2, 2, 0), KVector3(0, 0, 0)},
      {2, KVector3(1, 1, 1), KVector3(0, 0, 1)},       {2, KVector3(1, 1, 0), KVector3(1, 1, 0)},
  };
  for (const Case& c : cases) {
    K3Object m;
    m.AddVertex(c.In, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
    const KRange unit(0, 1);
    if (c.Op == 0) m.VerticesTwist(unit, kPi / 2);
    if (c.Op == 1) m.VerticesCurve(unit, 1.0f);
    if (c.Op == 2) m.VerticesTaper(unit, KRange(1, 0));
    ExpectNear(m.GetVertexPosition(0), c.Out);
  }
  K3Object sphere;
  sphere.AddVertex(KVector3(3, 4, 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  sphere.AddVertex(KVector3(0, 0, 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // The vertex at (3,4,0) has length 5 and is pulled onto the unit sphere at (0.6, 0.8, 0); the
  // vertex at the origin has no direction and stays put.
  sphere.VerticesSpherize(1.0f, 1.0f);
  ExpectNear(sphere.GetVertexPosition(0), KVector3(0.6f, 0.8f, 0));
  ExpectNear(sphere.GetVertexPosition(1), KVector3(0, 0, 0));

  K3ObjectDisplaceData d;
  d.direction = KVector3(0, 0, 1);
  d.amount = 2.0f;
  KVector3 a(0, 0, 0), b(2, 0, 0);
  K3Object line;
  line.AddVertex(KVector3(1, 0, 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // A zero-length segment from a to a displaces nothing.
  line.VerticesDisplace(a, a, d, 0);
  ExpectNear(line.GetVertexPosition(0), KVector3(1, 0, 0));
  // The vertex sits midway from (0,0,0) to (2,0,0), at the peak of the parabola, so it moves the
  // full 2 along +z.
  line.VerticesDisplace(a, b, d, 0);  // altitude 0: a parabola of height amount
  ExpectNear(line.GetVertexPosition(0), KVector3(1, 0, 2));
}

TEST(K3ObjectVertices, TransformCarriesEveryNormal) {
  auto cube = Cube();
  cube->NormalsSmooth(10.0f, 1.0f);  // corner normals: 24 normals on 8 vertices
  KMatrix4 m;
  m.Identity();
  m.Move(5, 6, 7);
  m.RotZ(kPi / 2);
  const KVector3 n0 = cube->GetNormalVector(0);
  // Positions take the whole matrix, but normals only take its rotation, so normal 0 must equal
  // the quarter turn of its old value.
  cube->VerticesTransform(m);
  KMatrix4 turn;
  turn.Identity();
  turn.RotZ(kPi / 2);
  ExpectNear(cube->GetNormalVector(0), turn * n0);
  // A translation alone leaves normals as they are.
  K3Object one;
  one.AddVertex(KVector3(1, 1, 1), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  one.AddNormal(KVector3(0, 0, 1));
  KMatrix4 move;
  move.Identity();
  move.Move(3, 3, 3);
  one.VerticesTransform(move);
  ExpectNear(one.GetNormalVector(0), KVector3(0, 0, 1));
  ExpectNear(one.GetVertexPosition(0), KVector3(4, 4, 4));
}

TEST(K3ObjectVertices, GridWeldGivesTheMapOfAllPairs) {
  // A fixed seed makes the 400 points the same on every run.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
  // Covers zero, small, large, negative, huge and NaN weld distances; for each one, the grid weld
  // must give exactly the same polygon corners as the all-pairs weld.
  for (const float distance : {0.0f, 0.05f, 0.3f, -0.3f, 1e30f, std::nanf("")}) {
    SCOPED_TRACE(distance);
    K3Object grid, pairs;
    for (int i = 0; i < 400; ++i) {
      // Some points repeat exactly, some lie close together.
      const KVector3 p = i % 7 == 3 ? grid.GetVertexPosition(i - 3)
                                    : KVector3(std::round(coordinate(random) * 8) / 8, coordinate(random), 0.25f);
      grid.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
      pairs.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
    }
    // 133 triangles use vertices 0 to 398, and vertex 399 belongs to no triangle.
    for (int i = 0; i + 2 < 400; i += 3) {
      grid.AddTriangle(i, i + 1, i + 2, 0, false);
      pairs.AddTriangle(i, i + 1, i + 2, 0, false);
    }
    grid.VerticesWeld(distance, 0);
    pairs.VerticesWeldAllPairs(distance, 0);
    for (int i = 0; i < grid.GetPolyCount(); ++i) ASSERT_EQ(grid.GetPoly(i)->vertices, pairs.GetPoly(i)->vertices);
  }
  K3Object same;
  same.AddTriangle(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), 0);
  same.AddTriangle(KVector3(0, 0, 0), KVector3(1, 0, 0), KVector3(0, 1, 0), 0);
  same.VerticesWeld(0.0f, 0);
  EXPECT_EQ(same.GetPoly(1)->vertices, (std::vector<int>{0, 1, 2}));
  // Welding repoints the second triangle to vertices 0, 1 and 2 but removes none, so all 6
  // vertices remain.
  EXPECT_EQ(same.GetVertexCount(), 6);
}

TEST(K3ObjectPolygons, CutsKeepThePositiveSide) {
  // (0, 0, 1), (1, 0, -1), (0, 1, -1) becomes (0, 0, 1), (0.5, 0, 0), (0, 0.5, 0).
  K3Object tri;
  // The edge from (0,0,1) to (1,0,-1) crosses z = 0 halfway, at (0.5, 0, 0), and the edge to
  // (0,1,-1) crosses at (0, 0.5, 0).
  tri.AddTriangle(KVector3(0, 0, 1), KVector3(1, 0, -1), KVector3(0, 1, -1), 0);
  tri.NormalsFlat();
  tri.PoliesCutZ();
  ASSERT_EQ(tri.GetPolyCount(), 1);
  ASSERT_EQ(tri.GetVertexCount(), 3);
  ExpectNear(tri.GetVertexPosition(0), KVector3(0, 0, 1));
  ExpectNear(tri.GetVertexPosition(1), KVector3(0.5f, 0, 0));
  ExpectNear(tri.GetVertexPosition(2), KVector3(0, 0.5f, 0));
  EXPECT_EQ(tri.GetNormalCount(), 3);

  K3Object wall;
  wall.AddQuad(KVector3(0, 0, -1), KVector3(1, 0, -1), KVector3(1, 0, 1), KVector3(0, 0, 1), 0);
  wall.NormalsFlat();
  wall.PoliesCutZ();
  ASSERT_EQ(wall.GetPolyCount(), 1);
  for (const int v : wall.GetPoly(0)->vertices) EXPECT_GE(wall.GetVertexPosition(v).z, 0.0f);

  K3Object five;
  const int corners[5] = {0, 1, 2, 3, 4};
  for (const KVector3& p : {KVector3(0, 0, -1), KVector3(1, 0, -1), KVector3(1, 0, 1), KVector3(0.5f, 0, 2),
                            KVector3(0, 0, 1)})
    five.AddVertex(p, KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  // Corners 2, 3 and 4 are above z = 0 and 0 and 1 are below; the two below give way to two
  // crossing points, so the cut polygon still has 5 corners.
  five.AddPoly(5, corners, nullptr, 0);
  five.PoliesCutZ();
  ASSERT_EQ(five.GetPolyCount(), 1);
  EXPECT_EQ(five.GetPoly(0)->VertexCount(), 5);

  auto cube = Cube();
  cube->NormalsFlat();
  cube->VerticesTransform(KVector3(0, 0, -0.5f));
  // Shifted down by 0.5 the cube spans z from -0.5 to 0.5, and the cut through (0, 0, 0.25) facing
  // +z keeps z from 0.25 to 0.5.
  cube->PoliesCutPlane(KVector3(0, 0, 0.25f), KVector3(0, 0, 1));
  KVector3 lo, hi;
  cube->BoundingBox(lo, hi);
  EXPECT_NEAR(lo.z, 0.25f, 1e-5);
  EXPECT_NEAR(hi.z, 0.5f, 1e-5);

  auto below = Cube();
  below->NormalsFlat();
  below->VerticesTransform(KVector3(0, 0, -5));
  // With the whole cube below z = 0, the cut removes every polygon and every vertex.
  below->PoliesCutZ();
  EXPECT_EQ(below->GetPolyCount(), 0);
  EXPECT_EQ(below->GetVertexCount(), 0);
}

TEST(K3ObjectPolygons, MeshesFromHostGeometryKeepTheirVerticesAndCutWithVertexNormals) {
  auto cube = Cube();
  cube->NormalsFlat();
  cube->AddVertex(KVector3(9, 9, 9), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);  // used by nothing
  Dovado::Geometry3D* g = GeometryFromObject(nullptr, cube.get(), nullptr, -1);
  Dovado::Matrix4f identity;
  std::unique_ptr<K3Object> mesh(GeometryToObject(g, identity));
  g->Recycle();
  // The round trip keeps the unused vertex, giving 9; VerticesClearIsolated then removes it and
  // leaves every polygon index below 8.
  ASSERT_EQ(mesh->GetVertexCount(), 9);
  mesh->VerticesClearIsolated();
  EXPECT_EQ(mesh->GetVertexCount(), 8);
  EXPECT_EQ(mesh->GetNormalCount(), 8);
  EXPECT_EQ(mesh->GetPolyCount(), 6);
  for (const K3Poly* p : mesh->polys)
    for (const int v : p->vertices) EXPECT_LT(v, 8);

  // Fewer normals than vertices: the cut gives every vertex one of its own first.
  K3Object sparse;
  sparse.AddTriangle(KVector3(0, 0, 1), KVector3(1, 0, -1), KVector3(0, 1, -1), 0);
  sparse.AddNormal(KVector3(0, 0, 1));
  sparse.GetPoly(0)->normals = {0, 0, 0};
  sparse.PoliesCutZ();
  ASSERT_EQ(sparse.GetPolyCount(), 1);
  EXPECT_EQ(sparse.GetNormalCount(), sparse.GetVertexCount());
  // Vertex 1 is the new crossing at (0.5, 0, 0); the test expects it to inherit the shared +z
  // normal.
  ExpectNear(sparse.GetNormalVector(1), KVector3(0, 0, 1));

  // Two quad corners above, opposite each other: the pair comes from corners 0 and 1, so a corner
  // that was below stays in the result.
  K3Object twisted;
  // Corners 0 and 2 are at z = 1 and corners 1 and 3 at z = -1, opposite each other around the
  // quad.
  twisted.AddQuad(KVector3(0, 0, 1), KVector3(1, 0, -1), KVector3(1, 1, 1), KVector3(0, 1, -1), 0);
  twisted.NormalsFlat();
  twisted.PoliesCutZ();
  ASSERT_EQ(twisted.GetPolyCount(), 1);
  float lowest = 1.0f;
  for (const int v : twisted.GetPoly(0)->vertices) lowest = std::min(lowest, twisted.GetVertexPosition(v).z);
  EXPECT_LT(lowest, 0.0f);
}

TEST(K3ObjectPolygons, ReverseChangesNothingAndMaterialsOnlyGrow) {
  auto cube = Cube();
  cube->NormalsFlat();
  std::vector<std::vector<int>> before;
  for (const K3Poly* p : cube->polys) before.push_back(p->vertices);
  // The test expects the corner order of every polygon to come back unchanged.
  cube->PoliesReverse();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(cube->polys[i]->vertices, before[i]);
  cube->maxMaterial = 5;
  // Setting a material below maxMaterial leaves maxMaterial at 5.
  cube->PoliesSetMaterial(3);
  EXPECT_EQ(cube->maxMaterial, 5);
  EXPECT_EQ(cube->GetPoly(0)->material, 3);
  cube->GetPoly(1)->flags = 1;
  // Removing flagged polygon 1 leaves 5 polygons and all 8 vertices, and each vertex's polygon
  // list is renumbered to indices below 5.
  cube->PoliesClearFlagged();
  EXPECT_EQ(cube->GetPolyCount(), 5);
  EXPECT_EQ(cube->GetVertexCount(), 8);
  for (const K3Vertex* v : cube->vertices)
    for (const int q : v->polys) EXPECT_LT(q, 5);
}
