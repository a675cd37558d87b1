#pragma once
// Random: a seeded value between a minimum and a maximum, new every frame or every n frames with
// steps or interpolation between the drawn values.
#include "KEffectNumber.h"
#include "KMessage.h"
#include "KProcessNameType.h"

class KEffectNumberRandom : public KEffectNumber {
 public:
  float minimum = 0.0f, maximum = 1.0f;
  int seed = 1234;
  bool everyFrame = true;
  float period = 5.0f;
  int interpolation = 1;

  KEffectNumberRandom();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // The number at time t (frames).
  float ValueAt(float t) const;
};
