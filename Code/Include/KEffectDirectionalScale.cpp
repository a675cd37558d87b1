/*
 * Warps the image by scaling it along an axis and across it about a centre. Init fixes the
 * per-render factors ka and ko and the axis direction. F then maps each output point to the source
 * point it reads. With "Scale all" off, only points on the positive side of the axis are moved.
 */
#include "KEffectDirectionalScale.h"

#include <cmath>

#include "KWarpMath.h"

KEffectDirectionalScale::KEffectDirectionalScale() {
  parameters.AddChapter("Directional Scale");
  parameters.AddCheckbox(&scaleAll, false, "Scale all", KId("SAll"), 0, 1);
  parameters.AddPoint(&center, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddAngle(&angle, 0.0f, "Axis angle", KId("Angl"), KPFL_Viewer | KPFL_CentredAngle, KAT_Radians);
  parameters.AddSlider(&sizeAlong, 5.0f, "Size along axis", KId("Size"), KPFL_SoftMaximum, 0.0, 10.0);
  parameters.AddSlider(&sizeOther, 1.0f, "Size in other direction", KId("SizY"), KPFL_SoftMaximum, 0.0, 10.0);
}

const char* KEffectDirectionalScale::Category() { return "Talvix\\Image Warp"; }

const char* KEffectDirectionalScale::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "DSc";
    default: return "Directional Scale";
  }
}

bool KEffectDirectionalScale::Init(KImage* source) {
  KEffectWarp::Init(source);
  ka = KWarpSize(sizeAlong);
  ko = KWarpSize(sizeOther);
  normal.Set(std::cos(angle), std::sin(angle));
  return true;
}

bool KEffectDirectionalScale::F(KVector2& s, const KVector2& x) {
  const KVector2 d = x - center;
  // Points on the dividing line itself, and a NaN product, also fall to the identity.
  if (!scaleAll && !(normal * d > 0.0f)) {
    s = x;
    return true;
  }
  // Rotating by -angle puts the axis on u; each component is divided by its factor, then rotated
  // back about the centre.
  const KVector2 uv = KRotated(d, -angle);
  s = KRotated(KVector2(uv.x / ka, uv.y / ko), angle) + center;
  return true;
}
