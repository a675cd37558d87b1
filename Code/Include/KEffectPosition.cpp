/*
 * Gives position effects both pixel depths and a run form. Each depth's F rescales the pixel to
 * the other depth (integer 0 to 65535 against float 0 to 1) and calls the other F, so an effect
 * must override at least one of them. FRun unpacks plain four-channel colours into full pixels,
 * sends each through F and packs the result back.
 */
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
  // Starting from p keeps every channel besides the colour as it came in.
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

// Saturates F's integer results into 16 bits, so 70000 becomes 65535.
inline uint16_t Clamped(uint32_t v) { return uint16_t(v > 65535u ? 65535u : v); }

// A plain pixel of either depth: its four channels, and how F's result goes back into it.
template <class P>
struct Plain;

template <>
struct Plain<Dovado::Pixel> {
  using Stored = Dovado::Pixel64;
  using Channel = uint32_t;
  static void Channels(const Stored& s, Channel c[4]) {
    c[0] = s.R;
    c[1] = s.G;
    c[2] = s.B;
    c[3] = s.A;
  }
  static void Put(const Dovado::Pixel& q, Stored& s) {
    s.R = Clamped(q.R);
    s.G = Clamped(q.G);
    s.B = Clamped(q.B);
    s.A = Clamped(q.A);
  }
};

// Float results go back unclamped.
template <>
struct Plain<Dovado::FltPixel> {
  using Stored = KColor;
  using Channel = float;
  static void Channels(const Stored& s, Channel c[4]) {
    c[0] = s.r;
    c[1] = s.g;
    c[2] = s.b;
    c[3] = s.a;
  }
  static void Put(const Dovado::FltPixel& q, Stored& s) { s.Set(q.R, q.G, q.B, q.A); }
};

// F's argument gets its four channels with one wide store: F copies its argument with wide loads,
// which four narrow stores would make wait. Its result is read channel by channel, as F writes it.
template <class P>
void RunThroughF(KEffectPosition& effect, const typename Plain<P>::Stored* from, typename Plain<P>::Stored* to,
                 const KVector2* positions, int count) {
  P p;
  for (int i = 0; i < count; ++i) {
    typename Plain<P>::Channel channels[4];
    Plain<P>::Channels(from[i], channels);
    // This relies on P starting with its R, G, B and A channels, in that order and of the Channel
    // type.
    std::memcpy(static_cast<void*>(&p), channels, sizeof channels);
    // p is reused across the run, so the fields the copy does not reach are zeroed for every
    // pixel.
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    KVector2 position = positions[i];
    // F takes its arguments by non-const reference, hence the local copy of the position; from[i]
    // is read before to[i] is written, so to may equal from.
    Plain<P>::Put(effect.F(p, position), to[i]);
  }
}

}  // namespace

void KEffectPosition::FRun(const Dovado::Pixel64* from, Dovado::Pixel64* to, const KVector2* positions, int count) {
  RunThroughF<Dovado::Pixel>(*this, from, to, positions, count);
}

void KEffectPosition::FRun(const KColor* from, KColor* to, const KVector2* positions, int count) {
  RunThroughF<Dovado::FltPixel>(*this, from, to, positions, count);
}
