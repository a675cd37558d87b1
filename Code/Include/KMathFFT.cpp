/*
 * A radix-2 FFT. The constructor rounds the size up to a power of two and builds per-level twiddle
 * tables and the bit-reversal order. CopyIn and PutAt store each input at its bit-reversed slot,
 * so the in-place butterflies of Transform, run level by level, leave the spectrum in natural
 * order. GetIntensity reads one normalised magnitude.
 */
#include "KMathFFT.h"

#include <cmath>

double KComplex::Mod() const { return std::sqrt(re * re + im * im); }

namespace {

constexpr int kLargest = 1 << 24;

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < kLargest) p <<= 1;
  return p;
}

}  // namespace

KFft::KFft(int n, long) : size(PowerOfTwoAtLeast(n)) {
  // levels is the bit count of size - 1: a size of 8 gives 7, which gives 3 levels.
  for (unsigned v = unsigned(size - 1); v; v >>= 1) ++levels;
  norm = std::sqrt(double(size));
  twiddle.resize(size_t(levels) + 1);
  for (int l = 1; l <= levels; ++l) {
    const double m = double(1 << l);
    std::vector<KComplex>& t = twiddle[size_t(l)];
    t.resize(size_t(size));
    for (int k = 0; k < size; ++k) {
      const double a = 2.0 * M_PI * double(k) / m;
      t[size_t(k)] = KComplex(std::cos(a), -std::sin(a));
    }
  }
  reversal.resize(size_t(size));
  int j = 0;
  // Counts j up in reversed bit order; for size 8 this gives 0, 4, 2, 6, 1, 5, 3, 7.
  for (int i = 0; i + 1 < size; ++i) {
    reversal[size_t(i)] = j;
    int k = size / 2;
    while (j >= k) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  reversal[size_t(size - 1)] = size - 1;
  work.resize(size_t(size));
}

void KFft::CopyIn(const double* values, int count) {
  if (count > size || (count > 0 && !values)) return;
  for (int i = 0; i < size; ++i) work[size_t(reversal[size_t(i)])] = KComplex(i < count ? values[i] : 0.0, 0.0);
}

void KFft::PutAt(int i, double v) {
  if (i >= 0 && i < size) work[size_t(reversal[size_t(i)])] = KComplex(v, 0.0);
}

void KFft::Transform() {
  for (int l = 1; l <= levels; ++l) {
    const int half = 1 << (l - 1), step = 1 << l;
    const std::vector<KComplex>& table = twiddle[size_t(l)];
    for (int j = 0; j < half && j < size; ++j) {
      const KComplex w = table[size_t(j)];
      // A butterfly: with t = w times the lower value, the upper slot becomes upper + t and the
      // lower becomes upper - t.
      for (int i = j; i + half < size; i += step) {
        KComplex t = w;
        t *= work[size_t(i + half)];
        KComplex lower = work[size_t(i)];
        lower -= t;
        work[size_t(i + half)] = lower;
        work[size_t(i)] += t;
      }
    }
  }
}

double KFft::GetIntensity(int i) const { return i >= 0 && i < size ? work[size_t(i)].Mod() / norm : 0.0; }
