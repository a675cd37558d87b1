// The scene tools' meshes: Tool 3D and Align 3D on small meshes built here.
#include <gtest/gtest.h>

#include <memory>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffectAlign3D.h"
#include "Effects3D/KEffectTool3D.h"
#include "Effects3D/KRegion3D.h"
#include "KGrowData.h"

namespace {

// A closed cube from (0, 2, 0) to (1, 3, 1): six quads on eight shared vertices.
std::unique_ptr<K3Object> RaisedCube() {
  auto mesh = std::make_unique<K3Object>();
  for (int i = 0; i < 8; ++i)
    mesh->AddVertex(KVector3(float(i & 1), 2.0f + float((i >> 1) & 1), float((i >> 2) & 1)), KVector2(0, 0),
                    KColor(1, 1, 1, 1), 1.0f);
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) mesh->AddQuad(f[0], f[1], f[2], f[3], 0, false);
  return mesh;
}

void ExpectSameMesh(const K3Object& a, const K3Object& b) {
  ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
  ASSERT_EQ(a.GetPolyCount(), b.GetPolyCount());
  for (int i = 0; i < a.GetVertexCount(); ++i) {
    EXPECT_EQ(a.GetVertexPosition(i).x, b.GetVertexPosition(i).x);
    EXPECT_EQ(a.GetVertexPosition(i).y, b.GetVertexPosition(i).y);
    EXPECT_EQ(a.GetVertexPosition(i).z, b.GetVertexPosition(i).z);
  }
  for (int i = 0; i < a.GetPolyCount(); ++i) EXPECT_EQ(a.GetPoly(i)->vertices, b.GetPoly(i)->vertices);
}

}  // namespace

TEST(KEffectSceneTools3DTest, ToolWithEverythingOffCopiesItsInput) {
  const auto cube = RaisedCube();
  KEffectTool3D tool;
  std::unique_ptr<K3Object> out(tool.ProcessGeometry(cube.get()));
  ASSERT_NE(out.get(), cube.get());
  ExpectSameMesh(*out, *cube);
  EXPECT_EQ(tool.data.input, nullptr);
  EXPECT_EQ(tool.GetTypes(), 12);
}

TEST(KEffectSceneTools3DTest, AlignDefaultsPutTheLowestYOnTheCentre) {
  const auto cube = RaisedCube();
  KEffectAlign3D align;
  std::unique_ptr<K3Object> out(align.ProcessGeometry(cube.get()));
  KVector3 lo, hi;
  out->BoundingBox(lo, hi);
  EXPECT_NEAR(lo.y, 0.0f, 1e-6f);
  EXPECT_NEAR(hi.y, 1.0f, 1e-6f);
  EXPECT_NEAR(lo.x, 0.0f, 1e-6f);
  // The input is left alone.
  cube->BoundingBox(lo, hi);
  EXPECT_EQ(lo.y, 2.0f);
  align.alignY = false;
  std::unique_ptr<K3Object> unchanged(align.ProcessGeometry(cube.get()));
  ExpectSameMesh(*unchanged, *cube);
}

TEST(KEffectSceneTools3DTest, GeneratorBlockRegionFlagAndRangeAmounts) {
  K3ObjectGeneratorData block;
  block.PreProces();
  EXPECT_FALSE(block.regionFlag);
  EXPECT_EQ(block.Weight(5, 5, 5), 1.0f);
  KRegion3D none(KRT_None), sphere(KRT_Sphere);
  block.region = &none;
  block.PreProces();
  EXPECT_FALSE(block.regionFlag);
  block.region = &sphere;
  block.PreProces();
  EXPECT_TRUE(block.regionFlag);
  EXPECT_EQ(block.Weight(0, 0, 0), 1.0f);
  EXPECT_EQ(block.Weight(5, 0, 0), 0.0f);

  KGrowData range;
  for (float a : K3RangeAmounts(10, range)) EXPECT_EQ(a, 1.0f);
  range.range = KRange(0.0f, 0.0f);
  for (float a : K3RangeAmounts(10, range)) EXPECT_EQ(a, 0.0f);
  EXPECT_TRUE(K3RangeAmounts(0, range).empty());
  EXPECT_TRUE(K3RangeAmounts(-4, range).empty());
}
