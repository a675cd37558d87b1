/*
 * Builds a new mesh, treating each readable polygon as a separate piece. Every piece draws its
 * seeded jitter and colour. Its amount is the range amount times the region weight. Pieces with a
 * positive amount are moved into a frame with the centre at the origin and z along the normal.
 * There they are scaled, rotated and offset by that amount, then moved back. Their normals are
 * turned and blended, their colours mixed, and they may be extruded. Other pieces pass through
 * unchanged or made transparent. AffectInputs remembers the last colour mode and count to show
 * only the colour inputs in use.
 */
#include "Effects3D/KEffectPolyPlay3D.h"

#include <cmath>
#include <string>
#include <vector>

#include "Effects3D/K3ObjectCorners.h"
#include "Effects3D/K3Poly.h"
#include "KCore.h"
#include "KMessage.h"
#include "KRandom.h"

namespace {

// Each component is uniform in [-|v|, |v|], so the sign of a jitter input does not matter. Draws
// come in x, y, z order.
KVector3 NegPos(KRandomSeeded& random, const KVector3& v) {
  const float x = std::fabs(v.x), y = std::fabs(v.y), z = std::fabs(v.z);
  const float rx = random.Random(-x, x);
  const float ry = random.Random(-y, y);
  const float rz = random.Random(-z, z);
  return KVector3(rx, ry, rz);
}

// The matrix is row-major at index 4·r + c; entry (r, c) takes the source's (c, r).
KMatrix4 Transposed(const KMatrix4& a) {
  KMatrix4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[4 * r + c] = a.m[4 * c + r];
  return t;
}

// Returns a·p + q. With q zero this scales p by a. With q = 1 − a it moves from 1 toward p; for
// example, a = 0.25 and p = 3 gives 0.75 + 0.75 = 1.5.
KVector3 Blend(float a, const KVector3& p, const KVector3& q) {
  return KVector3(a * p.x + q.x, a * p.y + q.y, a * p.z + q.z);
}

// The polygon's normal: the normalised sum of its first normals ("Average") or its face normal
// ("Actual"). Without normals, or when they cancel out, the face normal stands in.
KVector3 PolygonNormal(const K3Object& mesh, const K3Poly& poly, bool average, bool hasNormals) {
  if (average && hasNormals) {
    // At most four normals are summed, whatever count the polygon has.
    const int k = poly.NormalCount() < 4 ? poly.NormalCount() : 4;
    KVector3 sum;
    for (int j = 0; j < k; ++j) sum = sum + mesh.GetNormalVector(poly.GetNormal(j));
    // Opposite normals that sum to zero fall through to the face normal.
    if (sum.x != 0.0f || sum.y != 0.0f || sum.z != 0.0f) return sum.Normalize();
  }
  return poly.NormalOrtho(&mesh);
}

}  // namespace

void K3ObjectPolyPlayData::PreProces() {
  // With the lock on, X is copied into Y and Z for both scale and scale jitter before the base
  // preparation runs.
  if (scaleLock) {
    scale.y = scale.z = scale.x;
    scaleJitter.y = scaleJitter.z = scaleJitter.x;
  }
  K3ObjectGeneratorData::PreProces();
}

int K3ObjectPolyPlayData::ColorCount() const {
  // Clamped to 1..kMaxColorCount; for example, 0 gives 1 and 100 gives 63.
  return colorCount < 1 ? 1 : colorCount > kMaxColorCount ? kMaxColorCount : colorCount;
}

