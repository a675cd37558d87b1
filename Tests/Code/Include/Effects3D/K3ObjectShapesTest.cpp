// Meshes from shapes: triangulated faces, skins and swept profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "Effects3D/K3Object.h"
#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArray3.h"
#include "KShapeArrayList.h"
#include "KShapeEffectData.h"
#include "KShapeList.h"

namespace {

// Builds a rectangle shape and moves it by (at, at, 0); both callers here pass 0.
KShape* Square(float size, float at) {
  auto* s = new KShape();
  s->AddShape(SPR_Rectangle, KVector2(size, size), 4, 0.0f);
  s->Transform(KMatrix4().Move(at, at, 0.0f));
  return s;
}

// Lays points 0, 1, … along z, each with a frame that is a translation to that point, so the point
// list and the frame list stay the same length.
KShapeArray3 Path(int points) {
  KShapeArray3 path;
  for (int i = 0; i < points; ++i) {
    path.Add(KVector3(0, 0, float(i)));
    path.frames.push_back(KMatrix4().Move(0, 0, float(i)));
  }
  return path;
}

}  // namespace

TEST(K3ObjectShapes, TesselationFillsShapesWithOddWinding) {
  KShapeList one;
  one.AddLast(Square(2.0f, 0.0f));
  K3Object square;
  // One square is filled with 2 triangles on its 4 corners, and each vertex gets a +z normal and
  // stays at z = 0.
  square.AddTesselate(one);
  EXPECT_EQ(square.GetVertexCount(), 4);
  ASSERT_EQ(square.GetNormalCount(), 4);
  EXPECT_EQ(square.GetNormalVector(3).z, 1.0f);
  EXPECT_EQ(square.GetPolyCount(), 2);
  for (const K3Vertex* v : square.vertices) EXPECT_EQ(v->position.z, 0.0f);

  // A square with a square hole: a ring of triangles, none covering the middle.
  KShapeList ring;
  KShape* outer = Square(4.0f, 0.0f);
  KShape* inner = Square(1.0f, 0.0f);
  outer->AddShape(inner, false, SWM_Keep, false);
  delete inner;
  ring.AddLast(outer);
  K3Object holed;
  holed.AddTesselate(ring);
  EXPECT_EQ(holed.GetVertexCount(), 8);
  EXPECT_EQ(holed.GetPolyCount(), 8);
  float area = 0.0f;
  for (const K3Poly* p : holed.polys) {
    const KVector3 a = holed.GetVertexPosition(p->GetVertex(0));
    const KVector3 b = holed.GetVertexPosition(p->GetVertex(1));
    const KVector3 c = holed.GetVertexPosition(p->GetVertex(2));
    // Half the absolute z of the edge cross product is each triangle's area; the sum must be 16 -
    // 1 = 15, so no triangle covers the hole.
    area += std::fabs((b - a).Cross(c - a).z) * 0.5f;
  }
  EXPECT_NEAR(area, 16.0f - 1.0f, 1e-3);

  KShapeList empty;
  K3Object nothing;
  nothing.AddTesselate(empty);
  EXPECT_TRUE(nothing.IsEmpty());
}

TEST(K3ObjectShapes, SkinsHaveFourCornersAndTwoTrianglesASegmentAndStep) {
  KShapeArray contour;
  contour.CreateShape(SPR_Rectangle, KVector2(2, 2), 4, 0.0f);
  contour.SetNormals(0.0f, 0.0f);
  const int k = contour.GetCount();
  KShapeArray3 offsets, widths;
  KShapeArray profile;
  offsets.Add(KVector3(0, 0, 0));
  widths.Add(KVector3(0, 0, 0));
  profile.Add(KVector2(1, 0));
  KSkinUVData uv;
  uv.mode = 1;
  K3Object none;
  // With a single offset step there is no segment between steps to skin, so nothing is added.
  none.AddShapeSkin(contour, offsets, widths, profile, uv);
  EXPECT_TRUE(none.IsEmpty());

  offsets.Add(KVector3(0, 0, 1));
  widths.Add(KVector3(0, 0, 0));
  profile.Add(KVector2(1, 0));
  K3Object skin;
  // For k contour points and one step, each segment gets 4 corners and 2 triangles: 4k vertices,
  // 4k normals and 2k polygons.
  skin.AddShapeSkin(contour, offsets, widths, profile, uv);
  EXPECT_EQ(skin.GetVertexCount(), 4 * k);
  EXPECT_EQ(skin.GetNormalCount(), 4 * k);
  EXPECT_EQ(skin.GetPolyCount(), 2 * k);
  EXPECT_EQ(skin.GetVertex(0)->uv.x, 0.0f);
  EXPECT_EQ(skin.GetVertex(0)->uv.y, 0.0f);
  // The test expects uv (0, 0) at the start of the contour on the first step and (1, 1) at vertex
  // 4k - 2 on the last.
  const K3Vertex* last = skin.GetVertex(4 * k - 2);  // end of the contour on the last step
  EXPECT_NEAR(last->uv.x, 1.0f, 1e-6);
  EXPECT_NEAR(last->uv.y, 1.0f, 1e-6);
}

