/*
 * Builds a copy of a mesh in which each polygon is shrunk toward its centre and faded by how far
 * the range and region have killed it, and fully killed polygons are left out. The effect hands
 * the incoming mesh to data only while the K3ObjectKill constructor runs. The constructor reads
 * each polygon's corners, moves and fades them, and adds them as a new polygon with the original
 * material.
 */
#include "Effects3D/KEffectKill3D.h"

#include <vector>

#include "Effects3D/K3ObjectCorners.h"
#include "Effects3D/K3Poly.h"
#include "KCore.h"

K3ObjectKill::K3ObjectKill(K3ObjectKillData& data) {
  // PreProces runs even when there is no input, and in that case the object stays empty.
  data.PreProces();
  if (!data.input) return;
  const K3Object& in = *data.input;
  const int n = in.GetPolyCount();
  // One range amount for each polygon index.
  const std::vector<float> amounts = K3RangeAmounts(n, data.range);
  for (int i = 0; i < n; ++i) {
    K3PolyCorners corners;
    // A polygon whose corners cannot be read is skipped and does not appear in the result.
    if (!corners.Read(in, i)) continue;
    const KVector3& c = corners.centre;
    // The range amount is weighted by the region at the polygon's centre. For example, an amount
    // of 0.8 with a weight of 0.5 leaves a life of 0.6.
    const float amount = amounts[size_t(i)] * data.Weight(c.x, c.y, c.z);
    const float life = 1.0f - amount;
    // A dead polygon is dropped; its copies go with the corners.
    if (!(life > 0.0f)) continue;
    // Interpolates from deadScale at life 0 to 1 at full life. With deadScale 0.2 and life 0.5, s
    // is 0.6. The opacity on the next line works the same way.
    const float s = (1.0f - data.deadScale) * life + data.deadScale;
    const float o = (1.0f - data.deadOpacity) * life + data.deadOpacity;
    for (int j = 0; j < corners.count; ++j) {
      K3Vertex* v = corners.vertices[j];
      // Each corner moves toward the centre by the factor s, so s = 1 leaves the corner in place.
      v->position = KVector3(c.x + (v->position.x - c.x) * s, c.y + (v->position.y - c.y) * s,
                             c.z + (v->position.z - c.z) * s);
      v->color *= o;
    }
    corners.AddTo(*this, in.GetPoly(i)->material);
  }
}

KEffectKill3D::KEffectKill3D() {
  parameters.AddRegion3D(reinterpret_cast<void**>(&data.region), "Region", 2, KPFL_MainInput);
  parameters.AddChapter("Kill");
  parameters.AddSlider(&data.deadOpacity, 0.0f, "Dead Opacity", KId("DOpa"), 0, 0.0, 1.0);
  parameters.AddSlider(&data.deadScale, 1.0f, "Dead Scale", KId("DSca"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddChapter("Range");
  data.range.ParameterListAdd(parameters);
}

const char* KEffectKill3D::Category() { return "Talvix\\3D"; }

const char* KEffectKill3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Kil";
    case KPN_Help: return "Kills (part of) an object";
    default: return "Kill 3D";
  }
}

K3Object* KEffectKill3D::ProcessGeometry(K3Object* mesh) {
  // The mesh is set only for the constructor and cleared afterwards.
  data.input = mesh;
  K3Object* result = new K3ObjectKill(data);
  data.input = nullptr;
  return result;
}
