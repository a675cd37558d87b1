#pragma once
// The "Color" tool: fades every colour toward one fixed colour by replacing it, or by adding,
// subtracting, multiplying or dividing by it, on all four channels.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectSolid : public KEffectColor {
 public:
  // The items of "Type", in their order.
  enum Type { kReplace = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4 };

  KColor color;
  int type = kReplace;
  // "Color" on the integer scale; derived in Init so that the integer path converts nothing.
  KColor32 color32;

  KEffectSolid();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;
};