K3ObjectPolyPlay::K3ObjectPolyPlay(K3ObjectPolyPlayData& data) {
  data.PreProces();
  if (!data.input) return;
  const K3Object& in = *data.input;
  const int n = in.GetPolyCount();
  // One amount per polygon. An empty list makes every amount 0, so every polygon passes through
  // unaffected.
  const std::vector<float> amounts = K3RangeAmounts(n, data.range);
  const int colorCount = data.ColorCount();
  const bool transparent = data.unaffectedTransparent;
  const auto any = [](const KVector3& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; };
  const bool jittered = any(data.offsetJitter) || any(data.rotationJitter) || any(data.scaleJitter);
  const bool drawsColour =
      data.colorMode == K3ObjectPolyPlayData::kRandom || data.colorMode == K3ObjectPolyPlayData::kSelected;
  for (int i = 0; i < n; ++i) {
    const K3Poly& poly = *in.GetPoly(i);
    K3PolyCorners corners;
    // Polygons whose corners cannot be read are left out of the output entirely.
    if (!corners.Read(in, i, K3PolyCorners::kEachWhileThere)) continue;
    const KVector3 c = corners.centre;
    const KVector3 d = PolygonNormal(in, poly, data.normalType == K3ObjectPolyPlayData::kAverage, corners.hadNormals);

    // Every polygon draws its jitters and colours, affected or not, so that none depends on
    // which others the range or region reach.
    // Each polygon's draws come from a generator of its own, so draws whose values cannot
    // matter (no jitter; a colour mode that takes no drawn colour) are left out.
    KVector3 jo, jr, js;
    if (jittered) {
      // Seed plus index in unsigned arithmetic, so negative seeds wrap without overflow. The draw
      // order (offset, rotation, scale) fixes which value each jitter gets.
      KRandomSeeded transformRandom(unsigned(data.seed) + unsigned(i));
      jo = NegPos(transformRandom, data.offsetJitter);
      jr = NegPos(transformRandom, data.rotationJitter);
      js = NegPos(transformRandom, data.scaleJitter);
    }
    KColor q;
    int s = 0;
    if (drawsColour) {
      KRandomSeeded colorRandom(unsigned(data.colorSeed) + unsigned(i));
      const float qr = colorRandom.Random(1.0f);
      const float qg = colorRandom.Random(1.0f);
      const float qb = colorRandom.Random(1.0f);
      const float qa = colorRandom.Random(1.0f);
      q = KColor(qr, qg, qb, qa);
      // The colour index is drawn after the four components, from the same generator.
      s = colorRandom.RandomInt(colorCount);
    }

    // For example, a range amount of 0.5 inside a weight of 0.8 gives 0.4.
    const float amount = amounts.empty() ? 0.0f : amounts[size_t(i)] * data.Weight(c.x, c.y, c.z);
    // Written as a negated test so that NaN, as well as zero and negative amounts, counts as
    // unaffected.
    if (!(amount > 0.0f)) {
      if (transparent)
        for (int j = 0; j < corners.count; ++j) corners.vertices[j]->color = KColor(0, 0, 0, 0);
      corners.AddTo(*this, poly.material);
      continue;
    }

    // Read right to left, m moves a corner so the centre sits at the origin and turns it so the
    // normal lies along z. It then scales, rotates and offsets the corner in that frame, turns it
    // back and moves it back to c.
    KMatrix4 z;
    z.RotateToZ(d);
    KMatrix4 f = z;
    f.Move(-c.x, -c.y, -c.z);
    KMatrix4 r;
    // The rotation, jitter included, is scaled by the amount, so amount 0.5 turns halfway.
    r.Rotate(Blend(amount, data.rotation + jr, KVector3()), data.rotationOrder);
    // Z only turns: its inverse is its transpose, and F's inverse moves back by +c after it.
    const KMatrix4 zInverse = Transposed(z);
    // The same rotation r expressed in the input's axes; normals are turned by it but neither
    // moved nor scaled.
    const KMatrix4 normalMatrix = zInverse * r * z;
    KMatrix4 m;
    m.Move(c);
    m *= zInverse;
    // The offset acts in the polygon's frame, so its z component moves the piece along the normal.
    m.Move(Blend(amount, data.offset + jo, KVector3()));
    m *= r;
    const KVector3 grown = data.scale + js;
    // The scale blends from 1 at amount 0 to scale plus jitter at amount 1; for example, amount
    // 0.5 and 2 give 1.5.
    m.Scale(Blend(amount, grown, KVector3(1.0f - amount, 1.0f - amount, 1.0f - amount)));
    m *= f;

    const float o = data.normalsOrthogonal;
    const KColor& selected = data.colors[s];
    for (int j = 0; j < corners.count; ++j) {
      K3Vertex* v = corners.vertices[j];
      v->position = m.TransformPoint(v->position);
      // (1 − o)·normal + o·d, turned, without renormalising. o = 0 keeps each corner normal, and o
      // = 1 uses the polygon normal.
      corners.normals[j] = normalMatrix.TransformPoint(Blend(1.0f - o, corners.normals[j], Blend(o, d, KVector3())));
      // Transparent mode replaces the colour by amount times the drawn colour. Otherwise the drawn
      // colour is mixed over the old one. Modes other than Random and Selected leave the colour
      // untouched.
      if (data.colorMode == K3ObjectPolyPlayData::kRandom)
        v->color = transparent ? amount * q : amount * q + (1.0f - amount) * v->color;
      else if (data.colorMode == K3ObjectPolyPlayData::kSelected)
        v->color = transparent ? amount * selected : amount * selected + (1.0f - amount) * v->color;
    }
    // Extrusion needs a nonzero distance and at least three corners; otherwise the moved polygon
    // is added as is.
    if (data.extrude.distance != 0.0f && corners.count >= 3) {
      AddPolyExtrude(corners.count, corners.vertices, data.extrude, poly.material);
    } else {
      corners.AddTo(*this, poly.material);
    }
  }
}

