#pragma once
// The "Pack" tool: packs items into the free area of its input (where the chosen channel is above
// 0.5) and draws them as a new image on transparent black.
#include "KEffectPackData.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectPack : public KEffectThreads {
 public:
  // Rows a drawing task owns at least.
  static constexpr int kBandRows = 16;

  KEffectPackData pack;

  KEffectPack();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* image) override;
  int StepCount() override { return 2; }
  // Step 0 clears; step 1 draws in bands of rows. Every band draws every item in order, clipped
  // to its rows, so the image is the one of drawing the items one after another on one thread,
  // at any worker count.
  int ThreadCount(int step) override { return step == 0 ? 1 : (height + kBandRows - 1) / kBandRows; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** images) override;
};
