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

// One axis of the integer interpolation, rounded: fits 32 bits since a, b <= 65535.
inline uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t f) { return (a * (65536u - f) + b * f + 32768u) >> 16; }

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
      uint16_t c[4][4];
      for (int k = 0; k < 4; ++k) std::memcpy(c[k], t[k], sizeof c[k]);
      p.R = Lerp16(Lerp16(c[0][0], c[1][0], fx), Lerp16(c[2][0], c[3][0], fx), fy);
      p.G = Lerp16(Lerp16(c[0][1], c[1][1], fx), Lerp16(c[2][1], c[3][1], fx), fy);
      p.B = Lerp16(Lerp16(c[0][2], c[1][2], fx), Lerp16(c[2][2], c[3][2], fx), fy);
      p.A = Lerp16(Lerp16(c[0][3], c[1][3], fx), Lerp16(c[2][3], c[3][3], fx), fy);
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
    p.VelX = p.VelY = p.PosX = p.PosY = p.PosZ = 0.0f;
    return;
  }
  float* extras[5] = {&p.VelX, &p.VelY, &p.PosX, &p.PosY, &p.PosZ};
  for (int i = 0; i < 5; ++i) {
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
