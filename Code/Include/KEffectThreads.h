#pragma once
// Effects that split their work themselves: a number of steps, each of some number of chunks,
// every chunk reading and writing the images on its own (the threads runner). Chunks of one step
// may run at once and write only what their step and chunk own.
#include "KEffectImage.h"

class KEffectThreads : public KEffectImage {
 public:
  int ProcessType() override { return 7; }
  virtual int StepCount() { return 1; }
  virtual int ThreadCount(int) { return 1; }
  virtual void F(int step, int thread, KImage* in, KImage* out) = 0;
};
