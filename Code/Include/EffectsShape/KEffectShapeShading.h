#pragma once
// The "Shading" shape tool: a copy of its input whose lists all carry the tool's style. "Offset",
// "Mode Fill" and "Mode Pen" are shown but do not change the result.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeShading : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  float offset = 1.0f;
  int modeFill = 1;
  int modePen = 1;

  KEffectShapeShading();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sShading", "sSha", "Apply Shading to shape");
  }

  KShapeGroup* FShape() override;
};
