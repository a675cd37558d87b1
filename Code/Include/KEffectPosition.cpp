#include "KEffectPosition.h"

#include <cstring>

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

namespace {

inline uint16_t Clamped(uint32_t v) { return uint16_t(v > 65535u ? 65535u : v); }

}  // namespace

// F's argument gets its four channels with one wide store: F copies its argument with wide loads,
// which four narrow stores would make wait. Its result is read channel by channel, as F writes it.
void KEffectPosition::FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count) {
  Dovado::Pixel p;
  for (int i = 0; i < count; ++i) {
    const uint32_t channels[4] = {from[i].R, from[i].G, from[i].B, from[i].A};
    std::memcpy(static_cast<void*>(&p), channels, sizeof channels);
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    KVector2 position = positions[i];
    const Dovado::Pixel q = F(p, position);
    to[i].R = Clamped(q.R);
    to[i].G = Clamped(q.G);
    to[i].B = Clamped(q.B);
    to[i].A = Clamped(q.A);
  }
}

void KEffectPosition::FRun(const KColor* from, KColor* to, const KVector2* positions, int count) {
  Dovado::FltPixel p;
  for (int i = 0; i < count; ++i) {
    const float channels[4] = {from[i].r, from[i].g, from[i].b, from[i].a};
    std::memcpy(static_cast<void*>(&p), channels, sizeof channels);
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    KVector2 position = positions[i];
    const Dovado::FltPixel q = F(p, position);
    to[i].r = q.R;
    to[i].g = q.G;
    to[i].b = q.B;
    to[i].a = q.A;
  }
}
