#pragma once
// The runner of threads effects: the effect decides how many steps there are, how many chunks
// each step has and what a chunk does with the images.
#include "KProcessImage.h"

class KEffectThreads;

class KProcessImageThreads : public KProcessImage {
 public:
  KProcessImageThreads(KImage* source, KImage** destination, KEffectThreads* effect, KProcessImageData& data);

  int GetStepCount() override;
  int GetThreadCount(int pass) override;
  void DoThread(int chunk, int pass) override;

 private:
  KEffectThreads* Effect() const;
};