TEST(K3ObjectShapes, ProfilesSweptAlongPathsMakeQuadsWithoutNormals) {
  struct Case {
    int PathPoints;
    bool Closed;
    int Vertices, Quads;
  };
  // Four profile points on 3 path points give 12 vertices; closed there are 4 segments × 2 steps =
  // 8 quads, and open there are 3 × 2 = 6. A single path point gives 4 vertices and no quads.
  const Case cases[] = {{3, true, 12, 8}, {3, false, 12, 6}, {1, true, 4, 0}};
  for (const Case& c : cases) {
    KShapeArray profile;
    for (const KVector2& p : {KVector2(1, 0), KVector2(0, 1), KVector2(-1, 0), KVector2(0, -1)}) profile.Add(p);
    profile.SetClosed(c.Closed);
    KShapeArray3 path = Path(c.PathPoints);
    K3Object tube;
    tube.AddPathProfile(path, profile);
    EXPECT_EQ(tube.GetVertexCount(), c.Vertices);
    EXPECT_EQ(tube.GetPolyCount(), c.Quads);
    EXPECT_EQ(tube.GetNormalCount(), 0);
    if (c.PathPoints == 1) {
      EXPECT_EQ(tube.GetVertex(0)->uv.x, 0.0f);
    }
  }
  // A shape profile without a shape is the regular polygon.
  KShapeArray3 path = Path(2);
  K3Object a, b;
  // With no shape given, the test expects shape profile 2 to match profile 0 in vertex and polygon
  // counts.
  a.AddPathProfile(path, 2, 1.0f, 0.5f, 6, false, nullptr);
  b.AddPathProfile(path, 0, 1.0f, 0.5f, 6, false, nullptr);
  ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
  EXPECT_EQ(a.GetPolyCount(), b.GetPolyCount());
  K3Object star;
  star.AddPathProfile(path, 1, 0.0f, 0.5f, 5, true, nullptr);
  EXPECT_GT(star.GetPolyCount(), 0);
}

TEST(K3ObjectShapes, TesselationGrowsItsRoomForManyCrossings) {
  // Two zigzags across each other cross about n x n times, far more than the room set aside for
  // the vertices crossings make: the tesselator must be able to grow.
  constexpr int n = 90;
  KShapeArrayList contours;
  auto* across = new KShapeArray();
  auto* down = new KShapeArray();
  for (int i = 0; i <= n; ++i) {
    across->Add(KVector2(float(i) * 100.0f / n, i % 2 ? 100.0f : 0.0f));
    // The 0.37 offset keeps the second zigzag's corners off the first's, so the two cross at many
    // separate points rather than at shared vertices.
    down->Add(KVector2(i % 2 ? 100.0f : 0.0f, float(i) * 100.0f / n + 0.37f));
  }
  across->SetClosed(true);
  down->SetClosed(true);
  contours.AddLast(across);
  contours.AddLast(down);
  auto* shape = new KShape();
  ASSERT_TRUE(contours.AddToShape(shape));
  KShapeList list;
  list.AddLast(shape);
  K3Object mesh;
  mesh.AddTesselate(list);
  EXPECT_GT(mesh.GetVertexCount(), 2560);
  EXPECT_GT(mesh.GetPolyCount(), 0);
  // After the tesselator grows, every polygon must still point only at vertices that exist.
  for (const K3Poly* p : mesh.polys)
    for (const int v : p->vertices) ASSERT_LT(v, mesh.GetVertexCount());
}
