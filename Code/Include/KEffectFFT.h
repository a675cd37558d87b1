#pragma once
// Row spectrum: every row becomes the magnitude spectrum of its red channel over 1024 points,
// shown as grey with the source alpha. Columns from 1024 on are black. Carried, not offered.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectFFT : public KEffectThreads {
 public:
  static constexpr int kPoints = 1024;

  KEffectFFT();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // One chunk per row.
  int ThreadCount(int) override { return height; }
  void F(int step, int y, KImage* in, KImage* out) override;
};
