#pragma once
// The "Seamless" tool: the image zoomed in slightly, each border strip cross-faded with the strip
// from the opposite side, so that it tiles without a seam.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectSeamless : public KEffectPixel {
 public:
  int lock = 0;
  float fractionH = 0.05f;
  float fractionV = 0.05f;
  // Made in Init.
  float zoomH = 1.0f;
  float zoomV = 1.0f;
  float centerX = 0.0f;
  float centerY = 0.0f;

  KEffectSeamless();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* src) override;

 private:
  KVector2 Zoomed(float x, float y) const {
    return KVector2((x - centerX) * zoomH + centerX, (y - centerY) * zoomV + centerY);
  }
  // The weight of the pixel itself against its horizontal partner (1: no partner), and the
  // partner's column.
  float Horizontal(int x, float& partnerX) const;
};