// Consecutive colours differ by 256; for example, n = 3 gives "ColR" plus 512.
uint32_t KPolyPlayColorId(int n) { return KId("ColR") + 256u * uint32_t(n - 1); }

KColor KPolyPlayColorDefault(int n) {
  const int i = n - 1;
  // The components cycle with periods 6, 8 and 11. For example, n = 1 is opaque black, and n = 7
  // gives (0, 6/7, 0.6).
  return KColor(float(i % 6) / 5.0f, float(i % 8) / 7.0f, float(i % 11) / 10.0f, 1.0f);
}

KEffectPolyPlay3D::KEffectPolyPlay3D() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddRegion3D(reinterpret_cast<void**>(&data.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Transformation");
  parameters.AddSliderSeed(&data.seed, "Random Seed", KId("SEED"), 0);
  parameters.AddButtons(&data.normalType, K3ObjectPolyPlayData::kAverage, "Normal Type", KId("NTyp"), KPFL_Notify,
                        "Average", "Actual", "[end]");
  parameters.AddScrew(&data.offset.x, 0.0f, "Normal Offset X", KId("NOfX"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offset.y, 0.0f, "Normal Offset Y", KId("NOfY"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offset.z, 0.0f, "Normal Offset Z", KId("NOfZ"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.x, 0.0f, "Normal Offset Jitter X", KId("NOJX"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.y, 0.0f, "Normal Offset Jitter Y", KId("NOJY"), soft, -2.0, 2.0);
  parameters.AddScrew(&data.offsetJitter.z, 0.0f, "Normal Offset Jitter Z", KId("NOJZ"), soft, -2.0, 2.0);
  parameters.AddButtons(&data.rotationOrder, 0, "Normal Rotation Order", KId("NRoO"), 0, "XYZ", "XZY", "YXZ", "YZX",
                        "ZXY", "ZYX", "[end]");
  parameters.AddAngle(&data.rotation.x, 0.0f, "Normal Rotate X", KId("NRoX"), 0, KAT_Radians);
  parameters.AddAngle(&data.rotation.y, 0.0f, "Normal Rotate Y", KId("NRoY"), 0, KAT_Radians);
  parameters.AddAngle(&data.rotation.z, 0.0f, "Normal Rotate Z", KId("NRoZ"), 0, KAT_Radians);
  parameters.AddAngle(&data.rotationJitter.x, 0.0f, "Normal Rotate Jitter X", KId("NRJX"), 0, KAT_Radians);
  parameters.AddAngle(&data.rotationJitter.y, 0.0f, "Normal Rotate Jitter Y", KId("NRJY"), 0, KAT_Radians);
  parameters.AddAngle(&data.rotationJitter.z, 0.0f, "Normal Rotate Jitter Z", KId("NRJZ"), 0, KAT_Radians);
  parameters.AddCheckbox(&data.scaleLock, true, "Normal Scale Lock XYZ", KId("NScL"), KPFL_Notify, 1);
  parameters.AddSlider(&data.scale.x, 1.0f, "Normal Scale X", KId("NScX"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.scale.y, 1.0f, "Normal Scale Y", KId("NScY"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.scale.z, 1.0f, "Normal Scale Z", KId("NScZ"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.scaleJitter.x, 0.0f, "Normal Scale JitterX", KId("NSJX"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.scaleJitter.y, 0.0f, "Normal Scale JitterY", KId("NSJY"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.scaleJitter.z, 0.0f, "Normal Scale JitterZ", KId("NSJZ"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&data.normalsOrthogonal, 0.0f, "Normals Orthogonal", KId("NDir"), soft, 0.0, 1.0);
  parameters.AddChapter("Extrude");
  parameters.AddScrew(&data.extrude.distance, 0.0f, "Extrude", KId("Extr"), soft, 0.0, 5.0);
  parameters.AddSlider(&data.extrude.taper, 1.0f, "Extrude Taper", KId("ExTa"), soft, 0.0, 2.0);
  parameters.AddCheckbox(&data.extrude.keepOriginal, false, "Extrude Keep Original", KId("ExKO"), 0, 1);
  parameters.AddChapter("Color");
  parameters.AddSliderSeed(&data.colorSeed, "Color Random Seed", KId("CRaS"), 0);
  parameters.AddCheckbox(&data.unaffectedTransparent, false, "Unaffected Transparent", KId("CUnT"), KPFL_Notify, 1);
  parameters.AddButtons(&data.colorMode, K3ObjectPolyPlayData::kKeep, "Colors", KId("CTyp"), KPFL_Notify, "Keep",
                        "Random", "Selected", "Jitter", "[end]");
  parameters.AddSliderInt(&data.colorCount, 3, "Number of Colors", KId("CCou"), KPFL_Notify, 1,
                          K3ObjectPolyPlayData::kMaxColorCount);
  // All kColors inputs are declared; AffectInputs decides which are shown.
  for (int n = 1; n <= K3ObjectPolyPlayData::kColors; ++n) {
    const std::string label = "Color " + std::to_string(n);
    parameters.AddColor(&data.colors[n - 1], KPolyPlayColorDefault(n), label.c_str(), KPolyPlayColorId(n), 0);
  }
  parameters.AddChapter("Range");
  data.range.ParameterListAdd(parameters);
}

const char* KEffectPolyPlay3D::Category() { return "Talvix\\3D"; }

const char* KEffectPolyPlay3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3PP";
    case KPN_Help: return "Manipulate objects on a poly level.";
    default: return "Poly Play 3D";
  }
}

// The input is set only for the construction, then cleared; the new object goes to the caller.
K3Object* KEffectPolyPlay3D::ProcessGeometry(K3Object* mesh) {
  data.input = mesh;
  K3Object* result = new K3ObjectPolyPlay(data);
  data.input = nullptr;
  return result;
}

KMessageList* KEffectPolyPlay3D::AffectInputs(unsigned id, KParameterValue& value) {
  // The base's messages come first; visibility messages are appended to the same list.
  KMessageList* messages = KEffect3D::AffectInputs(id, value);
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  if (id == KId("NScL")) {
    // A nonzero lock hides the Y and Z scale and jitter inputs; zero shows them.
    for (const uint32_t target : {KId("NScY"), KId("NScZ"), KId("NSJY"), KId("NSJZ")}) show(target, value.number == 0);
    return messages;
  }
  // Any other input returns the base's messages unchanged.
  if (id != KId("CTyp") && id != KId("CCou")) return messages;
  if (id == KId("CTyp")) shownMode = value.number;
  // A connected number may carry any count; no more colours show than the tool uses.
  if (id == KId("CCou"))
    shownCount = value.number < 1 ? 1
                 : value.number > K3ObjectPolyPlayData::kMaxColorCount ? K3ObjectPolyPlayData::kMaxColorCount
                                                                         : value.number;
  // Count and colours show only in "Selected" mode. For example, with count 5, colours 1 to 5 show
  // and 6 to 64 are hidden.
  const bool selected = shownMode == K3ObjectPolyPlayData::kSelected;
  show(KId("CCou"), selected);
  for (int n = 1; n <= K3ObjectPolyPlayData::kColors; ++n) show(KPolyPlayColorId(n), selected && n <= shownCount);
  return messages;
}
