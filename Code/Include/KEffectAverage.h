#pragma once
// The "Average" tool: the mean of a run of frames of its input around a base time, with a step
// between frames; a missing frame counts as black or is left out.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectAverage : public KEffectPixel {
 public:
  static constexpr int kSlots = 128;
  enum MainTime { kFlowTime = 0, kTimeSpeed = 1, kTimeStretch = 2 };
  enum Missing { kBlack = 0, kIgnore = 1 };

  int mainTime = kFlowTime;
  float speed = 1.0f;
  float sourceTime = 0.0f;
  int frames = 8;
  int framesBefore = 0;
  int step = 1;
  bool includeCurrent = true;
  int missing = kBlack;

  KEffectAverage();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  template <class Pixel, class Sum>
  Pixel Mean(int x, int y, KImage* in) const;
  KImage* m_Frames[kSlots] = {};
  int m_Count = 0;
  int m_Divisor = 1;
};
