#pragma once
// The "Vector Time" tool: retimes footage. For a source time between two frames it moves both
// neighbouring frames along their motion vectors (velocity channels, full-resolution pixels per
// frame) to the in-between instant and cross-dissolves them by the fraction of the time.
#include <cstdint>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectVectorTime : public KEffectThreads {
 public:
  enum Adjust { kNot = 0, kTimeSpeed = 1, kTimeStretch = 2 };

  int adjust = kNot;
  float speed = 1.0f;
  float sourceTime = 0.0f;

  KEffectVectorTime();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int ThreadCount(int) override { return height; }
  void F(int step, int y, KImage* source, KImage* destination) override;

  // Set by Init.
  float velocityFactor = 1.0f;
  bool hasVectors = false;
  float k = 1.0f;
  float phase = 0.0f;
  float phaseRest = 1.0f;
  uint32_t w0 = 65535;
  uint32_t w1 = 0;

 private:
  // The source time of a render time.
  float SourceTime(float time) const;
  template <class P>
  void Row(int y, KImage* destination) const;
};
