// Bilinear point samplers at 16.16 fixed-point positions. Pixel centres lie at whole positions,
// so the integer part of a position is the left (lower) neighbour and the fraction the weight of
// the right (upper) one. Runners call these per pixel from many threads: no allocation, no locks,
// and the interior takes no per-tap edge tests.
#include <cstring>
#include <type_traits>

#include "Dovado/Image.h"

namespace Dovado {

namespace {

// Taps outside a black-edged image read this: transparent black in every channel of either
// storage. Large enough for the widest pixel (16 bytes of colour and five further channels).
constexpr uint8_t kBlackPixel[64] = {};

inline int WrapIndex(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}
inline int ClampIndex(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// The integer interpolation runs on two channels at once, one in each 32-bit half of a 64-bit
// word: with a, b <= 65535 the rounded sum a (65536 - f) + b f + 32768 stays below 2^32, so the
// halves never carry into each other.
constexpr uint64_t kHalves = 0x0000800000008000ull, kLowWords = 0x0000FFFF0000FFFFull;

inline uint64_t Lerp16x2(uint64_t a, uint64_t b, uint64_t f) { return ((a * (65536u - f) + b * f + kHalves) >> 16) & kLowWords; }

// A stored 16-bit RGBA pixel as (R, G) and (B, A) pairs.
inline void LoadPairs(const uint8_t* at, uint64_t& rg, uint64_t& ba) {
  uint64_t v;
  std::memcpy(&v, at, sizeof v);
  rg = (v & 0xFFFFu) | ((v & 0xFFFF0000u) << 16);
  ba = ((v >> 32) & 0xFFFFu) | ((v >> 16) & 0xFFFF00000000ull);
}

inline float LerpF(float a, float b, float w) { return a + (b - a) * w; }

struct Colour4 {
  float v[4];
};

inline Colour4 LoadColour(const uint8_t* at, bool isFloat) {
  Colour4 c;
  if (isFloat) {
    std::memcpy(c.v, at, sizeof c.v);
  } else {
    uint16_t s[4];
    std::memcpy(s, at, sizeof s);
    for (int i = 0; i < 4; ++i) c.v[i] = float(s[i]);
  }
  return c;
}

inline Colour4 BlendColour(const uint8_t* const t[4], bool isFloat, float wx, float wy) {
  const Colour4 a = LoadColour(t[0], isFloat), b = LoadColour(t[1], isFloat);
  const Colour4 c = LoadColour(t[2], isFloat), d = LoadColour(t[3], isFloat);
  Colour4 out;
  for (int i = 0; i < 4; ++i) out.v[i] = LerpF(LerpF(a.v[i], b.v[i], wx), LerpF(c.v[i], d.v[i], wx), wy);
  return out;
}

inline float LoadExtra(const uint8_t* at, int offset) {
  float v;
  std::memcpy(&v, at + offset, sizeof v);
  return v;
}

}  // namespace

template <class P, int Edge>
void Image::SampleBilinear(int32_t x, int32_t y, P& p) const {
  // Arithmetic shifts floor negative positions; the masks give the fraction toward +infinity.
  const int ix = x >> 16, iy = y >> 16;
  const uint32_t fx = uint32_t(x) & 0xFFFFu, fy = uint32_t(y) & 0xFFFFu;
  const uint8_t* t[4];
  if (ix >= 0 && iy >= 0 && ix < Width - 1 && iy < Height - 1) {
    t[0] = m_Data + size_t(iy) * m_RowStride + size_t(ix) * size_t(m_PixelStride);
    t[1] = t[0] + m_PixelStride;
    t[2] = t[0] + m_RowStride;
    t[3] = t[2] + m_PixelStride;
  } else {
    int xs[2], ys[2];
    bool inside[2][2] = {{true, true}, {true, true}};
    if (Edge == EM_Wrap) {
      xs[0] = WrapIndex(ix, Width);
      xs[1] = xs[0] + 1 == Width ? 0 : xs[0] + 1;
      ys[0] = WrapIndex(iy, Height);
      ys[1] = ys[0] + 1 == Height ? 0 : ys[0] + 1;
    } else if (Edge == EM_Duplicate) {
      xs[0] = ClampIndex(ix, Width);
      xs[1] = ClampIndex(ix + 1, Width);
      ys[0] = ClampIndex(iy, Height);
      ys[1] = ClampIndex(iy + 1, Height);
    } else {
      for (int i = 0; i < 2; ++i) {
        xs[i] = ix + i;
        ys[i] = iy + i;
      }
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
          inside[j][i] = xs[i] >= 0 && xs[i] < Width && ys[j] >= 0 && ys[j] < Height;
    }
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        t[j * 2 + i] = inside[j][i] ? m_Data + size_t(ys[j]) * m_RowStride + size_t(xs[i]) * size_t(m_PixelStride)
                                    : kBlackPixel;
  }

  const float wx = float(fx) * (1.0f / 65536.0f), wy = float(fy) * (1.0f / 65536.0f);
  if constexpr (std::is_same<P, Pixel>::value) {
    if (!IsFloat()) {
      uint64_t rg[4], ba[4];
      for (int k = 0; k < 4; ++k) LoadPairs(t[k], rg[k], ba[k]);
      const uint64_t outRG = Lerp16x2(Lerp16x2(rg[0], rg[1], fx), Lerp16x2(rg[2], rg[3], fx), fy);
      const uint64_t outBA = Lerp16x2(Lerp16x2(ba[0], ba[1], fx), Lerp16x2(ba[2], ba[3], fx), fy);
      p.R = uint32_t(outRG & 0xFFFFu);
      p.G = uint32_t(outRG >> 32);
      p.B = uint32_t(outBA & 0xFFFFu);
      p.A = uint32_t(outBA >> 32);
    } else {
      const Colour4 out = BlendColour(t, true, wx, wy);
      p.R = detail::FloatToInt16(out.v[0]); p.G = detail::FloatToInt16(out.v[1]);
      p.B = detail::FloatToInt16(out.v[2]); p.A = detail::FloatToInt16(out.v[3]);
    }
  } else {
    const Colour4 out = BlendColour(t, IsFloat(), wx, wy);
    const float k = IsFloat() ? 1.0f : 1.0f / 65535.0f;
    p.R = out.v[0] * k; p.G = out.v[1] * k; p.B = out.v[2] * k; p.A = out.v[3] * k;
  }

  if (m_Extra.empty()) {
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = p.NormX = p.NormY = p.NormZ = 0.0f;
    return;
  }
  float* extras[kExtraChannels] = {&p.VelX, &p.VelY, &p.PosX, &p.PosY, &p.PosZ, &p.NormX, &p.NormY, &p.NormZ};
  for (int i = 0; i < kExtraChannels; ++i) {
    const int o = m_ExtraOffset[i];
    *extras[i] = o < 0 ? 0.0f
                       : LerpF(LerpF(LoadExtra(t[0], o), LoadExtra(t[1], o), wx),
                               LerpF(LoadExtra(t[2], o), LoadExtra(t[3], o), wx), wy);
  }
}

void Image::SamplePixelB(int32_t x, int32_t y, Pixel& p) const { SampleBilinear<Pixel, EM_Black>(x, y, p); }
void Image::SamplePixelW(int32_t x, int32_t y, Pixel& p) const { SampleBilinear<Pixel, EM_Wrap>(x, y, p); }
void Image::SamplePixelD(int32_t x, int32_t y, Pixel& p) const { SampleBilinear<Pixel, EM_Duplicate>(x, y, p); }
void Image::SamplePixelB(int32_t x, int32_t y, FltPixel& p) const { SampleBilinear<FltPixel, EM_Black>(x, y, p); }
void Image::SamplePixelW(int32_t x, int32_t y, FltPixel& p) const { SampleBilinear<FltPixel, EM_Wrap>(x, y, p); }
void Image::SamplePixelD(int32_t x, int32_t y, FltPixel& p) const { SampleBilinear<FltPixel, EM_Duplicate>(x, y, p); }

}  // namespace Dovado
