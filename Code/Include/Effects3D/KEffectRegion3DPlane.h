#pragma once
// "rPlane": a half-space: every point with z at or above 0 in region space (see KRegion3D for how its softness applies).
#include "Effects3D/KEffectRegion3DPrimitive.h"
#include "KProcessNameType.h"

class KEffectRegion3DPlane : public KEffectRegion3DPrimitive {
 public:
  KEffectRegion3DPlane();

  static const char* Category();
  static const char* Name(KProcessNameType which);
};
