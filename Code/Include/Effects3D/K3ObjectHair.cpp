#include "Effects3D/K3ObjectHair.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Effects3D/K3ObjectCreate.h"
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KRegion3D.h"
#include "KRandom.h"
#include "KRange.h"

namespace {

// Where a hair stands: the mean of the polygon's first (up to four) corners, the colour of the
// last of them, and the normalised sum of its first (up to four) corner normals.
struct HairFoot {
  KVector3 centre;
  KColor colour;
  KVector3 normal;
};

// False when the polygon has no corner or no normal, or names a vertex or normal the mesh does
// not hold: its centre or direction would be undefined, so it gets no hair.
bool ReadFoot(const K3Object& mesh, const K3Poly& poly, HairFoot& foot) {
  const int corners = std::min(4, poly.VertexCount());
  const int normals = std::min(4, poly.NormalCount());
  if (corners == 0 || normals == 0) return false;
  KVector3 sum;
  for (int j = 0; j < corners; ++j) {
    const int v = poly.GetVertex(j);
    if (v < 0 || v >= mesh.GetVertexCount()) return false;
    sum = sum + mesh.GetVertexPosition(v);
    foot.colour = mesh.GetVertex(v)->color;
  }
  foot.centre = sum * (1.0f / float(corners));
  KVector3 direction;
  for (int j = 0; j < normals; ++j) {
    const int n = poly.GetNormal(j);
    if (n < 0 || n >= mesh.GetNormalCount()) return false;
    direction = direction + mesh.GetNormalVector(n);
  }
  foot.normal = direction.Normalize();
  return true;
}

// The cylinder primitive with the hair's counts: sides around, segments along, and the third
// count that makes it a flat patch above 1.
K3ObjectCreateData PrototypeBlock(const K3ObjectHairData& data) {
  K3ObjectCreateData block;
  block.type = 3;
  block.subdivisionX = data.sidesRound;
  block.subdivisionY = data.segments;
  block.subdivisionZ = data.sidesSub;
  return block;
}

// The prototype hair: from z = 0 to 1 with radius 0.01, material 0.
std::unique_ptr<K3Object> NewPrototype(const K3ObjectHairData& data) {
  std::unique_ptr<K3Object> prototype(new K3ObjectCreate(PrototypeBlock(data)));
  // Turned first, then scaled, then moved: the cylinder from z = -1 to 1 becomes a hair from
  // z = 0 to 1 of radius 0.01.
  KMatrix4 m;
  m.Move(0.0f, 0.0f, 0.5f).Scale(0.01f, 0.01f, 0.5f).RotZ(data.rotation);
  prototype->VerticesTransform(m);
  prototype->VerticesTwist(KRange(0.0f, 1.0f), data.twist);
  prototype->VerticesCurve(KRange(0.0f, 1.0f), data.curve);
  prototype->PoliesSetMaterial(0);
  return prototype;
}

}  // namespace

K3ObjectHairData::K3ObjectHairData() = default;

void K3ObjectHairData::PreProces() { regionActive = region && region->GetType() != KRT_None; }

int K3ObjectHairData::ColorCount() const {
  return colorCount < 1 ? 1 : colorCount > kMaxColorCount ? kMaxColorCount : colorCount;
}

K3ObjectHair::K3ObjectHair(K3ObjectHairData& data) {
  data.PreProces();
  data.failure = nullptr;
  if (!data.mesh) return;
  const K3Object& in = *data.mesh;
  const int n = in.GetPolyCount();
  if (n == 0) return;

  // Counts typed beyond their sliders could ask for any number of polygons: a hair on every
  // polygon may hold no more than one primitive may.
  if (K3ObjectCreateSize(PrototypeBlock(data)) * double(n) > kMaxCreatePrimitiveSize) {
    data.failure = "Hair 3D: this many polygons with hairs of this many subdivisions ask for more than it can build";
    return;
  }

  const std::unique_ptr<K3Object> prototype = NewPrototype(data);
  // Full radius at the root, taper times the radius at the tip: the same for every hair, so
  // tapered once here rather than on every copy.
  prototype->VerticesTaper(KRange(0.0f, 1.0f), KRange(1.0f, data.taper));
  const std::vector<float> amounts = K3RangeAmounts(n, data.grow);
  const int colorCount = data.ColorCount();
  for (int i = 0; i < n; ++i) {
    // Every polygon draws from generators seeded by its own index, so that no hair depends on
    // which others were made.
    KRandomSeeded shapeRandom(unsigned(data.seed) + unsigned(i));
    const float l = data.length + shapeRandom.Random(-data.lengthJitter, data.lengthJitter);
    const float r = data.radius + shapeRandom.Random(-data.radiusJitter, data.radiusJitter);
    KRandomSeeded colorRandom(unsigned(data.colorSeed) + unsigned(i));
    const float qr = colorRandom.Random(1.0f);
    const float qg = colorRandom.Random(1.0f);
    const float qb = colorRandom.Random(1.0f);
    const float qa = colorRandom.Random(1.0f);
    const int k = colorRandom.RandomInt(colorCount);

    HairFoot foot;
    if (!ReadFoot(in, *in.GetPoly(i), foot)) continue;
    float g = amounts[size_t(i)];
    if (data.regionActive) g *= data.region->IsIn(foot.centre);
    if (!(g > 0.0f)) continue;

    std::unique_ptr<K3Object> hair(prototype->CopyOf());
    // Scaled, then its axis turned onto the normal, then its root put on the centre.
    KMatrix4 m;
    m.Move(foot.centre);
    KMatrix4 toZ;
    toZ.RotateToZ(foot.normal);
    m *= toZ.Inverse();
    m.Scale(r, r, l * g);
    hair->VerticesTransform(m);
    KColor colour = data.colorMode == K3ObjectHairData::kRandom     ? KColor(qr, qg, qb, qa)
                    : data.colorMode == K3ObjectHairData::kSelected ? data.colors[k]
                                                                    : foot.colour;
    hair->VerticesColor(colour);
    Add(hair.get());
  }
}
