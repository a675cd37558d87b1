#pragma once
// The "Hue/Saturation" tool: a colour correction in the HLS model. The hue is shifted (or set,
// with "Colorize"), saturation and lightness are scaled and offset; "Lightness Add" raises alpha
// as well.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectHueSaturation : public KEffectColor {
 public:
  // 0 to 1 is one full turn of the hue.
  float hue = 0.0f;
  float saturationMultiply = 1.0f;
  float saturationAdd = 0.0f;
  float lightnessMultiply = 1.0f;
  float lightnessAdd = 0.0f;
  bool colorize = false;

  KEffectHueSaturation();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // False, so that the image is copied untouched, when the settings change nothing.
  bool Init(KImage* source) override;
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;
};
