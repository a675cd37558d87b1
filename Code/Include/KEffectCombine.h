#pragma once
// The "Combine" tool: a weighted sum of the second image over the input, under it, and the
// alpha-weighted average of both, divided by the sum of the weights.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectCombine : public KEffectPixel {
 public:
  float additive = 1.0f;
  int sumOfFractions = 0;
  float merge = 1.0f;
  float mergeUnder = 0.0f;
  float average = 0.0f;
  KImage* combineImage = nullptr;

  KEffectCombine();
  ~KEffectCombine();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  float m_Total = 1.0f;
  KImage* m_Resized = nullptr;
};
