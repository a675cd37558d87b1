// The shared growth block: its declared inputs, and the table of starts, lengths and progress
// that the orders Forward, Outside In and Random give.
#include "KGrowData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KParameterList.h"
#include "KRandom.h"

namespace {

// Each element's progress at the range's high end.
std::vector<float> HighsOf(const KGrow& grow) {
  std::vector<float> v;
  for (int i = 0; i < grow.Count(); ++i) {
    float lo, hi;
    grow.Get(i, lo, hi);
    v.push_back(hi);
  }
  return v;
}

std::vector<float> StartsOf(const KGrow& grow) {
  std::vector<float> v;
  for (int i = 0; i < grow.Count(); ++i) v.push_back(grow.At(i).start);
  return v;
}

}  // namespace

TEST(KGrowDataTest, DeclaresTheRangeInputsInOrder) {
  KParameterList list;
  KGrowData data;
  data.ParameterListAdd(list);
  std::vector<std::string> labels;
  std::vector<uint32_t> ids;
  for (const KParameter* p = list.First(); p; p = static_cast<const KParameter*>(p->next)) {
    labels.push_back(p->label.Get());
    ids.push_back(p->ids[0]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Range Random Seed", "Range Type", "Range Seeds", "Range Seeds Jitter",
                                              "Range Random One By One", "Range Min", "Range Overlap", "Range Length",
                                              "Range Curve"}));
  EXPECT_EQ(ids, (std::vector<uint32_t>{KId("RTRS"), KId("RTTy"), KId("RTSe"), KId("RTSJ"), KId("RROO"), KId("RTRL"),
                                        KId("RTOv"), KId("RTLe"), KId("RTCu")}));
  EXPECT_EQ(data.range.low, 0.0f);
  EXPECT_EQ(data.range.high, 1.0f);
  EXPECT_EQ(data.seeds, 1);
  EXPECT_EQ(data.length, 1.0f);
}

