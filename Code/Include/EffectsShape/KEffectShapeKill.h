#pragma once
// The "Kill" shape tool: removes the segments of every contour whose direction or length lies
// outside the given ranges.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeKill : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectKillData record;

  KEffectShapeKill();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sKill", "sKil", "Shape Kill");
  }

  KShapeGroup* FShape() override;
};
