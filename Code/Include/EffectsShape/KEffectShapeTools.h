#pragma once
// The "Tools" shape tool: moves the start of every contour along it, then keeps, closes, opens or
// swaps the contours.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeTools : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  float startOffset = 0.0f;
  int openClose = 0;

  KEffectShapeTools();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sTools", "sTls", "Shape Tools");
  }

  KShapeGroup* FShape() override;
};
