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
  // Inline, so that the colour runner can call them without the virtual dispatch.
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;
};

inline KColor KEffectSolid::F(const KColor& c) {
  KColor result = c;
  switch (type) {
    case kReplace: return color;
    case kAdd: return c + color;
    case kSubtract: return c - color;
    case kMultiply: result *= color; return result;
    case kDivide: result /= color; return result;
    // A type no item stands for (set by a script) leaves the colour alone.
    default: return c;
  }
}

inline KColor32 KEffectSolid::F(const KColor32& c) {
  KColor32 result;
  switch (type) {
    case kReplace: result = color32; break;
    case kAdd: result = c + color32; break;
    case kSubtract: result = c - color32; break;
    case kMultiply: result = c * color32; break;
    case kDivide: result = c / color32; break;
    default: return c;
  }
  result.Limit(0, 65535);
  return result;
}
