#pragma once
// The "Grow" tool: reveals the input inside a band of growth distance, measured from up to 128
// seed points through the region where a chosen channel lies within a range.
#include "KEffectThreads.h"
#include "KImageMap.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectGrow : public KEffectThreads {
 public:
  static constexpr int kSeeds = KImageMapFltData::kMaxPoints;

  // In image widths as set; Init turns them into pixels.
  float growStart = 0.0f;
  float growEnd = 0.5f;
  float softnessStart = 0.01f;
  float softnessEnd = 0.01f;
  KImageMapFltData record;
  KString seedLabels[kSeeds];
  KString offsetLabels[kSeeds];
  // Owned; built by step 0, deleted by Done.
  KImageMapFlt* map = nullptr;

  KEffectGrow();
  ~KEffectGrow();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* image) override;
  int StepCount() override { return 2; }
  int ThreadCount(int step) override { return step == 0 ? 1 : height; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;
};
