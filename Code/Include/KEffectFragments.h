#pragma once
// The "Fragments" tool: splits the image into the connected regions where a chosen channel lies
// within a range, and fades them in and out one after another by the range animation; fragments
// can be limited by size.
#include "KEffectThreads.h"
#include "KGrowData.h"
#include "KImageMap.h"
#include "KProcessNameType.h"

class KEffectFragments : public KEffectThreads {
 public:
  KImageMapFltData record;
  float sizeMinimum = 0.0f;
  float sizeMaximum = 1.0f;
  KGrowData grow;
  // Owned; made by step 0, deleted by Done.
  KImageMapFlt* map = nullptr;
  KGrow* table = nullptr;

  KEffectFragments();
  ~KEffectFragments();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int StepCount() override { return 2; }
  int ThreadCount(int step) override { return step == 0 ? 1 : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  // Pixel counts by fragment, counted in step 0.
  std::vector<long long> m_Sizes;
  void Release();
};
