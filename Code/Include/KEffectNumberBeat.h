#pragma once
// Beat: an attack-decay-sustain-release envelope repeated every beat between a start and an end
// time, combined with a value from outside.
#include "KEffectNumber.h"
#include "KMessage.h"
#include "KProcessNameType.h"

class KEffectNumberBeat : public KEffectNumber {
 public:
  int rateType = 0;
  float frequency = 10.0f;
  float beatsPerMinute = 120.0f;
  float framesPerSecond = 25.0f;
  float start = 0.0f;
  float end = 1000.0f;
  bool roundEnd = true;
  float attack = 2.0f, decay = 2.0f, sustain = 2.0f, release = 2.0f;
  // Declared and read; the envelope is linear whatever it says.
  int interpolation = 1;
  float maximum = 1.0f, sustainValue = 0.5f, minimum = 0.0f;
  int combineType = 0;
  float combine = 0.0f;

  KEffectNumberBeat();

  static const char* Category() { return "Talvix"; }
  static const char* Name(KProcessNameType which);
  void ProcessData() override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

  // The envelope at time t (frames) before combining; also the number ProcessData gives with the
  // combine value 0 and "Add".
  float Envelope(float t);
};
