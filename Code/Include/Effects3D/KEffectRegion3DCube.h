#pragma once
// "rCube": a soft cube region (see KRegion3D for how its softness applies).
#include "Effects3D/KEffectRegion3DPrimitive.h"
#include "KProcessNameType.h"

class KEffectRegion3DCube : public KEffectRegion3DPrimitive {
 public:
  KEffectRegion3DCube();

  static const char* Category();
  static const char* Name(KProcessNameType which);
};
