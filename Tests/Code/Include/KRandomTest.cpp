#include "KRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace {

const unsigned kSeeds[] = {0u, 1u, 2u, 42u, 97u, 12345u, 2147483647u, 2147483648u, 3000000000u, 4294967295u};

// The C library's own sequence; only the test reads it, on this one thread.
std::vector<int> LibcSequence(unsigned seed, int count) {
  srandom(seed);
  std::vector<int> values(static_cast<size_t>(count));
  for (int& v : values) v = int(random());
  return values;
}

std::vector<int> OurSequence(unsigned seed, int count) {
  Ksrand(seed);
  std::vector<int> values(static_cast<size_t>(count));
  for (int& v : values) v = Krand();
  return values;
}

}  // namespace

TEST(KRandomTest, ReproducesTheCLibrarySequence) {
  for (const unsigned seed : kSeeds) EXPECT_EQ(OurSequence(seed, 2000), LibcSequence(seed, 2000)) << "seed " << seed;
  KRandomGenerator generator(777u);
  const std::vector<int> expected = LibcSequence(777u, 50);
  for (const int v : expected) EXPECT_EQ(generator.Next(), v);
}

TEST(KRandomTest, ANewThreadStartsAsSeededWithOne) {
  std::vector<int> drawn;
  std::thread([&] {
    for (int i = 0; i < 20; ++i) drawn.push_back(Krand());
  }).join();
  EXPECT_EQ(drawn, LibcSequence(1u, 20));
}

TEST(KRandomTest, ThreadsDrawIndependentSequences) {
  // Each worker seeds and draws its own sequence while the others do the same; what it gets must
  // not depend on the others.
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<std::vector<float>> results(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t, &results] {
      for (int round = 0; round < kRounds; ++round) {
        KRandomSeed(unsigned(t * 1000 + round));
        for (int i = 0; i < 10; ++i) results[size_t(t)].push_back(KRandom(1.0f));
      }
    });
  }
  for (std::thread& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) {
    std::vector<float> alone;
    for (int round = 0; round < kRounds; ++round) {
      KRandomSeed(unsigned(t * 1000 + round));
      for (int i = 0; i < 10; ++i) alone.push_back(KRandom(1.0f));
    }
    EXPECT_EQ(results[size_t(t)], alone) << "thread " << t;
  }
}

TEST(KRandomTest, SeedingDiscardsSeedModulo97Values) {
  const struct {
    unsigned seed;
    int discarded;
  } cases[] = {{97u, 0}, {194u, 0}, {98u, 1}, {300u, 9}, {unsigned(-5), 0}, {unsigned(-100), 0}};
  for (const auto& c : cases) {
    const std::vector<int> plain = LibcSequence(c.seed, c.discarded + 5);
    KRandomSeed(c.seed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Krand(), plain[size_t(c.discarded + i)]) << "seed " << c.seed;
  }
  // The same seed gives the same draws.
  KRandomSeed(1234u);
  const float a = KRandom(5.0f);
  const int b = KRandomInt(1000);
  KRandomSeed(1234u);
  EXPECT_EQ(KRandom(5.0f), a);
  EXPECT_EQ(KRandomInt(1000), b);
}

TEST(KRandomTest, ScaledDraws) {
  const float scale = 4.656613e-10f;
  const std::vector<int> r = LibcSequence(55u, 6);
  Ksrand(55u);
  EXPECT_EQ(KRandom(3.0f), 3.0f * float(r[0]) * scale);
  EXPECT_EQ(KRandom(-2.0f, 6.0f), -2.0f + float(r[1]) * 8.0f * scale);
  EXPECT_EQ(KRandomInt(7), r[2] % 7);
  EXPECT_EQ(KRandomInt(10, 20), 10 + r[3] % 10);
  EXPECT_EQ(KRandomInt(0), 0);       // an empty span draws but cannot divide
  EXPECT_EQ(KRandomInt(5, 5), 5);

  for (int i = 0; i < 1000; ++i) {
    const int n = KRandomInt(3, 9);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 9);
    const float f = KRandom(2.0f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 2.0f);
  }
}

TEST(KRandomTest, TimeSeed) {
  // The integer part of time · 10 + seed seeds the generator; one value in [0, 1] follows.
  KRandomSeed(27u);
  const float expected = float(Krand()) * 4.656613e-10f;
  EXPECT_EQ(KRandomTimeSeed(1.25f, 15u), expected);
  EXPECT_EQ(KRandomTimeSeed(1.29f, 15u), expected);
  KRandomSeed(unsigned(-3));
  const float negative = float(Krand()) * 4.656613e-10f;
  EXPECT_EQ(KRandomTimeSeed(-0.35f, 0u), negative);
  // Times that are no number or far out of range still seed something.
  const float nan = KRandomTimeSeed(std::numeric_limits<float>::quiet_NaN(), 3u);
  EXPECT_GE(nan, 0.0f);
  EXPECT_LE(nan, 1.0f);
  const float huge = KRandomTimeSeed(3e38f, 3u);
  EXPECT_GE(huge, 0.0f);
  EXPECT_LE(huge, 1.0f);
}

// A generator of one's own draws what the shared one draws after the same seeding.
TEST(KRandomTest, SeededGeneratorMatchesTheSharedOne) {
  std::vector<unsigned> seeds = {0u, 1u, 95u, 96u, 97u, 193u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u};
  for (unsigned s = 1000; s < 1400; ++s) seeds.push_back(s * 7919u);
  for (const unsigned seed : seeds) {
    KRandomSeeded own(seed);
    KRandomSeed(seed);
    // Past the table's draws too.
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(own.Random(1.0f), KRandom(1.0f)) << seed;
      EXPECT_EQ(own.RandomInt(7), KRandomInt(7)) << seed;
    }
    EXPECT_EQ(own.RandomInt(0), 0);
    KRandomInt(0);
  }
}
