#pragma once
// The "Boolean" shape tool: the intersection, union, difference or exclusive or of "Shape1" with
// the whole of "Shape2".
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeBoolean : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectBooleanData record;

  KEffectShapeBoolean();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sBoolean", "sBol", "Combines shapes by union, difference or intersection");
  }

  KShapeGroup* FShape() override;
};
