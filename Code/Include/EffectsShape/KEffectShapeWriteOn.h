#pragma once
// The "Write On" shape tool: the part of the contours between the range's ends, shifted along them.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeWriteOn : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectWriteOnData record;

  KEffectShapeWriteOn();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sWriteOn", "sWri", "Shape WriteOn");
  }

  KShapeGroup* FShape() override;
};
