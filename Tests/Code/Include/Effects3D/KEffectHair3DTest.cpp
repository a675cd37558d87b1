// The hair generator on small meshes built here: one hair a polygon along its normal, jitter,
// taper, colour modes, growth range, region, and polygons it cannot stand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Effects3D/K3Object.h"
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/K3Poly.h"
#include "Effects3D/KEffectHair3D.h"
#include "Effects3D/KRegion3D.h"

namespace {

// Default hairs: 3 sides, 1 segment, so 6 vertices and 3 quads each.
constexpr int kHairVertices = 6;
// Hair k uses vertices k x 6 to k x 6 + 5 in output order, and Measure and the colour checks rely
// on that layout.
constexpr int kHairPolys = 3;

// Unit squares in z = 0 facing +z, square i from x = 3i, each on four corners of its own
// coloured (i / 10, corner / 4, 0.5, 1), and last a unit square in x = 10 facing +x.
std::unique_ptr<K3Object> Carpet(int squares) {
  // Corner j gets green j / 4, so corner 3 has 0.75, which the keep-colour test expects. Squares
  // sit 3 apart so each hair can be measured from its own square's centre.
  auto mesh = std::make_unique<K3Object>();
  for (int i = 0; i < squares; ++i) {
    const float x = 3.0f * float(i);
    const KVector3 corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
    int v[4];
    for (int j = 0; j < 4; ++j)
      v[j] = mesh->AddVertex(corners[j], KVector2(0, 0), KColor(float(i) / 10.0f, float(j) / 4.0f, 0.5f, 1), 1.0f);
    mesh->AddQuad(v[0], v[1], v[2], v[3], 0, true);
  }
  const KVector3 side[4] = {{10, 0, 0}, {10, 1, 0}, {10, 1, 1}, {10, 0, 1}};
  int v[4];
  for (int j = 0; j < 4; ++j) v[j] = mesh->AddVertex(side[j], KVector2(0, 0), KColor(1, 1, 1, 1), 1.0f);
  mesh->AddQuad(v[0], v[1], v[2], v[3], 0, true);
  return mesh;
}

// One hair's vertices measured in the frame of its foot: how far along the axis, and how far
// from it.
struct HairShape {
  float lengthAlong = 0.0f;
  float rootRadius = 0.0f;
  float tipRadius = 0.0f;
};

// Projects each of the hair's six vertices onto axis from centre. Vertices less than 1e-4 along it
// count toward the root ring and the rest toward the tip, so a default pointed hair measures
// length 0.1, root 0.01, tip 0.
HairShape Measure(const K3Object& out, int hair, const KVector3& centre, const KVector3& axis) {
  HairShape s;
  for (int k = 0; k < kHairVertices; ++k) {
    const KVector3 d = out.GetVertexPosition(hair * kHairVertices + k) - centre;
    const float along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
    const KVector3 across = d - axis * along;
    const float radius = across.Length();
    if (along < 1e-4f) s.rootRadius = std::max(s.rootRadius, radius);
    else s.tipRadius = std::max(s.tipRadius, radius);
    s.lengthAlong = std::max(s.lengthAlong, along);
  }
  return s;
}

// The centre of square i, for example (6.5, 0.5, 0) for i = 2.
KVector3 SquareCentre(int i) { return KVector3(3.0f * float(i) + 0.5f, 0.5f, 0.0f); }

// Uses exact float equality, so both meshes must be built by the same steps, not just end up
// close.
void ExpectSamePositions(const K3Object& a, const K3Object& b) {
  ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
  for (int i = 0; i < a.GetVertexCount(); ++i) {
    EXPECT_EQ(a.GetVertexPosition(i).x, b.GetVertexPosition(i).x) << i;
    EXPECT_EQ(a.GetVertexPosition(i).y, b.GetVertexPosition(i).y) << i;
    EXPECT_EQ(a.GetVertexPosition(i).z, b.GetVertexPosition(i).z) << i;
  }
}

std::unique_ptr<K3Object> Hair(KEffectHair3D& effect, K3Object& mesh) {
  return std::unique_ptr<K3Object>(effect.ProcessGeometry(&mesh));
}

}  // namespace

