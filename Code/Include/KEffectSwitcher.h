#pragma once
// The "Switcher" tool: passes its main input (index 0) or one of 32 numbered image inputs
// unchanged, and shows one free numbered input beyond the highest one in use.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectSwitcher : public KEffectThreads {
 public:
  static constexpr int kInputs = 32;

  int index = 0;
  KImage* inputs[kInputs] = {};
  char labels[kInputs][50] = {};
  // 0-based highest numbered input connected, and the value the inputs were last shown for.
  int used = 0;
  int shown = -1;

  KEffectSwitcher();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  // A numbered input replaces the output: a copy of it, or no image when it is not connected.
  void Done(KImage** out) override;
};
