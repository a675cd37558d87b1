#pragma once
// "rMerge": a region combining two regions by union, intersection, sum, difference or exclusive
// membership. An unconnected input counts as membership 0.
#include "Effects3D/KEffectRegion3D.h"
#include "KProcessNameType.h"

class KEffectRegion3DMerge : public KEffectRegion3D {
 public:
  KRegion3D* second = nullptr;
  int combine = 0;

  KEffectRegion3DMerge();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
