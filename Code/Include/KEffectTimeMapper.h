#pragma once
// The "Time Mapper" tool: each output pixel comes from one of a run of consecutive input frames,
// chosen by one channel of a time-map image at that pixel, optionally blended between two
// neighbouring frames.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KImage;

class KEffectTimeMapper : public KEffectThreads {
 public:
  // Frame slots; every bound below follows from it.
  static constexpr int kSlots = 1024;
  static constexpr float kNoFrame = 1e10f;

  int mainTime = 0;
  float sourceTime = 0.0f;
  int offsetBlack = 0;
  int offsetWhite = 8;
  bool interpolate = true;
  int channel = 4;
  // The "Time map" input's image; the tool owns the wrapper.
  KImage* timeMap = nullptr;
  float times[kSlots] = {};
  int frameCount = 0;
  KImage* frames[kSlots] = {};
  KImage* lastFrame = nullptr;

  KEffectTimeMapper();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // The frames from base + black to base + white, one a step, each at its nearest half frame;
  // the slots after them ask for no frame.
  static void CalculateTimes(float* times, int& count, float base, float black, float white);

  int GetInputTimes(unsigned input, float time, float* times) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  int ThreadCount(int) override;
  bool Init(KImage* source) override;
  void F(int step, int thread, KImage* in, KImage* out) override;

 private:
  template <class P>
  void Row(int y, KImage* out) const;
};
