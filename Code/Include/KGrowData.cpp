#include "KGrowData.h"

#include <climits>
#include <cstdint>

#include "KMath.h"
#include "KParameterList.h"
#include "KRandom.h"

void KGrowData::ParameterListAdd(KParameterList& list) {
  list.AddSliderSeed(&seed, "Range Random Seed", KId("RTRS"), 0);
  list.AddButtons(&type, kForward, "Range Type", KId("RTTy"), KPFL_Notify, "Forward", "Outside In", "Random",
                  "[end]");
  list.AddSliderInt(&seeds, 1, "Range Seeds", KId("RTSe"), KPFL_SoftMaximum, 1, 10);
  list.AddSlider(&seedsJitter, 0.0f, "Range Seeds Jitter", KId("RTSJ"), 0, 0.0, 1.0);
  list.AddCheckbox(&oneByOne, false, "Range Random One By One", KId("RROO"), 0, 1);
  list.AddRange(&range, KRange(0.0f, 1.0f), "Range Min", "Range Max", KId("RTRL"), KId("RTRH"), 0, 0.0, 1.0);
  list.AddSlider(&overlap, 0.0f, "Range Overlap", KId("RTOv"), 0, 0.0, 1.0);
  list.AddSlider(&length, 1.0f, "Range Length", KId("RTLe"), KPFL_SoftMaximum, 0.0, 5.0);
  list.AddButtons(&curve, kLinear, "Range Curve", KId("RTCu"), 0, "Linear", "Ease In", "Ease Out", "Ease In/Out",
                  "[end]");
}

namespace {

constexpr int kUnassigned = -1;
// The longest growth an element is given, far past any typed "Range Length" a result depends on.
constexpr float kLongest = 1e30f;

// A count from a typed fraction of n: 0 for NaN and negatives, at most INT_MAX.
int CountOf(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= float(INT_MAX) ? INT_MAX : int(v);
}

// A typed seed count past this is taken as this many. It lies far above any table's element count,
// so only a huge typed count meets it.
constexpr int kMostSeedsDrawn = 1 << 24;

int64_t PositiveModulo(int64_t a, int64_t n) {
  const int64_t r = a % n;
  return r < 0 ? r + n : r;
}

// The seed positions of the Forward and Outside In orders, each position once. Every seed draws its
// jitter in turn, also where its position repeats another's, so the draws that follow (the length
// jitter) stay in step.
std::vector<int> SeedPositions(int n, const KGrowData& data) {
  std::vector<int> positions;
  // The jitter count is n times the float jitter in float, truncated.
  const int k = CountOf(float(n) * data.seedsJitter);
  // n seeds without jitter already sit on every element, as any larger number does.
  int seeds = data.seeds < 1 ? 0 : data.seeds;
  if (k < 2 && seeds > n) seeds = n;
  if (seeds > kMostSeedsDrawn) seeds = kMostSeedsDrawn;
  std::vector<char> taken(size_t(n), 0);
  for (int s = 0; s < seeds; ++s) {
    int64_t position = int64_t(s) * n / seeds;
    if (k >= 2) position += KRandomInt(k);
    position = PositiveModulo(int64_t(data.seedShift) * (n - 1) + position, n);
    if (!taken[size_t(position)]) {
      taken[size_t(position)] = 1;
      positions.push_back(int(position));
    }
  }
  return positions;
}

// Ranks from the seed positions, step by step outwards; elements no seed reaches stay unassigned.
void RankFromSeeds(std::vector<int>& rank, const std::vector<int>& seeds, bool outsideIn) {
  const int n = int(rank.size());
  int assigned = 0;
  const auto give = [&](int64_t element, int step) {
    int& r = rank[size_t(element)];
    if (r == kUnassigned) {
      r = step;
      ++assigned;
    }
  };
  for (int i = 0; i < n && assigned < n && !seeds.empty(); ++i)
    for (const int p : seeds) {
      give((int64_t(p) + i) % n, i);
      if (outsideIn) give((int64_t(p) + n - i) % n, i);
    }
}

void RankRandomly(std::vector<int>& rank, bool oneByOne) {
  const int n = int(rank.size());
  if (oneByOne) {
    for (int i = 0; i < n; ++i) {
      const int j = i + KRandomInt(n - i);
      const int t = rank[size_t(i)];
      rank[size_t(i)] = rank[size_t(j)];
      rank[size_t(j)] = t;
    }
    return;
  }
  const int64_t spread = int64_t(n) * 10;
  const int draws = spread > INT_MAX ? INT_MAX : int(spread);
  for (int i = 0; i < n; ++i) rank[size_t(i)] = KRandomInt(draws) % n;
}

}  // namespace

KGrow::KGrow(int n, const KGrowData& data) {
  if (n < 1) return;
  m_Values.resize(size_t(n));
  KRandomSeed(unsigned(data.seed));

  std::vector<int> rank(size_t(n), kUnassigned);
  if (data.type == KGrowData::kRandom) {
    for (int i = 0; i < n; ++i) rank[size_t(i)] = i;
    RankRandomly(rank, data.oneByOne);
  } else {
    const std::vector<int> seeds = SeedPositions(n, data);
    RankFromSeeds(rank, seeds, data.type == KGrowData::kOutsideIn);
  }

  float first = 3.4028235e38f;
  float last = 1.1754944e-38f;
  for (int i = 0; i < n; ++i) {
    KGrowValue& v = m_Values[size_t(i)];
    v.start = float(rank[size_t(i)]) * (1.0f - data.overlap);
    v.length = data.length + KRandom(-data.lengthJitter, data.lengthJitter);
    if (!(v.length > 0.0f)) v.length = 0.0f;
    // A typed length of 1e308 arrives as infinity; the span would then be infinite and the range's
    // ends NaN. Held at kLongest every element still grows over all but a vanishing part of it.
    if (v.length > kLongest) v.length = kLongest;
    if (v.start < first) first = v.start;
    if (v.start + v.length > last) last = v.start + v.length;
  }

  const float span = last - first;
  const float lowTime = first + data.range.low * span;
  const float highTime = first + data.range.high * span;
  for (KGrowValue& v : m_Values) {
    v.low = KTween(lowTime, v.start, v.start + v.length, data.curve);
    v.high = KTween(highTime, v.start, v.start + v.length, data.curve);
  }
}

void KGrow::Get(int i, float& low, float& high) const {
  if (i < 0 || i >= Count()) {
    low = 0.0f;
    high = 1.0f;
    return;
  }
  low = m_Values[size_t(i)].low;
  high = m_Values[size_t(i)].high;
}
