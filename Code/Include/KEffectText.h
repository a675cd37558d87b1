#pragma once
// Effects whose result is one host text.
#include <Dovado/StringT.h>

#include "KEffect.h"

class KEffectText : public KEffect {
 public:
  Dovado::StringT<char> text;

  KEffectText() { outputs.AddText(&text, "Output", KId("PTxt"), 1); }
  int ProcessType() override { return 12; }
};
