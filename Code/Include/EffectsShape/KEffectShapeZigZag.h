#pragma once
// The "Zig Zag" shape tool: every segment of the contours broken into steps that swing from side to
// side by "Offset".
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeZigZag : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  int type = 0;
  int steps = 3;
  float distance = 0.01f;
  float offset = 0.01f;

  KEffectShapeZigZag();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sZigZag", "sZZ", "Shape ZigZag");
  }

  KShapeGroup* FShape() override;
};
