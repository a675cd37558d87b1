#pragma once
// The two colour values and their conversions to and from host pixels and the HLS and HSV
// models. KColor is float RGBA with 1 as full intensity (values outside 0..1 are kept);
// KColor32 is integer RGBA with 65535 as full intensity and no clamping unless stated.
// Whether a colour is premultiplied is up to its producer.
// These run once per pixel: everything small is inline, nothing allocates, nothing is virtual.
#include <Dovado/Types.h>

#include <cmath>
#include <cstdint>

class KColor32;

// Channel index of the colour functions: 0 red, 1 green, 2 blue, 3 alpha, anything else the
// luminance 0.299 r + 0.587 g + 0.114 b.
class KColor {
 public:
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  KColor() = default;
  KColor(float R, float G, float B, float A) : r(R), g(G), b(B), a(A) {}
  explicit KColor(const Dovado::Pixel& p)
      : r(float(p.R) / 65535.0f), g(float(p.G) / 65535.0f), b(float(p.B) / 65535.0f), a(float(p.A) / 65535.0f) {}
  explicit KColor(const Dovado::FltPixel& p) : r(p.R), g(p.G), b(p.B), a(p.A) {}
  inline KColor& operator=(const KColor32& c);

  void Set(float R, float G, float B, float A) { r = R; g = G; b = B; a = A; }
  void Set(const Dovado::FltPixel& p) { Set(p.R, p.G, p.B, p.A); }

