#pragma once
// Colour combine: every pixel with one colour by replace, add, subtract, multiply or divide,
// alpha included. Float images are left unclamped; integer ones are held to 0..65535. Carried,
// not offered.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectContrastize : public KEffectColor {
 public:
  enum Type { kReplace = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4 };

  int mode = kReplace;
  KColor color;
  KColor32 color32;

  KEffectContrastize();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;
};
