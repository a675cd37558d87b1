#pragma once
// Effects that compute a pixel from the source pixel at the same place and the pixel's
// normalised position (the position runner). An effect overrides at least one form: each base
// form converts through the other.
#include <Dovado/Types.h>

#include "KColor.h"
#include "KEffectImage.h"
#include "KVector.h"

class KEffectPosition : public KEffectImage {
 public:
  int ProcessType() override { return 5; }
  virtual Dovado::Pixel F(Dovado::Pixel& p, KVector2& position);
  virtual Dovado::FltPixel F(Dovado::FltPixel& p, KVector2& position);

  // F over a run of pixels that carry only the four colour channels: to[i] gets the colour of
  // F(from[i], positions[i]), integer results clamped to 0..65535 as the runner clamps F's; the
  // further channels of F's argument are zero. to may be from. The runner hands plain rows over
  // in runs; these go through F pixel by pixel, and an effect may override them to work through
  // a run faster, to the same results.
  virtual void FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count);
  virtual void FRun(const KColor* from, KColor* to, const KVector2* positions, int count);
};