// Three squares plus the side square make four hairs. The effect reports types 12, clears
// data.mesh after the run, and gives every polygon material 0.
TEST(KEffectHair3DTest, OnePointedHairPerPolygonStandingOnItsCentreAlongItsNormal) {
  const auto carpet = Carpet(3);
  KEffectHair3D effect;
  EXPECT_EQ(effect.GetTypes(), 12);
  const auto out = Hair(effect, *carpet);
  EXPECT_EQ(effect.data.mesh, nullptr);
  EXPECT_TRUE(effect.failure.empty());
  ASSERT_EQ(out->GetVertexCount(), 4 * kHairVertices);
  ASSERT_EQ(out->GetPolyCount(), 4 * kHairPolys);
  for (int i = 0; i < 3; ++i) {
    const HairShape s = Measure(*out, i, SquareCentre(i), KVector3(0, 0, 1));
    EXPECT_NEAR(s.lengthAlong, 0.1f, 1e-6f) << i;
    EXPECT_NEAR(s.rootRadius, 0.01f, 1e-6f) << i;
    EXPECT_NEAR(s.tipRadius, 0.0f, 1e-6f) << i;
  }
  // The side square's hair runs along +x.
  const HairShape side = Measure(*out, 3, KVector3(10, 0.5f, 0.5f), KVector3(1, 0, 0));
  EXPECT_NEAR(side.lengthAlong, 0.1f, 1e-6f);
  EXPECT_NEAR(side.rootRadius, 0.01f, 1e-6f);
  for (const K3Poly* p : out->polys) EXPECT_EQ(p->material, 0);
}

TEST(KEffectHair3DTest, TaperRadiusAndLengthShapeEveryHair) {
  const auto carpet = Carpet(1);
  struct Case {
    float taper, radius, length, rootRadius, tipRadius;
  };
  // The tip radius is the root radius times taper, and the root radius is radius x 0.01: radius 2
  // gives 0.02, and taper 0.5 on 0.01 gives 0.005.
  const Case cases[] = {
      {1.0f, 1.0f, 0.1f, 0.01f, 0.01f},   // straight cylinders
      {0.5f, 1.0f, 0.1f, 0.01f, 0.005f},  // half as thick at the tip
      {1.0f, 2.0f, 0.4f, 0.02f, 0.02f},   // radius a factor of 0.01
  };
  for (const Case& c : cases) {
    KEffectHair3D effect;
    effect.data.taper = c.taper;
    effect.data.radius = c.radius;
    effect.data.length = c.length;
    const auto out = Hair(effect, *carpet);
    const HairShape s = Measure(*out, 0, SquareCentre(0), KVector3(0, 0, 1));
    EXPECT_NEAR(s.lengthAlong, c.length, 1e-6f) << c.taper;
    EXPECT_NEAR(s.rootRadius, c.rootRadius, 1e-6f) << c.taper;
    EXPECT_NEAR(s.tipRadius, c.tipRadius, 1e-6f) << c.taper;
  }
}

TEST(KEffectHair3DTest, SubSubdivisionAboveOneMakesFlatRibbonsAndSegmentsAddRings) {
  const auto carpet = Carpet(1);
  KEffectHair3D effect;
  // With sidesSub 2 the first square's hair is flat: every vertex has y 0.5 and lies within 0.01
  // of x 0.5.
  effect.data.sidesSub = 2;
  effect.data.taper = 1.0f;
  const auto ribbon = Hair(effect, *carpet);
  ASSERT_GT(ribbon->GetVertexCount(), 0);
  for (int i = 0; i < ribbon->GetVertexCount(); ++i) {
    const KVector3& p = ribbon->GetVertexPosition(i);
    if (p.x > 9.0f) continue;  // the side square's hair
    EXPECT_NEAR(p.y, 0.5f, 1e-6f) << i;
    EXPECT_LE(std::fabs(p.x - 0.5f), 0.01f + 1e-6f) << i;
  }
  KEffectHair3D segmented;
  // Four segments give 5 rings of 5 sides, so 25 vertices; 4 bands of 5 quads give 20 polygons.
  segmented.data.segments = 4;
  segmented.data.sidesRound = 5;
  const auto rings = Hair(segmented, *carpet);
  // Two hairs of 5 sides and 5 rings: 25 vertices and 20 quads each.
  EXPECT_EQ(rings->GetVertexCount(), 2 * 25);
  EXPECT_EQ(rings->GetPolyCount(), 2 * 20);
}

