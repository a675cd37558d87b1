#pragma once
// Shape Duplicate: keeps the structure of its input and lays out no copies yet: for every shape
// an empty shape with its fill and pen settings. Carried, not offered.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeDuplicate : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectDuplicateData record;

  KEffectShapeDuplicate();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sDuplicate", "sDup", "Shape Duplicate");
  }

  KShapeGroup* FShape() override;
};
