/*
 * Computes four arc cosines per call from x into result, with unaligned loads and stores. With
 * SSE2, all four lanes first go through the vector formula, and then each lane outside [0.5, 1) is
 * overwritten by std::acos. Without SSE2, every lane uses std::acos.
 */
#include "KArcCosine.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void KArcCosines(const float* x, float* result) {
#if defined(__SSE2__)
  // acos(x) = 2 asin(sqrt(z)) with z = (1 - x) / 2: the square root s split into a head df of
  // its upper bits and a correction c, asin by the rational function p / q of z.
  const __m128 pS0 = _mm_set1_ps(1.66666666666666657415e-01f), pS1 = _mm_set1_ps(-3.25565818622400915405e-01f),
               pS2 = _mm_set1_ps(2.01212532134862925881e-01f), pS3 = _mm_set1_ps(-4.00555345006794114027e-02f),
               pS4 = _mm_set1_ps(7.91534994289814532176e-04f), pS5 = _mm_set1_ps(3.47933107596021167570e-05f);
  const __m128 qS1 = _mm_set1_ps(-2.40339491173441421878e+00f), qS2 = _mm_set1_ps(2.02094576023350569471e+00f),
               qS3 = _mm_set1_ps(-6.88283971605453293030e-01f), qS4 = _mm_set1_ps(7.70381505559019352791e-02f);
  const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
  const __m128 v = _mm_loadu_ps(x);
  const __m128 z = _mm_mul_ps(_mm_sub_ps(one, v), half);
  const __m128 s = _mm_sqrt_ps(z);
  // df keeps s with its low 12 mantissa bits cleared, so df·df is exact in float. c = (z − df²)/(s
  // + df) then recovers the part of s that df drops.
  const __m128 df = _mm_and_ps(s, _mm_castsi128_ps(_mm_set1_epi32(int32_t(0xfffff000u))));
  const __m128 c = _mm_div_ps(_mm_sub_ps(z, _mm_mul_ps(df, df)), _mm_add_ps(s, df));
  __m128 p = _mm_add_ps(pS4, _mm_mul_ps(z, pS5));
  p = _mm_add_ps(pS3, _mm_mul_ps(z, p));
  p = _mm_add_ps(pS2, _mm_mul_ps(z, p));
  p = _mm_add_ps(pS1, _mm_mul_ps(z, p));
  p = _mm_mul_ps(z, _mm_add_ps(pS0, _mm_mul_ps(z, p)));
  __m128 q = _mm_add_ps(qS3, _mm_mul_ps(z, qS4));
  q = _mm_add_ps(qS2, _mm_mul_ps(z, q));
  q = _mm_add_ps(qS1, _mm_mul_ps(z, q));
  q = _mm_add_ps(one, _mm_mul_ps(z, q));
  // w = s·p/q + c, so 2(df + w) rebuilds 2(s + s·p/q) with the lost low bits of s added back.
  const __m128 w = _mm_add_ps(_mm_mul_ps(_mm_div_ps(p, q), s), c);
  _mm_storeu_ps(result, _mm_mul_ps(_mm_set1_ps(2.0f), _mm_add_ps(df, w)));
  // Only lanes with v ≥ 0.5 and v < 1 count as in range. NaN fails both compares, so NaN lanes are
  // redone by std::acos, like x = 1 and values below 0.5.
  const int inRange = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, half), _mm_cmplt_ps(v, one)));
  for (int k = 0; k < 4; ++k)
    if (!(inRange >> k & 1)) result[k] = std::acos(x[k]);
#else
  for (int k = 0; k < 4; ++k) result[k] = std::acos(x[k]);
#endif
}
