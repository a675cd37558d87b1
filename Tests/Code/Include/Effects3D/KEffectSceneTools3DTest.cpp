// The scene tools' meshes: Tool 3D and Align 3D on small meshes built here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffectAlign3D.h"
#include "Effects3D/KEffectKill3D.h"
#include "Effects3D/KEffectObjectify3D.h"
#include "Effects3D/KEffectPolyPlay3D.h"
#include "KMessage.h"
#include "Effects3D/KEffectVertexPlay3D.h"
#include "Effects3D/K3Poly.h"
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

// A flat hexagon in z = 0 without normal indices (as geometry without normals arrives), a
// polygon of two corners, and a coloured triangle with one normal per corner.
std::unique_ptr<K3Object> MixedMesh() {
  auto mesh = std::make_unique<K3Object>();
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * 3.14159265f / 3.0f;
    mesh->AddVertex(KVector3(std::cos(a), std::sin(a), 0), KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  }
  const int hexagon[6] = {0, 1, 2, 3, 4, 5};
  mesh->AddPoly(6, hexagon, nullptr, 2);
  const int pair[2] = {0, 3};
  mesh->AddPoly(2, pair, nullptr, 0);
  const int a = mesh->AddVertex(KVector3(5, 0, 0), KVector2(0, 0), KColor(0.5f, 0.5f, 0.5f, 0.5f), 1.0f);
  const int b = mesh->AddVertex(KVector3(6, 0, 0), KVector2(0, 0), KColor(0.5f, 0.5f, 0.5f, 0.5f), 1.0f);
  const int c = mesh->AddVertex(KVector3(5, 1, 0), KVector2(0, 0), KColor(0.5f, 0.5f, 0.5f, 0.5f), 1.0f);
  mesh->AddTriangle(a, b, c, 1, true);
  return mesh;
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

TEST(KEffectSceneTools3DTest, KillOverTheFullRangeRemovesEveryPolygon) {
  const auto mesh = MixedMesh();
  KEffectKill3D kill;
  std::unique_ptr<K3Object> out(kill.ProcessGeometry(mesh.get()));
  EXPECT_EQ(out->GetPolyCount(), 0);
  // The copies of the dropped corners are freed (the leak check of the sanitizer build sees them).
  EXPECT_EQ(out->GetVertexCount(), 0);
}

TEST(KEffectSceneTools3DTest, KillAtRangeMaxZeroKeepsEveryPolygonOnCornersOfItsOwn) {
  const auto mesh = MixedMesh();
  KEffectKill3D kill;
  kill.data.range.range = KRange(0.0f, 0.0f);
  std::unique_ptr<K3Object> out(kill.ProcessGeometry(mesh.get()));
  // The hexagon becomes a quad of its first four corners; the two-corner polygon is left out.
  ASSERT_EQ(out->GetPolyCount(), 2);
  ASSERT_EQ(out->GetVertexCount(), 7);
  EXPECT_EQ(out->GetPoly(0)->vertices, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(out->GetPoly(0)->material, 2);
  EXPECT_EQ(out->GetPoly(1)->vertices, (std::vector<int>{4, 5, 6}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out->GetVertexPosition(i).x, mesh->GetVertexPosition(i).x, 1e-6f);
    EXPECT_NEAR(out->GetVertexPosition(i).y, mesh->GetVertexPosition(i).y, 1e-6f);
  }
  // Without normal indices the hexagon's corners take its face normal, never a value past the list.
  for (int j = 0; j < 4; ++j) {
    const KVector3& n = out->GetNormalVector(out->GetPoly(0)->GetNormal(j));
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-5f);
  }
  EXPECT_EQ(out->GetVertex(4)->color.a, 0.5f);
}

TEST(KEffectSceneTools3DTest, KillInsideARegionShrinksAndFades) {
  const auto mesh = MixedMesh();
  // A sphere around the hexagon only: the hexagon dies, the triangle stays whole.
  KRegion3D sphere(KRT_Sphere);
  KEffectKill3D kill;
  kill.data.region = &sphere;
  std::unique_ptr<K3Object> out(kill.ProcessGeometry(mesh.get()));
  ASSERT_EQ(out->GetPolyCount(), 1);
  EXPECT_EQ(out->GetVertexPosition(0).x, 5.0f);
  // An inverted sphere: only the triangle dies. "Dead Scale" and "Dead Opacity" do not touch a
  // polygon the region leaves alone (life 1).
  KRegion3D outside(KRT_Sphere);
  outside.Set(KMatrix4(), true, KVector3(0, 0, 0));
  kill.data.region = &outside;
  kill.data.deadScale = 0.0f;
  kill.data.deadOpacity = 0.0f;
  std::unique_ptr<K3Object> kept(kill.ProcessGeometry(mesh.get()));
  ASSERT_EQ(kept->GetPolyCount(), 1);
  EXPECT_EQ(kept->GetPoly(0)->VertexCount(), 4);
  EXPECT_NEAR(kept->GetVertexPosition(0).x, 1.0f, 1e-6f);
  EXPECT_EQ(kept->GetVertex(0)->color.r, 1.0f);
}

namespace {

// Four separate unit squares (corners +-1 about (3k, 0, 0)), each on corners of its own, in the
// colour (0.8, 0.4, 0.2, 0.8), material k.
std::unique_ptr<K3Object> FourSquares() {
  auto mesh = std::make_unique<K3Object>();
  for (int k = 0; k < 4; ++k) {
    int v[4];
    const float cx = 3.0f * float(k);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int j = 0; j < 4; ++j)
      v[j] = mesh->AddVertex(KVector3(cx + corners[j][0], corners[j][1], 0), KVector2(0, 0),
                             KColor(0.8f, 0.4f, 0.2f, 0.8f), 1.0f);
    mesh->AddQuad(v[0], v[1], v[2], v[3], k, true);
  }
  return mesh;
}

// Forward over four polygons: windows 0..1, 1..2, 2..3, 3..4 (span 4). "Range Min" 0.1 is t 0.4
// and "Range Max" 0.6 is t 2.4, so (Linear) v_min = 0.4, 0, 0, 0 and v_max = 1, 1, 0.4, 0; the
// amounts are 1 - 0.4, 1 - 0, 0.4, 0 and the lives 0.4, 0 (dropped), 0.6, 1. Ease In squares the
// fractions (lives 0.16, 0, 0.84, 1) and Ease Out takes 1 - (1 - f)^2 (lives 0.64, 0, 0.36, 1).
// With "Dead Scale" 0.25 and "Dead Opacity" 0.5 a polygon of life l is scaled about its centre by
// 0.75 l + 0.25 and its colour multiplied by 0.5 l + 0.5.
struct KillCase {
  const char* name;
  int curve;
  float lives[4];
};

const KillCase kKillCases[] = {
    {"linear", KGrowData::kLinear, {0.4f, 0.0f, 0.6f, 1.0f}},
    {"ease_in", KGrowData::kEaseIn, {0.16f, 0.0f, 0.84f, 1.0f}},
    {"ease_out", KGrowData::kEaseOut, {0.64f, 0.0f, 0.36f, 1.0f}},
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KEffectKill3DPartialLife : public ::testing::TestWithParam<KillCase> {};

}  // namespace

TEST_P(KEffectKill3DPartialLife, ShrinksAndFadesEachPolygonByItsLife) {
  const KillCase& c = GetParam();
  const auto mesh = FourSquares();
  KEffectKill3D kill;
  kill.data.range.range = KRange(0.1f, 0.6f);
  kill.data.range.curve = c.curve;
  kill.data.deadScale = 0.25f;
  kill.data.deadOpacity = 0.5f;
  std::unique_ptr<K3Object> out(kill.ProcessGeometry(mesh.get()));
  int kept = 0;
  for (int k = 0; k < 4; ++k) kept += c.lives[k] > 0.0f ? 1 : 0;
  ASSERT_EQ(out->GetPolyCount(), kept);
  ASSERT_EQ(out->GetVertexCount(), 4 * kept);
  int p = 0;
  for (int k = 0; k < 4; ++k) {
    const float life = c.lives[k];
    if (!(life > 0.0f)) continue;
    const K3Poly* poly = out->GetPoly(p++);
    EXPECT_EQ(poly->material, k);
    ASSERT_EQ(poly->VertexCount(), 4);
    const float s = 0.75f * life + 0.25f, o = 0.5f * life + 0.5f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int j = 0; j < 4; ++j) {
      const K3Vertex* v = out->GetVertex(poly->vertices[size_t(j)]);
      EXPECT_NEAR(v->position.x, 3.0f * float(k) + s * corners[j][0], 1e-5f) << "polygon " << k;
      EXPECT_NEAR(v->position.y, s * corners[j][1], 1e-5f) << "polygon " << k;
      EXPECT_NEAR(v->color.r, 0.8f * o, 1e-5f) << "polygon " << k;
      EXPECT_NEAR(v->color.g, 0.4f * o, 1e-5f) << "polygon " << k;
      EXPECT_NEAR(v->color.b, 0.2f * o, 1e-5f) << "polygon " << k;
      EXPECT_NEAR(v->color.a, 0.8f * o, 1e-5f) << "polygon " << k;
      // The normals are not changed.
      EXPECT_NEAR(out->GetNormalVector(poly->GetNormal(j)).z, 1.0f, 1e-6f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Curves, KEffectKill3DPartialLife, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

TEST(KEffectSceneTools3DTest, VertexPlayOffsetsJittersAndRegions) {
  const auto mesh = MixedMesh();
  KEffectVertexPlay3D play;
  std::unique_ptr<K3Object> same(play.ProcessGeometry(mesh.get()));
  ExpectSameMesh(*same, *mesh);

  play.data.offset = KVector3(0, 1, 0);
  std::unique_ptr<K3Object> lifted(play.ProcessGeometry(mesh.get()));
  for (int i = 0; i < mesh->GetVertexCount(); ++i)
    EXPECT_EQ(lifted->GetVertexPosition(i).y, mesh->GetVertexPosition(i).y + 1.0f) << i;

  // A sphere of radius 2 at the origin holds the hexagon's corners but not the triangle.
  KRegion3D sphere(KRT_Sphere);
  KTransformation twice;
  twice.type = 1;
  twice.scale = KVector3(2, 2, 2);
  sphere.Set(twice.GetMatrix(), false, KVector3(0, 0, 0));
  play.data.region = &sphere;
  std::unique_ptr<K3Object> inside(play.ProcessGeometry(mesh.get()));
  EXPECT_EQ(inside->GetVertexPosition(1).y, mesh->GetVertexPosition(1).y + 1.0f);
  EXPECT_EQ(inside->GetVertexPosition(6).y, mesh->GetVertexPosition(6).y);
  play.data.region = nullptr;

  // The jitter of a vertex depends on the seed and its index only, not on the range.
  play.data.offset = KVector3(0, 0, 0);
  play.data.offsetJitter = KVector3(0.5f, 0.5f, 0.5f);
  play.data.seed = 7;
  std::unique_ptr<K3Object> a(play.ProcessGeometry(mesh.get()));
  play.data.range.type = KGrowData::kRandom;
  std::unique_ptr<K3Object> b(play.ProcessGeometry(mesh.get()));
  ExpectSameMesh(*a, *b);
  const KVector3 d0 = a->GetVertexPosition(0) - mesh->GetVertexPosition(0);
  const KVector3 d1 = a->GetVertexPosition(1) - mesh->GetVertexPosition(1);
  EXPECT_NE(d0.x, d1.x);
  EXPECT_LE(std::fabs(d0.x), 0.5f);
  EXPECT_LE(std::fabs(d0.z), 0.5f);
}

TEST(KEffectSceneTools3DTest, ObjectifyFadesAndMovesByTheRegion) {
  const auto mesh = MixedMesh();
  KEffectObjectify3D objectify;
  std::unique_ptr<K3Object> same(objectify.ProcessGeometry(mesh.get()));
  // The hexagon as the quad of its first four corners and the triangle; the pair is left out.
  ASSERT_EQ(same->GetPolyCount(), 2);
  ASSERT_EQ(same->GetVertexCount(), 7);
  ASSERT_EQ(same->GetNormalCount(), 7);
  EXPECT_EQ(same->GetVertexPosition(4).x, 5.0f);
  EXPECT_NEAR(std::fabs(same->GetNormalVector(0).z), 1.0f, 1e-5f);

  objectify.data.objectOpacity = 0.0f;
  std::unique_ptr<K3Object> faded(objectify.ProcessGeometry(mesh.get()));
  for (const K3Vertex* v : faded->vertices) {
    EXPECT_EQ(v->color.r, 0.0f);
    EXPECT_EQ(v->color.a, 0.0f);
  }

  // "By Element" with a region of radius 2 around the origin: the hexagon's element moves by the
  // transform and fades, the triangle's element (centre near x = 5.5) stays.
  KRegion3D sphere(KRT_Sphere);
  KTransformation twice;
  twice.type = 1;
  twice.scale = KVector3(2, 2, 2);
  sphere.Set(twice.GetMatrix(), false, KVector3(0, 0, 0));
  objectify.data.region = &sphere;
  objectify.data.grouping = K3ObjectObjectifyData::kByElement;
  objectify.data.transform.position3D = KVector3(0, 0, 3);
  std::unique_ptr<K3Object> split(objectify.ProcessGeometry(mesh.get()));
  ASSERT_EQ(split->GetPolyCount(), 2);
  EXPECT_NEAR(split->GetVertexPosition(0).z, 3.0f, 1e-6f);
  EXPECT_EQ(split->GetVertex(0)->color.a, 0.0f);
  EXPECT_EQ(split->GetVertexPosition(4).z, 0.0f);
  EXPECT_EQ(split->GetVertex(4)->color.a, 0.5f);
  objectify.data.region = nullptr;
}

TEST(KEffectSceneTools3DTest, PolyPlayDefaultsKeepEveryPolygonOnCornersOfItsOwn) {
  const auto mesh = MixedMesh();
  KEffectPolyPlay3D play;
  std::unique_ptr<K3Object> out(play.ProcessGeometry(mesh.get()));
  // The hexagon as the quad of its first four corners, the triangle; the pair is left out.
  ASSERT_EQ(out->GetPolyCount(), 2);
  ASSERT_EQ(out->GetVertexCount(), 7);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out->GetVertexPosition(i).x, mesh->GetVertexPosition(i).x, 1e-5f) << i;
    EXPECT_NEAR(out->GetVertexPosition(i).y, mesh->GetVertexPosition(i).y, 1e-5f) << i;
  }
  EXPECT_EQ(out->GetVertex(4)->color.a, 0.5f);
  // "Average" of a polygon without normals is its face normal, never a zero vector.
  for (const K3Vertex* v : out->vertices) EXPECT_TRUE(std::isfinite(v->position.x));
}

TEST(KEffectSceneTools3DTest, PolyPlayMovesAlongNormalsCollapsesAndRecolours) {
  const auto mesh = MixedMesh();
  KEffectPolyPlay3D play;
  play.data.offset = KVector3(0, 0, 1);
  std::unique_ptr<K3Object> moved(play.ProcessGeometry(mesh.get()));
  // Both polygons lie in z = 0; the hexagon's face normal and the triangle's flat normal are
  // along z (either way round), so every corner moves by 1 along z.
  for (int i = 0; i < moved->GetVertexCount(); ++i) EXPECT_NEAR(std::fabs(moved->GetVertexPosition(i).z), 1.0f, 1e-5f);

  play.data.offset = KVector3(0, 0, 0);
  play.data.scale = KVector3(0, 5, 5);  // the lock makes it (0, 0, 0)
  std::unique_ptr<K3Object> collapsed(play.ProcessGeometry(mesh.get()));
  for (int i = 4; i < 7; ++i) {
    EXPECT_NEAR(collapsed->GetVertexPosition(i).x, 16.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(collapsed->GetVertexPosition(i).y, 1.0f / 3.0f, 1e-5f);
  }
  play.data.scale = KVector3(1, 1, 1);

  play.data.colorMode = K3ObjectPolyPlayData::kSelected;
  play.data.colorCount = 1;
  std::unique_ptr<K3Object> painted(play.ProcessGeometry(mesh.get()));
  for (const K3Vertex* v : painted->vertices) {
    EXPECT_EQ(v->color.r, 0.0f);
    EXPECT_EQ(v->color.a, 1.0f);
  }
  // A connected count past 63 still picks one of the first 63 colours.
  play.data.colorCount = 1000;
  for (int k = 0; k < K3ObjectPolyPlayData::kColors; ++k) play.data.colors[k] = KColor(0.25f, 0.25f, 0.25f, 1);
  play.data.colors[63] = KColor(1, 0, 0, 1);
  play.data.colorSeed = 3;
  std::unique_ptr<K3Object> many(play.ProcessGeometry(mesh.get()));
  for (const K3Vertex* v : many->vertices) EXPECT_EQ(v->color.r, 0.25f);

  play.data.colorMode = K3ObjectPolyPlayData::kKeep;
  play.data.unaffectedTransparent = true;
  play.data.range.range = KRange(0.0f, 0.0f);
  std::unique_ptr<K3Object> clear(play.ProcessGeometry(mesh.get()));
  ASSERT_EQ(clear->GetVertexCount(), 7);
  for (const K3Vertex* v : clear->vertices) EXPECT_EQ(v->color.a, 0.0f);
  EXPECT_EQ(clear->GetVertexPosition(4).x, 5.0f);
}

TEST(KEffectSceneTools3DTest, PolyPlayShowsTheSelectedColours) {
  KEffectPolyPlay3D play;
  const auto shown = [&play](uint32_t id, int number) {
    KParameterValue value;
    value.number = number;
    std::unique_ptr<KMessageList> messages(play.AffectInputs(id, value));
    int colours = 0;
    bool count = false;
    for (const KMessage* m = messages->First(); m; m = m->Next()) {
      if (m->id == KId("CCou")) count = m->value.number == 1;
      else if (m->value.number == 1) ++colours;
    }
    return std::make_pair(count, colours);
  };
  // Before any change of "Colors" the tool assumes "Keep" and 3.
  EXPECT_EQ(shown(KId("CCou"), 5), std::make_pair(false, 0));
  EXPECT_EQ(shown(KId("CTyp"), 2), std::make_pair(true, 5));
  EXPECT_EQ(shown(KId("CCou"), 200), std::make_pair(true, 63));
  EXPECT_EQ(shown(KId("CCou"), -4), std::make_pair(true, 1));
  EXPECT_EQ(shown(KId("CTyp"), 1), std::make_pair(false, 0));
  EXPECT_EQ(KPolyPlayColorId(1), KId("ColR"));
  EXPECT_EQ(KPolyPlayColorId(2), KId("ComR"));
  KParameterValue lock;
  lock.number = 0;
  std::unique_ptr<KMessageList> unlocked(play.AffectInputs(KId("NScL"), lock));
  int count = 0;
  for (const KMessage* m = unlocked->First(); m; m = m->Next()) count += m->value.number;
  EXPECT_EQ(count, 4);
}