TEST(KEffectHair3DTest, JitterZeroIgnoresTheSeedAndJitterStaysWithinItsSpread) {
  const auto carpet = Carpet(6);
  KEffectHair3D a, b;
  b.data.seed = 77;
  // With both jitters at 0, seed 77 and the default seed give identical meshes.
  ExpectSamePositions(*Hair(a, *carpet), *Hair(b, *carpet));

  // A length jitter of 0.05 on 0.1 keeps lengths within 0.05 to 0.15, and a radius jitter of 0.5
  // keeps root radii within 0.005 to 0.015. The same seed repeats exactly; a different seed
  // changes at least one length.
  a.data.lengthJitter = b.data.lengthJitter = 0.05f;
  a.data.radiusJitter = b.data.radiusJitter = 0.5f;
  const auto jittered = Hair(a, *carpet);
  ExpectSamePositions(*jittered, *Hair(a, *carpet));
  const auto reseeded = Hair(b, *carpet);
  float lowest = 1.0f, highest = 0.0f;
  bool seedMatters = false;
  for (int i = 0; i < 6; ++i) {
    const HairShape s = Measure(*jittered, i, SquareCentre(i), KVector3(0, 0, 1));
    EXPECT_GE(s.lengthAlong, 0.05f - 1e-6f) << i;
    EXPECT_LE(s.lengthAlong, 0.15f + 1e-6f) << i;
    EXPECT_GE(s.rootRadius, 0.005f - 1e-6f) << i;
    EXPECT_LE(s.rootRadius, 0.015f + 1e-6f) << i;
    lowest = std::min(lowest, s.lengthAlong);
    highest = std::max(highest, s.lengthAlong);
    seedMatters |= Measure(*reseeded, i, SquareCentre(i), KVector3(0, 0, 1)).lengthAlong != s.lengthAlong;
  }
  EXPECT_LT(lowest, highest);
  EXPECT_TRUE(seedMatters);
}

