#pragma once
// The "Seamless Loop" tool: a clip becomes a loop of a given length by cross-dissolving the end of
// the loop into frames from before its start.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectSeamlessLoop : public KEffectPixel {
 public:
  int loopLength = 100;
  int dissolveLength = 25;
  int fadeType = 0;
  float mix = 0.0f;
  float keep = 1.0f;
  // 16.16 fixed point.
  int mix16 = 0;
  int keep16 = 65536;
  // What AffectInputs last heard of the two lengths.
  int lastLoop = 100;
  int lastDissolve = 25;
  bool loopSeen = false;
  bool dissolveSeen = false;

  KEffectSeamlessLoop();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* src) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* src) override;
};
