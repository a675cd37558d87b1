#pragma once
// The "Flur" tool: a radial streak blur. Each pixel is blended with the value one ring further in,
// first outward from the centre and then inward from the border. The walk is sequential by
// nature and runs as one task; pixels travel in the 16-bit form, float images included.
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectFlur : public KEffectThreads {
 public:
  enum Shape { kSquare = 0, kRound = 1, kAxial = 2 };

  KVector2 centre{0.5f, 0.5f};
  float length = 0.2f;
  int shape = kSquare;
  float exponent = 2.0f;
  // Derived by Init: the attenuation exponent and the decay.
  float attenuation = 0.5f;
  float decay = 1.0f;

  KEffectFlur();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
};