TEST(KEffectHair3DTest, ColourModesKeepDrawOrSelect) {
  const auto carpet = Carpet(4);
  // Reads a hair's colour from its first vertex; hairUniform checks that all six of its vertices
  // share that colour.
  const auto colourOf = [](const K3Object& out, int hair) { return out.GetVertex(hair * kHairVertices)->color; };
  const auto hairUniform = [](const K3Object& out, int hair) {
    for (int k = 1; k < kHairVertices; ++k) {
      const KColor& c = out.GetVertex(hair * kHairVertices + k)->color;
      const KColor& first = out.GetVertex(hair * kHairVertices)->color;
      if (c.r != first.r || c.g != first.g || c.b != first.b || c.a != first.a) return false;
    }
    return true;
  };

  KEffectHair3D keep;
  const auto kept = Hair(keep, *carpet);
  for (int i = 0; i < 4; ++i) {
    // The colour of the last of the polygon's first four corners.
    EXPECT_EQ(colourOf(*kept, i).r, float(i) / 10.0f) << i;
    EXPECT_EQ(colourOf(*kept, i).g, 0.75f) << i;
    EXPECT_TRUE(hairUniform(*kept, i)) << i;
  }

  KEffectHair3D random;
  random.data.colorMode = K3ObjectHairData::kRandom;
  // Random colours keep each component in 0 to 1, repeat for the same colorSeed, give adjacent
  // hairs different red values, and change when the seed changes.
  const auto drawn = Hair(random, *carpet);
  const auto again = Hair(random, *carpet);
  random.data.colorSeed = 5;
  const auto reseeded = Hair(random, *carpet);
  bool seedMatters = false;
  for (int i = 0; i < 4; ++i) {
    const KColor c = colourOf(*drawn, i);
    for (float v : {c.r, c.g, c.b, c.a}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(c.r, colourOf(*again, i).r);
    EXPECT_TRUE(hairUniform(*drawn, i)) << i;
    seedMatters |= colourOf(*reseeded, i).r != c.r;
  }
  EXPECT_NE(colourOf(*drawn, 0).r, colourOf(*drawn, 1).r);
  EXPECT_TRUE(seedMatters);

  KEffectHair3D selected;
  selected.data.colorMode = K3ObjectHairData::kSelected;
  selected.data.colors[0] = KColor(0.25f, 0.5f, 0.75f, 1.0f);
  selected.data.colorCount = 1;
  // Five hairs: four squares plus the side square, all taking the only selected colour.
  const auto one = Hair(selected, *carpet);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(colourOf(*one, i).b, 0.75f) << i;
  // Any count, however typed, picks among the first 63 colours only.
  for (int count : {3, 1000, -4}) {
    selected.data.colorCount = count;
    // Colour k has red k, so red below limit shows the pick stayed among the first limit colours:
    // -4 counts as 1 and 1000 as 63.
    for (int k = 0; k < K3ObjectHairData::kColors; ++k) selected.data.colors[k] = KColor(float(k), 0, 0, 1);
    const auto picked = Hair(selected, *carpet);
    const int limit = count < 1 ? 1 : count > 63 ? 63 : count;
    for (int i = 0; i < 5; ++i) {
      EXPECT_GE(colourOf(*picked, i).r, 0.0f) << count;
      EXPECT_LT(colourOf(*picked, i).r, float(limit)) << count;
    }
  }
}

TEST(KEffectHair3DTest, GrowthRangeScalesTheLengthAndZeroGrowthGrowsNothing) {
  const auto carpet = Carpet(5);
  KEffectHair3D effect;
  // A growth range of 0 to 0 grows no hair at all.
  effect.data.grow.range = KRange(0.0f, 0.0f);
  EXPECT_EQ(Hair(effect, *carpet)->GetVertexCount(), 0);

  effect.data.grow.range = KRange(0.2f, 0.5f);
  const auto out = Hair(effect, *carpet);
  // One amount per polygon, five squares and then the side. Polygons with amount 0 get no hair, so
  // hair counts only the grown ones, and each length is 0.1 times its amount.
  const std::vector<float> g = K3RangeAmounts(6, effect.data.grow);
  int hair = 0;
  bool partial = false;
  for (int i = 0; i < 6; ++i) {
    if (!(g[size_t(i)] > 0.0f)) continue;
    partial |= g[size_t(i)] < 1.0f;
    const bool side = i == 5;
    const HairShape s = Measure(*out, hair++, side ? KVector3(10, 0.5f, 0.5f) : SquareCentre(i),
                                side ? KVector3(1, 0, 0) : KVector3(0, 0, 1));
    EXPECT_NEAR(s.lengthAlong, 0.1f * g[size_t(i)], 1e-6f) << i;
    // Growth shortens the hair; its radius stays.
    EXPECT_NEAR(s.rootRadius, 0.01f, 1e-6f) << i;
  }
  EXPECT_TRUE(partial);
  EXPECT_EQ(out->GetVertexCount(), hair * kHairVertices);
}

TEST(KEffectHair3DTest, OutsideTheRegionNoHairAndARegionOfNoTypeLeavesAll) {
  const auto carpet = Carpet(3);
  KEffectHair3D effect;
  // The unit sphere holds the first square's centre only.
  KRegion3D sphere(KRT_Sphere);
  // Only the first square's hair is made inside the sphere; a region of KRT_None keeps all four
  // hairs.
  effect.data.region = &sphere;
  const auto inside = Hair(effect, *carpet);
  ASSERT_EQ(inside->GetVertexCount(), kHairVertices);
  EXPECT_NEAR(Measure(*inside, 0, SquareCentre(0), KVector3(0, 0, 1)).lengthAlong, 0.1f, 1e-6f);

  KRegion3D none(KRT_None);
  effect.data.region = &none;
  EXPECT_EQ(Hair(effect, *carpet)->GetVertexCount(), 4 * kHairVertices);
}

TEST(KEffectHair3DTest, PolygonsWithoutCornersOrNormalsGetNoHair) {
  auto mesh = Carpet(1);
  // A quad with vertices but no normal indices, and a polygon with neither.
  const int corners[4] = {0, 1, 2, 3};
  // A quad with no normal indices and an empty polygon change nothing: the output matches a plain
  // one-square carpet.
  mesh->AddPoly(4, corners, nullptr, 0);
  mesh->AddPoly(new K3Poly());
  KEffectHair3D effect;
  const auto out = Hair(effect, *mesh);
  const auto plain = Hair(effect, *Carpet(1));
  ExpectSamePositions(*out, *plain);

  K3Object empty;
  // An empty mesh gives an empty result and sets no failure.
  const auto none = Hair(effect, empty);
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_TRUE(effect.failure.empty());
}

TEST(KEffectHair3DTest, DensityLeavesTheResultAlone) {
  const auto carpet = Carpet(3);
  KEffectHair3D plain, dense;
  // Density and its jitter leave the vertex positions exactly as with the defaults.
  dense.data.density = 5.0f;
  dense.data.densityJitter = 3.0f;
  ExpectSamePositions(*Hair(plain, *carpet), *Hair(dense, *carpet));
}

TEST(KEffectHair3DTest, CountsTypedFarBeyondTheirSlidersFailTheStep) {
  const auto carpet = Carpet(3);
  struct Case {
    int sides, segments, sub;
  };
  // Each case has counts far past the sliders, one of them a sidesSub of 2^30. Each gives an empty
  // mesh and a failure that names "Hair 3D".
  for (const Case c : {Case{100000, 100000, 1}, Case{5000, 500, 1}, Case{3, 1, 1 << 30}}) {
    KEffectHair3D effect;
    effect.data.sidesRound = c.sides;
    effect.data.segments = c.segments;
    effect.data.sidesSub = c.sub;
    const auto out = Hair(effect, *carpet);
    EXPECT_TRUE(out->IsEmpty()) << c.sides;
    EXPECT_NE(effect.failure.find("Hair 3D"), std::string::npos) << c.sides;
  }
  // Counts below their sliders make the smallest primitive.
  KEffectHair3D small;
  // Negative or zero counts are raised to the smallest primitive, which still makes vertices and
  // sets no failure.
  small.data.sidesRound = -5;
  small.data.segments = 0;
  small.data.sidesSub = -1;
  const auto out = Hair(small, *carpet);
  EXPECT_GT(out->GetVertexCount(), 0);
  EXPECT_TRUE(small.failure.empty());
}
