#include "KRandom.h"

#include <cmath>

namespace {

// 2^−31 as the float constant the scaling has always used.
constexpr float kScale = 4.656613e-10f;

// Constant-initialised: no guard on each access from a worker thread.
thread_local KRandomGenerator t_Generator;

}  // namespace

KRandomGenerator& KRandomThreadGenerator() { return t_Generator; }

void Ksrand(unsigned seed) { t_Generator.Seed(seed); }

int Krand() { return t_Generator.Next(); }

namespace {

void SeedAndDiscard(KRandomGenerator& generator, unsigned seed) {
  generator.Seed(seed);
  const int discard = int32_t(seed) % 97;
  for (int i = 0; i < discard; ++i) generator.Next();
}

}  // namespace

void KRandomSeed(unsigned seed) { SeedAndDiscard(t_Generator, seed); }

KRandomSeeded::KRandomSeeded(unsigned seed) { SeedAndDiscard(m_Generator, seed); }

float KRandomSeeded::Random(float max) { return max * float(m_Generator.Next()) * kScale; }

int KRandomSeeded::RandomInt(int n) {
  const int r = m_Generator.Next();
  return n == 0 ? 0 : r % n;
}

float KRandomTimeSeed(float time, unsigned seed) {
  const double value = double(time) * 10.0 + double(seed);
  // Out-of-range or non-finite times would make the conversion undefined; wrap like the
  // unsigned seed itself does and treat a NaN as 0.
  int64_t whole = 0;
  if (value == value) {
    if (value >= 9.2e18) {
      whole = INT64_MAX;
    } else if (value <= -9.2e18) {
      whole = INT64_MIN;
    } else {
      whole = int64_t(value);
    }
  }
  KRandomSeed(unsigned(uint64_t(whole)));
  return float(t_Generator.Next()) * kScale;
}

float KRandom(float max) { return max * float(t_Generator.Next()) * kScale; }

float KRandom(float min, float max) { return min + float(t_Generator.Next()) * (max - min) * kScale; }

int KRandomInt(int n) {
  const int r = t_Generator.Next();
  return n == 0 ? 0 : r % n;
}

int KRandomInt(int lo, int hi) {
  const int r = t_Generator.Next();
  const int64_t span = int64_t(hi) - int64_t(lo);
  if (span == 0) return lo;
  return int(lo + r % span);
}