// Five elements grown forward from one seed: "Range Max" 0.5 is time 2.5 of a span of 5.
TEST(KGrowDataTest, ForwardFromOneSeedGrowsElementsInTurn) {
  KGrowData data;
  data.range = KRange(0.0f, 0.5f);
  const KGrow grow(5, data);
  EXPECT_EQ(StartsOf(grow), (std::vector<float>{0, 1, 2, 3, 4}));
  EXPECT_EQ(HighsOf(grow), (std::vector<float>{1, 1, 0.5f, 0, 0}));
  float lo, hi;
  grow.Get(0, lo, hi);
  EXPECT_EQ(lo, 0.0f);
  // Indices outside the table read as fully ranged.
  for (const int outside : {-1, 5, 1000}) {
    grow.Get(outside, lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
  }
  // Ease In squares the half-grown fraction.
  data.curve = KGrowData::kEaseIn;
  EXPECT_EQ(HighsOf(KGrow(5, data))[2], 0.25f);
}

TEST(KGrowDataTest, OrdersAndOverlap) {
  struct Case {
    const char* what;
    int type;
    int seeds;
    float overlap;
    std::vector<float> starts;
  };
  const Case cases[] = {
      {"outside in", KGrowData::kOutsideIn, 1, 0.0f, {0, 1, 2, 2, 1}},
      {"two seeds forward", KGrowData::kForward, 2, 0.0f, {0, 1, 2, 0, 1, 2}},
      {"overlap 1 starts all together", KGrowData::kForward, 1, 1.0f, {0, 0, 0, 0, 0}},
      {"no seed leaves every rank unassigned", KGrowData::kForward, 0, 0.0f, {-1, -1, -1, -1, -1}},
      {"negative seeds count as none", KGrowData::kOutsideIn, -4, 0.5f, {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f}},
      {"more seeds than elements", KGrowData::kForward, 1000000000, 0.0f, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGrowData data;
    data.type = c.type;
    data.seeds = c.seeds;
    data.overlap = c.overlap;
    EXPECT_EQ(StartsOf(KGrow(int(c.starts.size()), data)), c.starts);
  }
}

TEST(KGrowDataTest, RandomOneByOneUsesEveryRankOnceAndRepeatsForTheSameSeed) {
  KGrowData data;
  data.type = KGrowData::kRandom;
  data.oneByOne = true;
  data.seed = 77;
  const std::vector<float> first = StartsOf(KGrow(40, data));
  std::vector<float> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(sorted[size_t(i)], float(i));
  EXPECT_EQ(StartsOf(KGrow(40, data)), first);
  std::vector<float> identity;
  for (int i = 0; i < 40; ++i) identity.push_back(float(i));
  EXPECT_NE(first, identity);
  data.seed = 78;
  EXPECT_NE(StartsOf(KGrow(40, data)), first);
  // Without one by one the ranks stay within 0 to n - 1 but may repeat.
  data.oneByOne = false;
  for (const float s : StartsOf(KGrow(40, data))) {
    EXPECT_GE(s, 0.0f);
    EXPECT_LT(s, 40.0f);
  }
}

TEST(KGrowDataTest, BadCountsAndSettingsGiveDefinedTables) {
  KGrowData data;
  EXPECT_EQ(KGrow(0, data).Count(), 0);
  EXPECT_EQ(KGrow(-3, data).Count(), 0);
  // A length of 0 jumps from 0 to 1 at the element's start; negative lengths count as 0.
  data.length = -2.0f;
  const KGrow jumps(3, data);
  EXPECT_EQ(jumps.At(1).length, 0.0f);
  EXPECT_EQ(HighsOf(jumps), (std::vector<float>{1, 1, 1}));
  // Jitter above 1 and a huge shift still place the seeds inside the table.
  data = KGrowData();
  data.seeds = 3;
  data.seedsJitter = 7.5f;
  data.seedShift = 2000000000;
  const KGrow shifted(9, data);
  for (const float s : StartsOf(shifted)) EXPECT_GE(s, 0.0f);
}

namespace {

// Forward order worked through step by step from the table-building rules with the shared random
// numbers: k = n x jitter in float, truncated; one KRandomInt(k) per seed when k >= 2, then one
// KRandom(-length jitter, +length jitter) per element.
struct ForwardReference {
  std::vector<float> starts;
  std::vector<float> lengths;
};

ForwardReference ForwardByHand(int n, const KGrowData& data) {
  KRandomSeed(unsigned(data.seed));
  const float kFloat = float(n) * data.seedsJitter;
  const int k = int(kFloat);
  std::vector<int> positions;
  for (int s = 0; s < data.seeds; ++s) {
    int p = s * n / data.seeds;
    if (k >= 2) p += KRandomInt(k);
    positions.push_back(p % n);
  }
  std::vector<int> rank(size_t(n), -1);
  for (int i = 0; i < n; ++i)
    for (const int p : positions) {
      int& r = rank[size_t((p + i) % n)];
      if (r < 0) r = i;
    }
  ForwardReference ref;
  for (int i = 0; i < n; ++i) {
    ref.starts.push_back(float(rank[size_t(i)]));
    const float length = data.length + KRandom(-data.lengthJitter, data.lengthJitter);
    ref.lengths.push_back(length > 0.0f ? length : 0.0f);
  }
  return ref;
}

std::vector<float> LengthsOf(const KGrow& grow) {
  std::vector<float> v;
  for (int i = 0; i < grow.Count(); ++i) v.push_back(grow.At(i).length);
  return v;
}

}  // namespace

// Seeds with jitter: every seed draws its jitter, also when there are more seeds than elements,
// and the jitter count is n times the jitter in float (30 x 0.7 is 21 there, one more than in
// double), so the positions and the length jitter drawn after them follow the rules.
TEST(KGrowDataTest, SeedJitterDrawsForEverySeedWithTheFloatCount) {
  struct Case {
    const char* what;
    int n;
    int seeds;
    float jitter;
    int seed;
  };
  const Case cases[] = {
      {"3 elements, 5 seeds, jitter 1", 3, 5, 1.0f, 3},
      {"3 elements, 5 seeds, jitter 1, another seed", 3, 5, 1.0f, 11},
      {"30 elements, 1 seed, jitter 0.7", 30, 1, 0.7f, 0},
      {"30 elements, 2 seeds, jitter 0.7", 30, 2, 0.7f, 5},
  };
  EXPECT_EQ(int(30 * 0.7f), 21);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGrowData data;
    data.seeds = c.seeds;
    data.seedsJitter = c.jitter;
    data.seed = c.seed;
    data.lengthJitter = 0.5f;
    const KGrow grow(c.n, data);
    const ForwardReference ref = ForwardByHand(c.n, data);
    EXPECT_EQ(StartsOf(grow), ref.starts);
    EXPECT_EQ(LengthsOf(grow), ref.lengths);
  }
}
