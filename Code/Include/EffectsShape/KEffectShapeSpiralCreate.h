#pragma once
// The "Spiral Create" tool: an open polyline turning from "Angle Start" to "Angle End" in steps of
// "Angle Step" while its radius runs from "RadiusStart" to "RadiusEnd", optionally finished by one
// point that completes the last partial step.
#include "EffectsShape/KEffectShape.h"

class KEffectShapeSpiralCreate : public KEffectShapeCreate {
 public:
  // Turns so fine that they would need more points are made with a coarser step.
  static constexpr int kMaxPoints = 1000000;

  float radiusStart = 0.1f;
  float radiusEnd = 0.3f;
  float angleStart = 0.0f;
  float angleEnd = 720.0f;
  float angleStep = 20.0f;
  int angleEndType = 1;

  KEffectShapeSpiralCreate();

  static const char* Category() { return "Talvix\\Shape Create"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sSpiral Create", "sSpiC", "Shape Spiral Create");
  }

  KShapeGroup* FShape() override;
};
