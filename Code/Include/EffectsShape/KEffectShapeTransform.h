#pragma once
// The "Transform" shape tool: a copy of its input moved, rotated and scaled by "Transform".
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeTransform : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;

  KEffectShapeTransform();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sTransform", "sXf", "Shape Transform");
  }

  KShapeGroup* FShape() override;
};
