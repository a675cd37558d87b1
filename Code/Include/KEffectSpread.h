#pragma once
// The "Spread" tool: fills transparent pixels ring by ring with the mean colour of their opaque
// neighbours, for a number of passes or until a pass fills nothing. Each pass reads the result of
// the one before; only the transparent pixels beside opaque ones (the front) can change, so a
// pass visits the front alone.
#include <vector>

#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectSpread : public KEffectThreads {
 public:
  int iterations = 128;
  // Owned copy of the input between Init and Done, filled pass by pass.
  KImage* buffer = nullptr;

  KEffectSpread();
  ~KEffectSpread();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* image) override;
  int StepCount() override { return 2; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

 private:
  struct Fill {
    int x;
    int y;
    Dovado::FltPixel p;
  };
  // Pixel indices of the front, and which pixels are in it.
  std::vector<int> m_Front;
  std::vector<char> m_InFront;

  void AddNeighboursToFront(int x, int y, std::vector<int>& front);
  bool Pass();
  void Release();
};
