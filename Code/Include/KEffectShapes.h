#pragma once
// The "Shapes" tool: sets of soft, optionally dotted, concentric circles or squares.
#include "KEffectLineSets.h"
#include "KProcessNameType.h"

class KEffectShapes : public KEffectLineSets {
 public:
  KEffectShapes() { Declare(true); }

  static const char* Category();
  static const char* Name(KProcessNameType which);
};
