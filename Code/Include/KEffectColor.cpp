/*
 * Converts the 32-bit colour to float, maps it with the float F and converts it back.
 */
#include "KEffectColor.h"

KColor32 KEffectColor::F(const KColor32& c) {
  KColor in;
  in = c;
  KColor32 out;
  out = F(in);
  return out;
}
