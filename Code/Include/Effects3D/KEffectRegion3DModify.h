#pragma once
// "rModify": changes the membership of a region with brightness, contrast, an edge emphasis and,
// when "Use Shape" is on, a curve.
#include "Effects3D/KEffectRegion3D.h"
#include "KProcessNameType.h"

class KLookUpTable;

class KEffectRegion3DModify : public KEffectRegion3D {
 public:
  float brightness = 0.0f;
  float contrast = 1.0f;
  float edge = 0.0f;
  bool useShape = false;
  // Built from the "Shape" curve by the request every time.
  KLookUpTable* shapeCurve = nullptr;

  KEffectRegion3DModify();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
