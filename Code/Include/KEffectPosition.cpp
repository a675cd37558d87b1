#include "KEffectPosition.h"

#include "KColor.h"

Dovado::Pixel KEffectPosition::F(Dovado::Pixel& p, KVector2& position) {
  Dovado::FltPixel in;
  in.R = float(p.R) / 65535.0f;
  in.G = float(p.G) / 65535.0f;
  in.B = float(p.B) / 65535.0f;
  in.A = float(p.A) / 65535.0f;
  const Dovado::FltPixel out = F(in, position);
  Dovado::Pixel result = p;
  result.R = uint32_t(KColor32::FromFloat(out.R));
  result.G = uint32_t(KColor32::FromFloat(out.G));
  result.B = uint32_t(KColor32::FromFloat(out.B));
  result.A = uint32_t(KColor32::FromFloat(out.A));
  return result;
}

Dovado::FltPixel KEffectPosition::F(Dovado::FltPixel& p, KVector2& position) {
  Dovado::Pixel in;
  in.R = uint32_t(KColor32::FromFloat(p.R));
  in.G = uint32_t(KColor32::FromFloat(p.G));
  in.B = uint32_t(KColor32::FromFloat(p.B));
  in.A = uint32_t(KColor32::FromFloat(p.A));
  const Dovado::Pixel out = F(in, position);
  Dovado::FltPixel result = p;
  result.R = float(out.R) / 65535.0f;
  result.G = float(out.G) / 65535.0f;
  result.B = float(out.B) / 65535.0f;
  result.A = float(out.A) / 65535.0f;
  return result;
}
