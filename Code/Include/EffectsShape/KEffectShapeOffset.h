#pragma once
// The "Offset" shape tool: "Number" rings offset by multiples of "Offset" on one or both sides of
// every contour, with or without the original.
#include "EffectsShape/KEffectShape.h"
#include "KShapeEffectData.h"

class KEffectShapeOffset : public KEffectShape {
 public:
  KShapeGroup* shape = nullptr;
  KShapeEffectReplicateData record;
  // Rings a side beyond the slider's range are made up to this count, so a typed number cannot stall
  // a render.
  static constexpr int kMaxNumber = 256;

  KEffectShapeOffset();

  static const char* Category() { return "Talvix\\Shape"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sOffset", "sOff", "Shape Offset");
  }

  KShapeGroup* FShape() override;
};
