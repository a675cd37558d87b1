/*
 * Lets a pixel effect supply only its integer or only its float form: each base form calls the
 * other and converts the four colour channels, passing velocity, position and normal through
 * unchanged, so a subclass must override at least one.
 */
#include "KEffectPixel.h"

#include "KColor.h"

Dovado::Pixel KEffectPixel::F(int x, int y, KImage* in) {
  const Dovado::FltPixel f = FFlt(x, y, in);
  Dovado::Pixel p;
  p.R = uint32_t(KColor32::FromFloat(f.R));
  p.G = uint32_t(KColor32::FromFloat(f.G));
  p.B = uint32_t(KColor32::FromFloat(f.B));
  p.A = uint32_t(KColor32::FromFloat(f.A));
  p.VelX = f.VelX;
  p.VelY = f.VelY;
  p.PosX = f.PosX;
  p.PosY = f.PosY;
  p.PosZ = f.PosZ;
  p.NormX = f.NormX;
  p.NormY = f.NormY;
  p.NormZ = f.NormZ;
  return p;
}

Dovado::FltPixel KEffectPixel::FFlt(int x, int y, KImage* in) {
  const Dovado::Pixel p = F(x, y, in);
  Dovado::FltPixel f;
  // Integer channels span 0 to 65535, so 65535 becomes 1.0 and 32768 about 0.5.
  f.R = float(p.R) / 65535.0f;
  f.G = float(p.G) / 65535.0f;
  f.B = float(p.B) / 65535.0f;
  f.A = float(p.A) / 65535.0f;
  f.VelX = p.VelX;
  f.VelY = p.VelY;
  f.PosX = p.PosX;
  f.PosY = p.PosY;
  f.PosZ = p.PosZ;
  f.NormX = p.NormX;
  f.NormY = p.NormY;
  f.NormZ = p.NormZ;
  return f;
}
