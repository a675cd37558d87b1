#pragma once
// The "Resample" shape tool: every contour as points spaced "Distance" apart along it.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeResample : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectResampleData record;

  KEffectShapeResample();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sResample", "sRes", "Shape Resample");
  }

  KShapeGroup* FShape() override;
};
