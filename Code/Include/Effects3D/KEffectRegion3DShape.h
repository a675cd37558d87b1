#pragma once
// "rShape": the 2-D shapes of the "Shape" input, extruded without end along z.
#include "Effects3D/KEffectRegion3DCreate.h"
#include "KProcessNameType.h"

class KShapeGroup;

class KEffectRegion3DShape : public KEffectRegion3DCreate {
 public:
  // The request's deep copy of the "Shape" input (an empty group when nothing is connected).
  KShapeGroup* shape = nullptr;
  int mapping = 0;

  KEffectRegion3DShape();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
