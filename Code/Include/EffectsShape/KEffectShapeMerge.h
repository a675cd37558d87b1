#pragma once
// The "Merge" shape tool: the lists of "Shape1" followed by those of "Shape2".
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeMerge : public KEffectShape {
 public:
  KShapeGroup* shape1 = nullptr;
  KShapeGroup* shape2 = nullptr;

  KEffectShapeMerge();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sMerge", "sMrg", "Shape Merge");
  }

  KShapeGroup* FShape() override;
};
