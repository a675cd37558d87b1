#pragma once
// Shape Replicate: declares its inputs and makes no group; its output is empty. Carried, not
// offered.
#include "EffectsShape/KEffectShape.h"

class KEffectShapeReplicate : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  int number = 2;
  float offset = 0.01f;
  int sides = 0;

  KEffectShapeReplicate();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sReplicate", "sRep", "Shape Replicate");
  }

  KShapeGroup* FShape() override { return nullptr; }
};
