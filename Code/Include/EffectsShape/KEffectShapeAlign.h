#pragma once
// Shape Align: the input grown (positive) or shrunk (negative) by "Align X Position"; the other
// Align settings are declared and do not enter the result. Carried, not offered.
#include "EffectsShape/KEffectShape.h"

class KEffectShapeAlign : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  bool alignX = false;
  float alignXPosition = 0.0f;
  float alignXAmount = 1.0f;
  bool alignY = true;
  float alignYPosition = -1.0f;
  float alignYAmount = 1.0f;

  KEffectShapeAlign();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) { return KShapeToolName(which, "sAlign", "sAli", "Shape Align"); }

  KShapeGroup* FShape() override;
};
