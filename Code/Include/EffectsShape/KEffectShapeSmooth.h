#pragma once
// The "Smooth" shape tool: every contour with its corners rounded into curves.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeSmooth : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  float smooth = 1.0f;
  float curvature = 1.0f;

  KEffectShapeSmooth();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sSmooth", "sSmo", "Shape Smooth");
  }

  KShapeGroup* FShape() override;
};
