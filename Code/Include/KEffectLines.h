#pragma once
// The "Lines" tool: sets of soft, optionally dotted, parallel lines.
#include "KEffectLineSets.h"
#include "KProcessNameType.h"

class KEffectLines : public KEffectLineSets {
 public:
  KEffectLines() { Declare(false); }

  static const char* Category();
  static const char* Name(KProcessNameType which);
};
