#pragma once
// "rSphere": a soft sphere region (see KRegion3D for how its softness applies).
#include "Effects3D/KEffectRegion3DPrimitive.h"
#include "KProcessNameType.h"

class KEffectRegion3DSphere : public KEffectRegion3DPrimitive {
 public:
  KEffectRegion3DSphere();

  static const char* Category();
  static const char* Name(KProcessNameType which);
};
