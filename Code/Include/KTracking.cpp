#include "KTracking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "KImage.h"

namespace {

// A value truncated to a whole count within [low, high]; NaN gives low.
int Whole(double value, int low, int high) {
  const double v = std::trunc(value);
  if (!(v >= double(low))) return low;
  return v >= double(high) ? high : int(v);
}

// A fraction of a size as a whole count, the product taken in float as the settings are floats
// (0.02 of 100 is 2, not 1.99...).
int Portion(float fraction, int size, int low, int high) { return Whole(double(fraction * float(size)), low, high); }

uint32_t RowSum(const Dovado::Pixel& p) { return p.R + p.G + p.B; }

}  // namespace

KTracking::KTracking(KImage* referenceImage)
    : reference(referenceImage),
      width(referenceImage ? referenceImage->width : 0),
      height(referenceImage ? referenceImage->height : 0) {}

int KTracking::AddPattern(int x, int y, unsigned int strength) {
  locators.push_back(Locator{x, y, strength});
  return int(locators.size());
}

void KTracking::Reset() {
  std::vector<Locator>().swap(locators);
  std::vector<KPattern>().swap(patterns);
}

uint32_t KTracking::EdgeSumThreshold() const {
  const float t = float(boxWidth) * (float(boxHeight) * edgeThreshold) * 65535.0f * 3.0f;
  // A threshold that is not a number finds nothing.
  if (std::isnan(t) || t >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
  return t > 0.0f ? uint32_t(t) : 0u;
}

void KTracking::FindPatterns() {
  if (!reference || !reference->image || width < 1 || height < 1) return;
  const int bw = boxWidth, bh = boxHeight;
  // A margin that is not a number keeps no border free.
  const float m = std::isnan(margin) ? 0.0f : margin;
  const int x0 = Portion(m, width, 0, width - 1);
  const int x1 = Whole(double(float(width) - m * float(width)), 0, width - 1);
  const int y0 = Portion(m, height, 0, height - 1);
  const int y1 = Whole(double(float(height) - m * float(height)), 0, height - 1);
  // Between the margins, their last columns and rows included, there must be room for a whole box,
  // or the first box would reach past the frame's edge (a frame of 5 x 5 holds one box of 5 x 5).
  if (bw < 1 || bh < 1 || x1 - x0 + 1 < bw || y1 - y0 + 1 < bh) return;
  const std::unique_ptr<KImage> edges(reference->SobelOf());
  if (!edges || !edges->image) return;
  const uint32_t threshold = EdgeSumThreshold();

  const int xEnd = std::max(x0 + 1, x1 - bw), yEnd = std::max(y0 + 1, y1 - bh);
  const int columns = xEnd - 1 + bw;
  // Per column, the edge sum of the box's rows; it slides down a row at a time.
  std::vector<uint32_t> columnSums(size_t(columns), 0u);
  Dovado::Pixel p;
  const auto addRow = [&](int row, bool add) {
    for (int x = x0; x < columns; ++x) {
      edges->GetPixel(x, row, p);
      if (add) columnSums[size_t(x)] += RowSum(p);
      else columnSums[size_t(x)] -= RowSum(p);
    }
  };
  for (int row = y0; row < y0 + bh; ++row) addRow(row, true);
  for (int y = y0; y < yEnd; ++y) {
    if (y > y0) {
      addRow(y - 1, false);
      addRow(y + bh - 1, true);
    }
    uint32_t sum = 0;
    for (int x = x0; x < x0 + bw; ++x) sum += columnSums[size_t(x)];
    for (int x = x0; x < xEnd; ++x) {
      if (x > x0) sum = sum - columnSums[size_t(x - 1)] + columnSums[size_t(x + bw - 1)];
      if (sum > threshold) AddPattern(x, y, sum);
    }
  }
}

void KTracking::PreFilterPatterns() {
  if (locators.empty() || width < 1 || height < 1) return;
  // Strongest first; equal strengths keep their search order (row by row, left to right).
  std::sort(locators.begin(), locators.end(), [](const Locator& a, const Locator& b) {
    if (a.strength != b.strength) return a.strength > b.strength;
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  const int dx = Portion(separation, width, 1, width);
  const int dy = Portion(separation * pixelAspect, width, 1, height);
  std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
  size_t kept = 0;
  for (const Locator& l : locators) {
    if (l.x < 0 || l.y < 0 || l.x >= width || l.y >= height) continue;
    if (mask[size_t(l.y) * size_t(width) + size_t(l.x)]) continue;
    locators[kept++] = l;
    // The zone reaches a box further right and down than left and up.
    const int r0 = std::max(l.y - dy, 0), r1 = std::min(l.y + dy + boxHeight, height);
    const int c0 = std::max(l.x - dx, 0), c1 = std::min(l.x + dx + boxWidth, width);
    for (int r = r0; r < r1; ++r) std::fill_n(&mask[size_t(r) * size_t(width) + size_t(c0)], c1 - c0, uint8_t(1));
  }
  locators.resize(kept);
}

std::vector<Dovado::Pixel64> KTracking::CopyFrom(const KPattern& pattern, const KImage* image) {
  std::vector<Dovado::Pixel64> pixels(size_t(pattern.width) * size_t(pattern.height));
  Dovado::Pixel p;
  for (int j = 0; j < pattern.height; ++j)
    for (int i = 0; i < pattern.width; ++i) {
      image->GetPixelB(pattern.position.x + i, pattern.position.y + j, p);
      Dovado::Pixel64& q = pixels[size_t(j) * size_t(pattern.width) + size_t(i)];
      q.R = uint16_t(p.R);
      q.G = uint16_t(p.G);
      q.B = uint16_t(p.B);
      q.A = uint16_t(p.A);
    }
  return pixels;
}

void KTracking::TrackPatterns(KImage* previous, KImage* next) {
  std::vector<KPattern>().swap(patterns);
  if (!reference || !reference->image) return;
  if (previous && !previous->image) previous = nullptr;
  if (next && !next->image) next = nullptr;
  const int rangeX = Portion(searchRangeX, width, 0, width);
  const int rangeY = Portion(searchRangeY, height, 0, height);
  int n = Portion(fractionToTrack, int(locators.size()), 0, int(locators.size()));
  patterns.reserve(size_t(n));
  // Each rejection lowers the bound too: the strongest n0 - r of the n0 chosen are tried.
  for (int i = 0; i < n; ++i) {
    KPattern pattern(5, 5);
    pattern.position = KVector2i(locators[size_t(i)].x, locators[size_t(i)].y);
    const std::vector<Dovado::Pixel64> pixels = CopyFrom(pattern, reference);
    if (previous) {
      pattern.Find(pixels.data(), previous, rangeX, rangeY, pattern.foundInPrevious, pattern.previousScore);
      pattern.offsetToPrevious = pattern.foundInPrevious - pattern.position;
    }
    if (next) {
      pattern.Find(pixels.data(), next, rangeX, rangeY, pattern.foundInNext, pattern.nextScore);
      pattern.offsetToNext = pattern.foundInNext - pattern.position;
    }
    if (previous && next) {
      pattern.vector = KVector2i((pattern.offsetToNext.x - pattern.offsetToPrevious.x) / 2,
                                 (pattern.offsetToNext.y - pattern.offsetToPrevious.y) / 2);
    } else if (next) {
      pattern.vector = pattern.offsetToNext;
    } else if (previous) {
      pattern.vector = -pattern.offsetToPrevious;
    }
    if (pattern.IsCloseMatch(matchTolerance)) patterns.push_back(pattern);
    else --n;
  }
}

KVector2 KTracking::Evaluate(int x, int y) const {
  if (patterns.empty()) return KVector2(0.0f, 0.0f);
  // First pass: a pattern on the pixel answers at once; else the nearest and farthest distances,
  // which bound the weights.
  int64_t nearest = std::numeric_limits<int64_t>::max(), farthest = 0;
  for (const KPattern& p : patterns) {
    const int64_t ddx = int64_t(p.position.x) - x, ddy = int64_t(p.position.y) - y;
    const int64_t d2 = ddy * ddy + ddx * ddx;
    if (d2 == 0) return KVector2(float(p.vector.x), float(p.vector.y));
    nearest = std::min(nearest, d2);
    farthest = std::max(farthest, d2);
  }
  // w = (1 / d)^power with d in image widths, as exp(-power ln d). A power beyond a million
  // already picks the nearest pattern alone; NaN weighs all alike.
  double power = double(influencePower);
  if (std::isnan(power)) power = 0.0;
  power = std::min(std::max(power, -1.0e6), 1.0e6);
  const double widthSquared = double(std::max(width, 1)) * double(std::max(width, 1));
  const auto logWeight = [&](int64_t d2) { return 0.5 * power * std::log(widthSquared / double(d2)); };
  const double largest = power >= 0.0 ? logWeight(nearest) : logWeight(farthest);
  double sx = 0.0, sy = 0.0, total = 0.0;
  const auto add = [&](const KPattern& p, double w) {
    sx += w * p.vector.x;
    sy += w * p.vector.y;
    total += w;
  };
  const double quarters = power * 4.0;
  if (largest < 700.0 && quarters == std::trunc(quarters) && std::fabs(quarters) <= 64.0) {
    // Powers in quarters (the default 1.5 among them) need no logarithm: (width / d)^(1/4), the
    // eighth root of width^2 / d^2, raised to the whole power 4 x power.
    const int k = int(std::fabs(quarters));
    for (const KPattern& p : patterns) {
      const int64_t ddx = int64_t(p.position.x) - x, ddy = int64_t(p.position.y) - y;
      const double r = std::sqrt(std::sqrt(std::sqrt(widthSquared / double(ddy * ddy + ddx * ddx))));
      double w = 1.0, base = r;
      for (int e = k; e > 0; e >>= 1, base *= base)
        if (e & 1) w *= base;
      add(p, quarters < 0.0 ? 1.0 / w : w);
    }
  } else {
    // Weights that would overflow are all scaled by the largest one: the mean stays the same.
    const double shift = largest < 700.0 ? 0.0 : largest;
    for (const KPattern& p : patterns) {
      const int64_t ddx = int64_t(p.position.x) - x, ddy = int64_t(p.position.y) - y;
      add(p, std::exp(logWeight(ddy * ddy + ddx * ddx) - shift));
    }
  }
  if (total > 1.1920929e-7) return KVector2(float(sx / total), float(sy / total));
  return KVector2(float(sx), float(sy));
}
