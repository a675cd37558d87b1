#pragma once
// The "Spread" tool: fills transparent pixels ring by ring with the mean colour of their opaque
// neighbours, for a number of passes or until a pass fills nothing.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectSpread : public KEffectThreads {
 public:
  int iterations = 128;
  // Owned copies of the input between Init and Done; latest holds the newest result.
  KImage* buffers[2] = {nullptr, nullptr};
  int latest = 0;

  KEffectSpread();
  ~KEffectSpread();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* image) override;
  int StepCount() override { return 2; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

  // One pass from one buffer to the other; false when no pixel was filled.
  static bool Pass(const KImage& from, KImage& to);

 private:
  void Release();
};
