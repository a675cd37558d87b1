#pragma once
// Effects that compute every destination pixel on their own, reading the source as they like
// (the pixel runner). An effect overrides at least one form: each base form converts through
// the other.
#include <Dovado/Types.h>

#include "KEffectImage.h"

class KEffectPixel : public KEffectImage {
 public:
  int ProcessType() override { return 4; }
  virtual Dovado::Pixel F(int x, int y, KImage* in);
  virtual Dovado::FltPixel FFlt(int x, int y, KImage* in);
};
