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

namespace {

// The draws a seeded generator reads from the table: the longest discard and a few draws after it.
constexpr int kTableDraws = 96 + 8;
constexpr int kDegree = KRandomGenerator::kDegree;

// Row t: the coefficients, modulo 2^32, of the 31 seed words in the word that draw number
// kStirSteps + t of a freshly seeded generator reads.
struct DrawTable {
  uint32_t rows[kTableDraws][kDegree];

  DrawTable() : rows() {
    // Each state word as a combination of the seed words, stepped as the generator steps.
    uint32_t forms[kDegree][kDegree];
    for (int i = 0; i < kDegree; ++i)
      for (int j = 0; j < kDegree; ++j) forms[i][j] = i == j ? 1u : 0u;
    int front = KRandomGenerator::kSeparation, rear = 0;
    for (int step = 0; step < KRandomGenerator::kStirSteps + kTableDraws; ++step) {
      for (int j = 0; j < kDegree; ++j) forms[front][j] += forms[rear][j];
      const int t = step - KRandomGenerator::kStirSteps;
      if (t >= 0)
        for (int j = 0; j < kDegree; ++j) rows[t][j] = forms[front][j];
      if (++front >= kDegree) front = 0;
      if (++rear >= kDegree) rear = 0;
    }
  }
};

const DrawTable& Table() {
  static const DrawTable table;
  return table;
}

// 16807^i mod (2^31 - 1): the factor of the seed in word i of srandom()'s state.
struct SeedFactors {
  uint64_t factor[kDegree];
  constexpr SeedFactors() : factor() {
    uint64_t f = 1;
    for (int i = 0; i < kDegree; ++i) {
      factor[i] = f;
      f = f * 16807 % 2147483647;
    }
  }
};
constexpr SeedFactors kSeedFactors;

}  // namespace

KRandomSeeded::KRandomSeeded(unsigned seed) : m_Seed(seed) {
  // srandom()'s chain of Schrage steps is exactly 16807^i x seed mod (2^31 - 1) for the seeds
  // below the modulus; each word is then made on its own instead of one after another.
  constexpr uint64_t kModulus = 2147483647;
  const int32_t word = int32_t(seed);
  if (word >= 1 && uint64_t(word) < kModulus) {
    for (int i = 0; i < kDegree; ++i) m_Words[i] = uint32_t(kSeedFactors.factor[i] * uint64_t(word) % kModulus);
  } else {
    KRandomGenerator::SeedWords(seed, m_Words);
  }
  const int discard = int32_t(seed) % 97;
  m_Step = discard > 0 ? discard : 0;
}

int32_t KRandomSeeded::Next() {
  if (m_Step < kTableDraws) {
    const uint32_t* row = Table().rows[m_Step++];
    uint32_t word = 0;
    for (int j = 0; j < kDegree; ++j) word += row[j] * m_Words[j];
    return int32_t(word >> 1);
  }
  if (!m_Generator) {
    // Far past the usual draws: step a generator of its own up to here.
    m_Generator.emplace(m_Seed);
    for (int i = 0; i < m_Step; ++i) m_Generator->Next();
  }
  ++m_Step;
  return m_Generator->Next();
}

float KRandomSeeded::Random(float max) { return max * float(Next()) * kScale; }

float KRandomSeeded::Random(float min, float max) { return min + float(Next()) * (max - min) * kScale; }

int KRandomSeeded::RandomInt(int n) {
  const int r = Next();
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
