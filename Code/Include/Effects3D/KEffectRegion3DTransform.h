#pragma once
// "rTransform": places a region anew as a whole; "Invert" applies after the placement.
#include "Effects3D/KEffectRegion3D.h"
#include "KProcessNameType.h"

class KEffectRegion3DTransform : public KEffectRegion3D {
 public:
  KEffectRegion3DTransform();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
