#pragma once
// The shared random numbers. The sequence is the one the C library's random()/srandom() give on
// Linux (additive feedback, degree 31), produced by our own generator so that it is the same on
// every platform. Its state is per thread: a per-pixel function that seeds and then draws on a
// worker thread gets the same values whatever the thread count, and a new thread starts as if
// seeded with 1, as the C library does.
//
// KRandom(max) and KRandomTimeSeed can return their upper bound (the draw is rounded to float
// before scaling): code that indexes with the result must clamp it.
#include <cstdint>
#include <optional>

class KRandomGenerator {
 public:
  static constexpr int kDegree = 31;
  static constexpr int kSeparation = 3;

  constexpr KRandomGenerator() { Seed(1); }
  explicit constexpr KRandomGenerator(unsigned seed) { Seed(seed); }

  // The steps that seeding stirs the state with.
  static constexpr int kStirSteps = 10 * kDegree;

  // As srandom(): seed 0 counts as 1; the state is stirred by 310 discarded draws.
  constexpr void Seed(unsigned seed) {
    SeedWords(seed, m_State);
    m_Front = kSeparation;
    m_Rear = 0;
    for (int i = 0; i < kStirSteps; ++i) Next();
  }

  // The 31 words srandom() sets before stirring: seed 0 counts as 1.
  static constexpr void SeedWords(unsigned seed, uint32_t (&words)[kDegree]) {
    if (seed == 0) seed = 1;
    int32_t word = int32_t(seed);
    words[0] = uint32_t(word);
    for (int i = 1; i < kDegree; ++i) {
      // 16807 · word mod (2^31 − 1) without overflowing 31 bits.
      const int64_t hi = word / 127773;
      const int64_t lo = word % 127773;
      word = int32_t(16807 * lo - 2836 * hi);
      if (word < 0) word += 2147483647;
      words[i] = uint32_t(word);
    }
  }

  // As random(): 0 to 2^31 − 1.
  constexpr int32_t Next() {
    m_State[m_Front] += m_State[m_Rear];
    const int32_t result = int32_t(m_State[m_Front] >> 1);
    if (++m_Front >= kDegree) m_Front = 0;
    if (++m_Rear >= kDegree) m_Rear = 0;
    return result;
  }

 private:
  uint32_t m_State[kDegree] = {};
  int m_Front = kSeparation;
  int m_Rear = 0;
};

// The calling thread's generator.
KRandomGenerator& KRandomThreadGenerator();

// srandom(seed) on the calling thread's generator.
void Ksrand(unsigned seed);
// random(): 0 to 2^31 − 1.
int Krand();
// Seeds, then discards seed mod 97 values (seed read as a signed 32-bit integer; a negative
// remainder discards nothing).
void KRandomSeed(unsigned seed);
// KRandomSeed of the integer part of time · 10 + seed, then one value in [0, 1] (1 is possible).
float KRandomTimeSeed(float time, unsigned seed);
// max · r · 2^−31; can return max itself.
float KRandom(float max);
// min + r · (max − min) · 2^−31.
float KRandom(float min, float max);
// r mod n: 0 to n − 1 for positive n; 0 for n = 0.
int KRandomInt(int n);
// lo + (r mod (hi − lo)): lo to hi − 1 when lo < hi; lo for an empty span.
int KRandomInt(int lo, int hi);

// A generator of the caller's own, seeded as KRandomSeed seeds the shared one, so that it draws
// the same values as KRandom and KRandomInt would after that seeding. Per-pixel code on worker
// threads uses it to keep each pixel's draws whole without touching any thread's state.
//
// Seeding the shared generator stirs it with 310 draws and then discards up to 96 more, which
// costs far more than the few draws a pixel makes. The feedback only adds words modulo 2^32, so
// every draw is a fixed linear combination of the 31 words the seed sets: the first draws after
// any seeding are read from a table of those combinations instead of stepping the generator.
class KRandomSeeded {
 public:
  explicit KRandomSeeded(unsigned seed);
  // As KRandom(max), KRandom(min, max) and KRandomInt(n).
  float Random(float max);
  float Random(float min, float max);
  int RandomInt(int n);

 private:
  unsigned m_Seed;
  // The words the seed sets, and the generator's step count of the next draw.
  uint32_t m_Words[KRandomGenerator::kDegree];
  int m_Step;
  // Past the table's steps the generator itself is stepped, made on first use: making one seeds
  // it, which is the cost this class avoids.
  std::optional<KRandomGenerator> m_Generator;

  int32_t Next();
};
