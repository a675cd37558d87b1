#pragma once
// The "Invert" tool: inverts each channel, the brightness (keeping the hue) or the hue (keeping
// the brightness); alpha is inverted in every mode.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectInvert : public KEffectColor {
 public:
  // The items of "Type"; they are also the modes of the colours' Inverse.
  enum Type { kColor = 0, kLuminance = 1, kHue = 2 };

  int type = kColor;

  KEffectInvert();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KColor32 F(const KColor32& c) override { return c.Inverse(type); }
  KColor F(const KColor& c) override { return c.Inverse(type); }
};
