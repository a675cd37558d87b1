#pragma once
// Effects that compute a pixel from the source pixel at the same place and the pixel's
// normalised position (the position runner). An effect overrides at least one form: each base
// form converts through the other.
#include <Dovado/Types.h>

#include "KEffectImage.h"
#include "KVector.h"

class KEffectPosition : public KEffectImage {
 public:
  int ProcessType() override { return 5; }
  virtual Dovado::Pixel F(Dovado::Pixel& p, KVector2& position);
  virtual Dovado::FltPixel F(Dovado::FltPixel& p, KVector2& position);
};
