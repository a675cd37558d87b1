#include "KColor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

int32_t Clamp65535(int64_t v) { return int32_t(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

// The integer part of v clamped to 0..65535, safe for values beyond the int range and NaN.
int32_t TruncClamp65535(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 65535.0f) return 65535;
  return int32_t(v);
}

}  // namespace

// ---------------------------------------------------------------- KColor

float KColor::Hue() const {
  const float max = Max3(), min = Min3();
  if (max == min) return -1.0f;
  const float d = max - min;
  float h;
  if (r == max) {
    h = (g - b) / d;
  } else if (g == max) {
    h = (b - r) / d + 2.0f;
  } else {
    h = (r - g) / d + 4.0f;
  }
  h *= 60.0f;
  if (h < 0.0f) h += 360.0f;
  return h;
}

float KColor::Saturation() const {
  const float max = Max3(), min = Min3();
  if (max == min) return 0.0f;
  const float L = (max + min) / 2.0f;
  if (L <= 0.5f) return (max - min) / (max + min);
  return float(double(max - min) / (2.0 - double(max) - double(min)));
}


namespace {

// The correction itself, inlined into both depths' forms so that the 16-bit one keeps its
// channels in registers across it.
inline KColor CorrectedHLS(float r, float g, float b, float a, float hue, float satAdd, float lightAdd, float satMul,
                           float lightMul, int setHue) {
  float H, L, S;
  RGBtoHLS(r, g, b, H, L, S);
  H = setHue ? hue : H + hue;
  if (H >= 1.0f) H -= 1.0f;
  if (H < 0.0f) H += 1.0f;
  L = L * lightMul + lightAdd;
  L = L < 0.0f ? 0.0f : (L > 1.0f ? 1.0f : L);
  S = S * satMul + satAdd;
  S = S < 0.0f ? 0.0f : (S > 1.0f ? 1.0f : S);
  KColor result;
  HLStoRGB(H, L, S, result.r, result.g, result.b);
  result.a = a + lightAdd;
  return result;
}

}  // namespace

KColor KColor::CorrectHLS(float hue, float satAdd, float lightAdd, float satMul, float lightMul, int setHue) const {
  return CorrectedHLS(r, g, b, a, hue, satAdd, lightAdd, satMul, lightMul, setHue);
}

// ---------------------------------------------------------------- KColor32


namespace {

// CodeFraction of four channels: when all are codes, one loop of multiplications that runs the
// four side by side.
inline void FractionsOfChannels(const int32_t in[4], float out[4]) {
  if ((uint32_t(in[0]) | uint32_t(in[1]) | uint32_t(in[2]) | uint32_t(in[3])) <= 65535u) {
    for (int i = 0; i < 4; ++i) out[i] = float(double(in[i]) * (1.0 / 65535.0));
  } else {
    for (int i = 0; i < 4; ++i) out[i] = KColor32::CodeFraction(in[i]);
  }
}

#if defined(__SSE2__)
// FromFloat of four lanes: maxps answers its second operand (0) for NaN and for -0, minps its
// first below 1, and the products are truncated as doubles.
inline __m128i FromFloatLanes(__m128 fractions) {
  const __m128 v = _mm_min_ps(_mm_max_ps(fractions, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  const __m128d scale = _mm_set1_pd(65535.0);
  const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(v), scale));
  const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale));
  return _mm_unpacklo_epi64(low, high);
}
#endif

// FromFloat of four channels. The lanes are built in registers: storing the channels and loading
// them as one vector would stall on every pixel.
inline KColor32 CodesOfChannels(float r, float g, float b, float a) {
#if defined(__SSE2__)
  int32_t codes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(codes), FromFloatLanes(_mm_setr_ps(r, g, b, a)));
  return KColor32(codes[0], codes[1], codes[2], codes[3]);
#else
  return KColor32(KColor32::FromFloat(r), KColor32::FromFloat(g), KColor32::FromFloat(b), KColor32::FromFloat(a));
#endif
}

}  // namespace

KColor32 KColor32::CorrectHLS(float hue, float satAdd, float lightAdd, float satMul, float lightMul,
                              int setHue) const {
  const int32_t channels[4] = {r, g, b, a};
  float f[4];
  FractionsOfChannels(channels, f);
  const KColor corrected = CorrectedHLS(f[0], f[1], f[2], f[3], hue, satAdd, lightAdd, satMul, lightMul, setHue);
  return CodesOfChannels(corrected.r, corrected.g, corrected.b, corrected.a);
}

void KColor32::CodeFractions(const uint16_t* codes, float* fractions, int n) {
  // CodeFraction of a code, without its test for values outside the codes.
  for (int i = 0; i < n; ++i) fractions[i] = float(double(codes[i]) * (1.0 / 65535.0));
}

void KColor32::FromFloats(const float* fractions, uint16_t* codes, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Packed with signed saturation after moving the codes down by 32768, which keeps them in range.
  const __m128i half = _mm_set1_epi32(32768), flip = _mm_set1_epi16(int16_t(0x8000));
  for (; i + 8 <= n; i += 8) {
    const __m128i first = _mm_sub_epi32(FromFloatLanes(_mm_loadu_ps(fractions + i)), half);
    const __m128i second = _mm_sub_epi32(FromFloatLanes(_mm_loadu_ps(fractions + i + 4)), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), _mm_xor_si128(_mm_packs_epi32(first, second), flip));
  }
#endif
  for (; i < n; ++i) codes[i] = uint16_t(FromFloat(fractions[i]));
}

KColor32 KColor32::CalcColor(const KColor& c) const {
  float channels[3] = {c.r, c.g, c.b};
  int64_t spill = 0;
  int spilled = 0;
  for (float& channel : channels) {
    if (channel > 1.0f) {
      // Pieces beyond 2^28 saturate every channel anyway; the cap keeps the sum in range.
      const double excess = (double(channel) - 1.0) * 65535.0;
      spill += excess >= 268435456.0 ? 268435456 : int64_t(excess);
      ++spilled;
      channel = 1.0f;
    }
  }
  if (spilled) spill /= spilled;
  const float add = float(spill);
  return KColor32(TruncClamp65535(float(r) * channels[0] + 0.5f + add),
                  TruncClamp65535(float(g) * channels[1] + 0.5f + add),
                  TruncClamp65535(float(b) * channels[2] + 0.5f + add), Clamp65535(a));
}
