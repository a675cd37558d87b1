#pragma once
// Small per-pixel helpers the row runners share: which channels the switches let through,
// bringing an effect's integer result into the pixel's range, and summing sub-samples.
#include <Dovado/Types.h>

#include <cstdint>

#include "KColor.h"
#include "KProcessImageData.h"

namespace KPixelOps {

struct ChannelMask {
  bool r, g, b, a;
  explicit ChannelMask(const KProcessImageData& d) : r(d.red), g(d.green), b(d.blue), a(d.alpha) {}
};

// The switched-on channels of to take from's values.
template <class P>
inline void Replace(P& to, const P& from, const ChannelMask& m) {
  if (m.r) to.R = from.R;
  if (m.g) to.G = from.G;
  if (m.b) to.B = from.B;
  if (m.a) to.A = from.A;
}

// The switched-off channels of to take from's values.
template <class P>
inline void Keep(P& to, const P& from, const ChannelMask& m) {
  if (!m.r) to.R = from.R;
  if (!m.g) to.G = from.G;
  if (!m.b) to.B = from.B;
  if (!m.a) to.A = from.A;
}

// Two 32-bit words as they lie in memory one after the other, first word first.
inline uint64_t Pair(uint32_t first, uint32_t second) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return uint64_t(first) << 32 | second;
#else
  return uint64_t(second) << 32 | first;
#endif
}

inline uint32_t Limit(int32_t v) { return v < 0 ? 0u : (v > 65535 ? 65535u : uint32_t(v)); }
inline uint32_t Limit(uint32_t v) { return v > 65535u ? 65535u : v; }

// An integer colour result as a pixel; values outside 0..65535 would wrap or overflow the
// post-multiplication, so they are clamped.
inline void Assign(Dovado::Pixel& p, const KColor32& c) {
  p.R = Limit(c.r);
  p.G = Limit(c.g);
  p.B = Limit(c.b);
  p.A = Limit(c.a);
}

inline void Assign(Dovado::FltPixel& p, const KColor& c) {
  p.R = c.r;
  p.G = c.g;
  p.B = c.b;
  p.A = c.a;
}

inline void LimitChannels(Dovado::Pixel& p) {
  p.R = Limit(p.R);
  p.G = Limit(p.G);
  p.B = Limit(p.B);
  p.A = Limit(p.A);
}
inline void LimitChannels(Dovado::FltPixel&) {}

// Sums of sub-samples: unsigned integers on the integer path, floats on the float path.
template <class P>
struct Sum;

template <>
struct Sum<Dovado::Pixel> {
  uint32_t r = 0, g = 0, b = 0, a = 0;
  void Add(const Dovado::Pixel& p) {
    r += p.R;
    g += p.G;
    b += p.B;
    a += p.A;
  }
  // The average by truncating division.
  void Average(Dovado::Pixel& p, int count) const {
    const uint32_t n = uint32_t(count);
    p.R = r / n;
    p.G = g / n;
    p.B = b / n;
    p.A = a / n;
  }
};

template <>
struct Sum<Dovado::FltPixel> {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
  void Add(const Dovado::FltPixel& p) {
    r += p.R;
    g += p.G;
    b += p.B;
    a += p.A;
  }
  void Average(Dovado::FltPixel& p, int count) const {
    const float n = float(count);
    p.R = r / n;
    p.G = g / n;
    p.B = b / n;
    p.A = a / n;
  }
};

}  // namespace KPixelOps