  KColor operator+(const KColor& o) const { return KColor(r + o.r, g + o.g, b + o.b, a + o.a); }
  KColor operator-(const KColor& o) const { return KColor(r - o.r, g - o.g, b - o.b, a - o.a); }
  KColor& operator+=(const KColor& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
  KColor& operator-=(const KColor& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
  KColor& operator*=(const KColor& o) { r *= o.r; g *= o.g; b *= o.b; a *= o.a; return *this; }
  // A zero channel of the divisor divides by 1: that channel keeps its value.
  KColor& operator/=(const KColor& o) {
    r = Divide(r, o.r);
    g = Divide(g, o.g);
    b = Divide(b, o.b);
    a = Divide(a, o.a);
    return *this;
  }
  KColor& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
  KColor& operator/=(float s) { r /= s; g /= s; b /= s; a /= s; return *this; }

  float Luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float Lightness() const { return (r + g + b) / 3.0f; }
  // The HLS lightness: (max + min) / 2.
  float Brightness() const { return (Max3() + Min3()) / 2.0f; }
  // Degrees from 0 to 360; -1 for a grey, which has no hue.
  float Hue() const;
  // The HLS saturation.
  float Saturation() const;

  float GetChannel(int i) const {
    switch (i) {
      case 0: return r;
      case 1: return g;
      case 2: return b;
      case 3: return a;
      default: return Luminance();
    }
  }
  KColor Difference(const KColor& o) const {
    return KColor(std::fabs(o.r - r), std::fabs(o.g - g), std::fabs(o.b - b), std::fabs(o.a - a));
  }
  float Difference(const KColor& o, int i) const { return std::fabs(GetChannel(i) - o.GetChannel(i)); }
  void Limit(float low, float high) {
    r = LimitChannel(r, low, high);
    g = LimitChannel(g, low, high);
    b = LimitChannel(b, low, high);
    a = LimitChannel(a, low, high);
  }
  KColor Maximum(const KColor& o) const {
    return KColor(r > o.r ? r : o.r, g > o.g ? g : o.g, b > o.b ? b : o.b, a > o.a ? a : o.a);
  }
  KColor Minimum(const KColor& o) const {
    return KColor(r < o.r ? r : o.r, g < o.g ? g : o.g, b < o.b ? b : o.b, a < o.a ? a : o.a);
  }

  // Mode 1 inverts the brightness and keeps the hue, mode 2 inverts the hue and keeps the
  // brightness, anything else inverts each channel; alpha always becomes 1 − a.
  KColor Inverse(int mode) const;
  // Shifts the HLS hue by hue (0..1 a full turn; sets it when setHue is non-zero) and scales and
  // offsets lightness and saturation, both clamped to 0..1. Alpha gains lightAdd.
  KColor CorrectHLS(float hue, float satAdd, float lightAdd, float satMul, float lightMul, int setHue) const;

 private:
  float Max3() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
  float Min3() const { return r < g ? (r < b ? r : b) : (g < b ? g : b); }
  static float Divide(float v, float d) { return float(double(v) / double(d == 0.0f ? 1.0f : d)); }
  static float LimitChannel(float v, float low, float high) { return v < low ? low : (v < high ? v : high); }
};

inline KColor operator*(float s, const KColor& c) { return KColor(s * c.r, s * c.g, s * c.b, s * c.a); }

class KColor32 {
 public:
  int32_t r = 0, g = 0, b = 0, a = 0;

  KColor32() = default;
  KColor32(int R, int G, int B, int A) : r(R), g(G), b(B), a(A) {}
  explicit KColor32(const Dovado::Pixel& p) : r(int32_t(p.R)), g(int32_t(p.G)), b(int32_t(p.B)), a(int32_t(p.A)) {}
  // Each channel clamped to 0..1, times 65535, truncated.
  KColor32& operator=(const KColor& c) {
    r = FromFloat(c.r);
    g = FromFloat(c.g);
    b = FromFloat(c.b);
    a = FromFloat(c.a);
    return *this;
  }

  void Set(int R, int G, int B, int A) { r = R; g = G; b = B; a = A; }
  void Set(const Dovado::Pixel& p) { *this = KColor32(p); }

  KColor32 operator-() const { return KColor32(-r, -g, -b, -a); }
  KColor32 operator+(const KColor32& o) const { return KColor32(r + o.r, g + o.g, b + o.b, a + o.a); }
  KColor32 operator-(const KColor32& o) const { return KColor32(r - o.r, g - o.g, b - o.b, a - o.a); }
  KColor32& operator+=(const KColor32& o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
  KColor32& operator-=(const KColor32& o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
  // Both count as fractions of full intensity: (this × other) / 65535 per channel, the product in
  // 64 bits and the quotient truncated toward zero.
  KColor32 operator*(const KColor32& o) const {
    return KColor32(Multiply(r, o.r), Multiply(g, o.g), Multiply(b, o.b), Multiply(a, o.a));
  }
  KColor32& operator*=(const KColor32& o) { return *this = *this * o; }
  // this × 65535 / other per channel, truncated; a zero divisor channel keeps the value.
  KColor32 operator/(const KColor32& o) const {
    return KColor32(Divide(r, o.r), Divide(g, o.g), Divide(b, o.b), Divide(a, o.a));
  }
  KColor32& operator/=(const KColor32& o) { return *this = *this / o; }
  KColor32& operator*=(float s) {
    r = int32_t(float(r) * s);
    g = int32_t(float(g) * s);
    b = int32_t(float(b) * s);
    a = int32_t(float(a) * s);
    return *this;
  }
  KColor32& operator/=(float s) {
    r = int32_t(float(r) / s);
    g = int32_t(float(g) / s);
    b = int32_t(float(b) / s);
    a = int32_t(float(a) / s);
    return *this;
  }

  void Limit(int low, int high) {
    r = LimitChannel(r, low, high);
    g = LimitChannel(g, low, high);
    b = LimitChannel(b, low, high);
    a = LimitChannel(a, low, high);
  }
  // 0.299 r + 0.587 g + 0.114 b, rounded.
  int Luminance() const { return int(0.299 * r + 0.587 * g + 0.114 * b + 0.5); }

  // The modes of KColor::Inverse on the integer scale; alpha becomes 65535 − a, unclamped.
  KColor32 Inverse(int mode) const;
  // KColor::CorrectHLS on this colour taken as fractions of 65535.
  KColor32 CorrectHLS(float hue, float satAdd, float lightAdd, float satMul, float lightMul, int setHue) const;
  // Multiplication by a colour whose r, g, b may exceed 1: the excess spills evenly into r, g and b.
  KColor32 CalcColor(const KColor& c) const;

  // float(v) / 65535, the fraction of full intensity a channel value stands for. For the codes
  // 0..65535 the double product by the reciprocal, rounded to float, is that quotient exactly (a
  // test checks every code) and costs a multiplication instead of a division.
  static float CodeFraction(int32_t v) {
    if (uint32_t(v) <= 65535u) return float(double(v) * (1.0 / 65535.0));
    return float(v) / 65535.0f;
  }
  // The integer part of a fraction of full intensity, clamped to 0..65535; NaN gives 0.
  static int32_t FromFloat(float v) {
    if (v < 0.0f) return 0;
    if (v > 1.0f) return 65535;
    if (!(v == v)) return 0;
    return int32_t(double(v) * 65535.0);
  }
  // CodeFraction of n codes and FromFloat of n fractions, a run at a time (the loops vectorise).
  static void CodeFractions(const uint16_t* codes, float* fractions, int n);
  static void FromFloats(const float* fractions, uint16_t* codes, int n);
  // The div65535 rule: t / 65535 rounded, for products of two values from 0 to 65535.
  static int64_t Div65535(int64_t t) { return (t + 32768 + ((t + 32768) >> 16)) >> 16; }

 private:
  // For two codes the product t fits 32 bits and (t + (t >> 16) + 1) >> 16 is t / 65535 exactly:
  // with t = 65535 q + r (0 <= r < 65535, q <= 65535), t >> 16 lies between q - 1 and q, so the
  // sum is 65536 q plus something from r to r + 1 < 65536. It spares a 64-bit division.
  static int32_t Multiply(int32_t x, int32_t y) {
    if (uint32_t(x) <= 65535u && uint32_t(y) <= 65535u) {
      const uint32_t t = uint32_t(x) * uint32_t(y);
      return int32_t((t + (t >> 16) + 1) >> 16);
    }
    return int32_t(int64_t(x) * int64_t(y) / 65535);
  }
  static int32_t Divide(int32_t x, int32_t y) {
    if (y == 0) return x;
    const double q = double(x) * 65535.0 / double(y);
    // Channels outside 0..65535 can give quotients beyond 32 bits.
    if (q >= 2147483647.0) return INT32_MAX;
    if (q <= -2147483648.0) return INT32_MIN;
    return int32_t(q);
  }
  static int32_t LimitChannel(int32_t v, int low, int high) { return v < low ? low : (v < high ? v : high); }
};

inline KColor32 operator*(float s, const KColor32& c) {
  KColor32 result = c;
  result *= s;
  return result;
}

// Inverting runs once per pixel in the colour runner, so it lives here where it can be inlined.
inline KColor KColor::Inverse(int mode) const {
  switch (mode) {
    case 1: {
      const float k = 1.0f - 2.0f * (r + g + b) / 3.0f;
      return KColor(r + k, g + k, b + k, 1.0f - a);
    }
    case 2: {
      const float m = float(2.0 * (double(r) + double(g) + double(b)) / 3.0);
      return KColor(m - r, m - g, m - b, 1.0f - a);
    }
    default: return KColor(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a);
  }
}

inline KColor32 KColor32::Inverse(int mode) const {
  const auto clamp = [](int64_t v) { return int32_t(v < 0 ? 0 : (v > 65535 ? 65535 : v)); };
  const int64_t S = int64_t(r) + g + b;
  switch (mode) {
    case 1: {
      const int64_t shift = 65535 - 2 * (S / 3);
      return KColor32(clamp(r + shift), clamp(g + shift), clamp(b + shift), 65535 - a);
    }
    case 2: {
      const int64_t Q = (2 * S) / 3;
      return KColor32(clamp(Q - r), clamp(Q - g), clamp(Q - b), 65535 - a);
    }
    default: return KColor32(65535 - r, 65535 - g, 65535 - b, 65535 - a);
  }
}

inline KColor& KColor::operator=(const KColor32& c) {
  Set(float(c.r) / 65535.0f, float(c.g) / 65535.0f, float(c.b) / 65535.0f, float(c.a) / 65535.0f);
  return *this;
}

// ---------------------------------------------------------------- host pixels

// R, G, B, A from the colour by the rule of KColor32's assignment from a KColor.
inline void PixelFromColor(Dovado::Pixel& p, const KColor& c) {
  p.R = uint32_t(KColor32::FromFloat(c.r));
  p.G = uint32_t(KColor32::FromFloat(c.g));
  p.B = uint32_t(KColor32::FromFloat(c.b));
  p.A = uint32_t(KColor32::FromFloat(c.a));
}

// Un-premultiplies R, G, B; alpha receives A. A fully transparent pixel becomes white.
inline void PixelPreDivide(Dovado::Pixel& p, unsigned& alpha) {
  alpha = p.A;
  if (p.A != 0) {
    p.R = p.R * 65535u / p.A;
    p.G = p.G * 65535u / p.A;
    p.B = p.B * 65535u / p.A;
  } else {
    p.R = p.G = p.B = 65535u;
  }
}

inline void PixelPreDivide(Dovado::FltPixel& p, float& alpha) {
  alpha = p.A;
  if (p.A != 0.0f) {
    p.R /= p.A;
    p.G /= p.A;
    p.B /= p.A;
  } else {
    p.R = p.G = p.B = 1.0f;
  }
}

// Premultiplies R, G, B by alpha with the rounded division; A is not changed.
inline void PixelPostMultiply(Dovado::Pixel& p, unsigned alpha) {
  auto scale = [alpha](uint32_t c) {
    const uint32_t x = c * alpha;
    return (x + 32768u + ((x + 32768u) >> 16)) >> 16;
  };
  p.R = scale(p.R);
  p.G = scale(p.G);
  p.B = scale(p.B);
}

inline void PixelPostMultiply(Dovado::FltPixel& p, float alpha) {
  p.R *= alpha;
  p.G *= alpha;
  p.B *= alpha;
}

// ---------------------------------------------------------------- colour models (hue 0..1)

// One channel of the HLS to RGB conversion.
inline float toRGB(float m1, float m2, float h) {
  if (h > 1.0f) h -= 1.0f;
  if (h < 0.0f) h += 1.0f;
  if (double(h) < 1.0 / 6.0) return m1 + (m2 - m1) * h * 6.0f;
  if (h < 0.5f) return m2;
  if (double(h) < 2.0 / 3.0) return m1 + (m2 - m1) * float(2.0 / 3.0 - double(h)) * 6.0f;
  return m1;
}

inline void RGBtoHLS(float r, float g, float b, float& h, float& l, float& s) {
  const float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  l = (max + min) / 2.0f;
  if (max == min) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  const float d = max - min;
  s = l <= 0.5f ? d / (max + min) : d / (2.0f - (max + min));
  if (max == r) {
    h = (g - b) / d;
  } else if (max == g) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  h /= 6.0f;
  if (h < 0.0f) h += 1.0f;
}

inline void HLStoRGB(float h, float l, float s, float& r, float& g, float& b) {
  const float m2 = l <= 0.5f ? float(double(l) * (1.0 + double(s))) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  r = toRGB(m1, m2, float(double(h) + 1.0 / 3.0));
  g = toRGB(m1, m2, h);
  b = toRGB(m1, m2, float(double(h) - 1.0 / 3.0));
}

// The hexcone variant that places the hue by the smallest channel: red is at 1 (not 0) whenever
// green is also smallest, green at 1/3, blue at 2/3.
inline void RGBtoHSV(float r, float g, float b, float& h, float& s, float& v) {
  const float max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  v = max;
  if (max == min) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = (max - min) / max;
  if (min != r && min != g) {
    h = float(double(g - b) / (double(r + g) - 2.0 * b));
  } else if (min != r) {
    h = float(double(r - g) / (double(b + r) - 2.0 * g)) + 2.0f;
  } else {
    h = float(double(b - r) / (double(g + b) - 2.0 * r)) + 1.0f;
  }
  h /= 3.0f;
}

inline void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b) {
  const float m = (1.0f - s) * v;
  const double d = double(v) - double(m);
  const double H = h;
  if (H <= 1.0 / 6.0) {
    r = v;
    b = m;
    g = float(m + d * H / (1.0 / 3.0 - H));
  } else if (H <= 1.0 / 3.0) {
    g = v;
    b = m;
    r = float(m + d * (1.0 / 3.0 - H) / H);
  } else if (H < 2.0 / 3.0 && h <= 0.5f) {
    r = m;
    g = v;
    b = float(m + d * (H - 1.0 / 3.0) / (2.0 / 3.0 - H));
  } else if (H < 2.0 / 3.0) {
    r = m;
    b = v;
    g = float(m + d * (2.0 / 3.0 - H) / (H - 1.0 / 3.0));
  } else if (H <= 5.0 / 6.0) {
    g = m;
    b = v;
    r = float(m + d * (H - 2.0 / 3.0) / (1.0 - H));
  } else {
    g = m;
    r = v;
    b = float(m + d * (1.0 - H) / (H - 2.0 / 3.0));
  }
}
