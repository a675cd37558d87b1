#pragma once
// The "Trace Create" tool: the outline of the part of one channel of its image above "Threshold",
// as closed curves centred on the image centre, in units of the image width.
#include <cstdint>

#include "EffectsShape/KEffectShape.h"

class KImage;

class KEffectShapeTraceCreate : public KEffectShapeCreate {
 public:
  KImage* image = nullptr;
  int channel = 4;
  float threshold = 0.5f;
  int curvePrecision = 8;
  // Points the flattened curves may hold (curves x "Curve Precision"); past it the step fails
  // with a message.
  static constexpr int64_t kMaxPoints = int64_t(1) << 24;

  KEffectShapeTraceCreate();

  static const char* Category() { return "Talvix\\Shape Create"; }
  static const char* Name(KProcessNameType which) {
    return KShapeToolName(which, "sTrace Create", "sTraC", "Shape Trace Create");
  }

  KShapeGroup* FShape() override;
};
