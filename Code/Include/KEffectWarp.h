#pragma once
// Effects that map every destination position to the source position it samples (the inverse
// warp runner).
#include "KEffectImage.h"
#include "KVector.h"

class KEffectWarp : public KEffectImage {
 public:
  int ProcessType() override { return 2; }
  // Writes the source position that the destination position samples; false when none does.
  virtual bool F(KVector2& source, const KVector2& destination) = 0;
};
