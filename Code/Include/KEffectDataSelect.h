#pragma once
// Data Select: Data Math under another class and name.
#include "KEffectDataMath.h"

class KEffectDataSelect : public KEffectDataMath {
 public:
  static const char* Name(KProcessNameType which);
};
