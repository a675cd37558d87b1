#pragma once
// Motion between the current and the previous frame, measured by optical flow and written into
// the velocity channels of the output; colour and alpha stay as they were. Carried without a menu
// entry.
#include "KEffectThreads.h"

class KEffectVectorFlow : public KEffectThreads {
 public:
  int levels = 4;
  int iterations = 2;
  bool useEstimate = false;
  float lambda = 30.0f;

  KEffectVectorFlow();

  bool GetFlag(KProcessFlag flag) override;
  // Input 0 reads frames time, time - 1 and time + 1 (the last is fetched and not used).
  int GetInputTimes(unsigned input, float time, float* times) override;
  // False without the current and the previous frame, or when they differ in size.
  bool Init(KImage* source) override;
  int ThreadCount(int) override { return 1; }
  void F(int step, int thread, KImage* in, KImage* out) override;
};
