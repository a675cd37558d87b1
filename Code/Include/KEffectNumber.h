#pragma once
// Effects whose result is one host number.
#include "KEffect.h"

class KEffectNumber : public KEffect {
 public:
  float number = 0.0f;

  KEffectNumber() { outputs.AddFloat(&number, "Number", KId("PFlt"), 1); }
  int ProcessType() override { return 8; }
};
