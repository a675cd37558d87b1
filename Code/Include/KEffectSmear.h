#pragma once
// The "Smear" tool: each pixel becomes a weighted sum of the pixels that follow it along its row
// or column, with weights read from a curve.
#include <vector>

#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KLookUpTable;

class KEffectSmear : public KEffectPixel {
 public:
  int direction = 0;
  float length = 0.1f;
  float normalize = 1.0f;
  KLookUpTable* shape = nullptr;

  KEffectSmear();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  const std::vector<float>& Weights() const { return m_Weights; }

 private:
  float m_L = 0.0f;
  std::vector<float> m_Weights;

  // The samples of pixel (x, y): how many, and the step between them.
  int Walk(int x, int y, int& dx, int& dy) const;
};
