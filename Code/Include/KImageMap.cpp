/*
 * Keeps per-pixel occupancy for placing shapes on an image and builds distance fields from it.
 * KImageMapIterator hands out every pixel of a w by h grid in an order fixed by a seed. KImageMap
 * holds one bit per pixel, packed into 16-bit words of 4 by 4 pixel blocks. It can mark pixels
 * whose channel value lies in a range, skip marked pixels while iterating, and grow a circle,
 * square, diamond or stamp around a point until it meets a marked pixel, optionally marking the
 * largest free size. KImageMapFlt uses such a map to limit a breadth-first spread of distances,
 * either from given seed points or from the first pixel of each connected allowed region, which it
 * also labels.
 */
#include "KImageMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KImage.h"
#include "KRandom.h"

namespace {

// Shape sizes far beyond any image are clamped before they become integers.
constexpr float kHugeExtent = float(1 << 30);

int TruncClamped(float v) {
  // The test fails only for NaN. Values beyond ±2^30 are clamped first, because converting an
  // out-of-range float to int is undefined.
  if (!(v == v)) return 0;
  if (v > kHugeExtent) return 1 << 30;
  if (v < -kHugeExtent) return -(1 << 30);
  return int(v);
}

// A stretch of 0, a negative one or NaN has no meaning; it counts as 1.
float SafeAspect(float aspect) { return aspect > 0.0f && std::isfinite(aspect) ? aspect : 1.0f; }

float ChannelOf(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    // Any channel other than 0 to 3 gives the luma of the colour, using the 0.299/0.587/0.114
    // weights.
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

}  // namespace

// ---------------------------------------------------------------- iterator

void KImageMapIterator::SetSize(int w, int h, int s) {
  // The position is reset on every call, so iteration starts over even when the cached order is
  // kept.
  position = 0;
  if (w == width && h == height && s == seed && !order.empty()) return;
  width = w;
  height = h;
  seed = s;
  order.clear();
  const int64_t n = int64_t(w) * int64_t(h);
  // Empty or oversized grids leave the order empty, and Next then returns false at once.
  if (w < 1 || h < 1 || n > int64_t(INT32_MAX)) return;
  KRandomSeed(unsigned(s));
  order.resize(size_t(n));
  for (int i = 0; i < int(n); ++i) order[size_t(i)] = PixelRef{i, KRandom(1.0f)};
  // Largest random value first; equal values by index, so that the order depends only on the
  // size and the seed.
  std::sort(order.begin(), order.end(), [](const PixelRef& a, const PixelRef& b) {
    if (a.random != b.random) return a.random > b.random;
    return a.index < b.index;
  });
}

bool KImageMapIterator::Next(KVector2i& p) {
  if (position >= int(order.size()) || width < 1) {
    p.Set(0, 0);
    return false;
  }
  const int index = order[size_t(position++)].index;
  // Indices are row-major. For example, index 10 with width 4 gives (2, 2).
  p.Set(index % width, index / width);
  return true;
}

// ---------------------------------------------------------------- occupancy map

KImageMap::KImageMap(int w, int h) {
  // One mask bit for each of the 16 pixels of a 4 by 4 block.
  for (int i = 0; i < 16; ++i) bitMasks[i] = static_cast<unsigned short>(1u << i);
  SetSize(w, h);
}

void KImageMap::SetSize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  // A map of more pixels than an int counts is no image's: it is left empty.
  if (int64_t(width) * int64_t(height) > int64_t(INT32_MAX)) width = height = 0;
  aspect = height > 0 ? float(width) / float(height) : 1.0f;
  pixelCount = width * height;
  // For example, width 10 needs (10 + 3) / 4 = 3 blocks across.
  blocksAcross = (width + 3) / 4;
  blocksDown = (height + 3) / 4;
  // Resizing keeps the bits already in the surviving words and fills only new words with 0. This
  // is why SetImage clears the map after sizing it.
  blocks.resize(size_t(blocksAcross) * size_t(blocksDown), 0);
}

void KImageMap::Clear() { std::fill(blocks.begin(), blocks.end(), static_cast<unsigned short>(0)); }

int KImageMap::SetImage(const KImage* image, int channel, KRange range) {
  // A null image leaves an empty map and reports 0 marked pixels.
  if (!image) {
    SetSize(0, 0);
    return 0;
  }
  SetSize(image->width, image->height);
  Clear();
  int marked = 0;
  Dovado::FltPixel p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      image->GetPixel(x, y, p);
      const float v = ChannelOf(p, channel);
      // The range is inclusive. A NaN value never marks a pixel.
      if (range.low <= v && v <= range.high) {
        SetBit(x, y);
        ++marked;
      }
    }
  return marked;
}

// Each position taken from the iterator is used up, including the marked ones that are skipped. A
// later call therefore continues past them.
bool KImageMap::NextAvailable(KVector2i& p, KImageMapIterator* it) const {
  if (!it) {
    p.Set(0, 0);
    return false;
  }
  while (it->Next(p)) {
    if (p.x < width && p.y < height && !GetBit(p.x, p.y)) return true;
  }
  p.Set(0, 0);
  return false;
}

bool KImageMap::WalkShape(Shape shape, const KVector2i& p, int r, float asp, bool mark) {
  // The shape spans r * asp rows above and below the centre. Its half-width on each row depends on
  // the shape.
  const float reach = float(r) * asp;
  const int top = SafeY(TruncClamped(float(p.y) - reach));
  const int bottom = SafeY(TruncClamped(float(p.y) + reach));
  for (int y = top; y <= bottom; ++y) {
    const float rowDistance = float(std::abs(y - p.y)) / asp;
    int w = r;
    if (shape == Shape::kCircle) {
      // The row distance is truncated before squaring. For example, r 5 and a row distance of 3
      // give sqrt(25 - 9) = 4, so columns p.x - 4 to p.x + 4 are covered.
      const float d = float(TruncClamped(rowDistance));
      const float square = float(r) * float(r) - d * d;
      w = TruncClamped(std::sqrt(square > 0.0f ? square : 0.0f));
    } else if (shape == Shape::kDiamond) {
      // For example, a diamond with r 5 at a row distance of 3 spans 2 pixels either side. A
      // square always spans r.
      w = TruncClamped(float(r) - rowDistance);
    }
    // Tests look at least one pixel either side; marks cover exactly w.
    if (!mark && w < 1) w = 1;
    // Marking skips rows where truncation leaves a negative half-width.
    if (w < 0) continue;
    const int left = SafeX(p.x - w);
    const int right = SafeX(p.x + w);
    for (int x = left; x <= right; ++x) {
      if (mark) {
        SetBit(x, y);
      } else if (GetBit(x, y)) {
        // A test ends at the first marked pixel it finds.
        return true;
      }
    }
  }
  return false;
}

int KImageMap::ScanShape(Shape shape, const KVector2i& p, const KRangeInt& sizes, float asp, bool set) {
  // Returns the largest size in the range whose shape touches no marked pixel. It returns -1 for
  // an invalid range, an empty map, or when the smallest size already touches a mark.
  if (sizes.low > sizes.high || sizes.high < 0 || !HasSize()) return -1;
  asp = SafeAspect(asp);
  // Past this size every shape covers the whole map: a larger one touches nothing new.
  const double cover = double(width) + double(height) / asp + 2.0;
  int best = -1;
  for (int r = std::max(sizes.low, 0); r <= sizes.high; ++r) {
    if (WalkShape(shape, p, r, asp, false)) break;
    best = r;
    if (double(r) >= cover) {
      best = sizes.high;
      break;
    }
    // Leaving here rather than at the loop test stops r from incrementing past sizes.high, which
    // would overflow when it is INT_MAX.
    if (r == sizes.high) break;
  }
  // With set, the best free size is then marked in the map.
  if (set && best >= 0) WalkShape(shape, p, best, asp, true);
  return best;
}

int KImageMap::ScanCircle(const KVector2i& p, const KRangeInt& sizes, float asp, bool set) {
  return ScanShape(Shape::kCircle, p, sizes, asp, set);
}
int KImageMap::ScanSquare(const KVector2i& p, const KRangeInt& sizes, float asp, bool set) {
  return ScanShape(Shape::kSquare, p, sizes, asp, set);
}
int KImageMap::ScanDiamond(const KVector2i& p, const KRangeInt& sizes, float asp, bool set) {
  return ScanShape(Shape::kDiamond, p, sizes, asp, set);
}

// Marks without testing. A negative size or an empty map does nothing.
void KImageMap::SetCircle(const KVector2i& p, int size, float asp) {
  if (HasSize() && size >= 0) WalkShape(Shape::kCircle, p, size, SafeAspect(asp), true);
}
void KImageMap::SetSquare(const KVector2i& p, int size, float asp) {
  if (HasSize() && size >= 0) WalkShape(Shape::kSquare, p, size, SafeAspect(asp), true);
}
void KImageMap::SetDiamond(const KVector2i& p, int size, float asp) {
  if (HasSize() && size >= 0) WalkShape(Shape::kDiamond, p, size, SafeAspect(asp), true);
}

// ---------------------------------------------------------------- stamps

bool KImageMap::Stamp::IsSet(int x, int y) const {
  // A map stamp reads its bit. An image stamp counts a pixel as set when its alpha is above 0.5.
  if (map) return map->GetBit(x, y);
  Dovado::FltPixel p;
  image->GetPixel(x, y, p);
  return p.A > 0.5f;
}

bool KImageMap::WalkStamp(const Stamp& stamp, const KVector2i& p, int s, bool mark) {
  // Size 0 is the centre pixel alone: the stamp's scaling would divide by 0.
  if (s == 0) {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return false;
    if (mark) {
      SetBit(p.x, p.y);
      return false;
    }
    return GetBit(p.x, p.y);
  }
  if (stamp.width < 1 || stamp.height < 1) return false;
  // 64-bit sums keep p ± s from overflowing int for huge sizes.
  const int64_t originX = int64_t(p.x) - s;
  const int64_t originY = int64_t(p.y) - s;
  const int top = SafeY(int(std::max<int64_t>(originY, -1)));
  const int bottom = SafeY(int(std::min<int64_t>(int64_t(p.y) + s, int64_t(height))));
  const int left = SafeX(int(std::max<int64_t>(originX, -1)));
  const int right = SafeX(int(std::min<int64_t>(int64_t(p.x) + s, int64_t(width))));
  for (int y = top; y <= bottom; ++y) {
    // The stamp is stretched over the 2s + 1 rows. For example, a stamp height of 11 and s 5 read
    // stamp rows 0, 5 and 10 at the top, centre and bottom rows.
    const int sy = int((int64_t(y) - originY) * (stamp.height - 1) / (2 * int64_t(s)));
    for (int x = left; x <= right; ++x) {
      const int sx = int((int64_t(x) - originX) * (stamp.width - 1) / (2 * int64_t(s)));
      if (!stamp.IsSet(sx, sy)) continue;
      if (mark) {
        SetBit(x, y);
      } else if (GetBit(x, y)) {
        return true;
      }
    }
  }
  return false;
}

int KImageMap::ScanStamp(const Stamp& stamp, const KVector2i& p, const KRangeInt& sizes, bool set) {
  if (sizes.low > sizes.high || sizes.high < 0 || !HasSize()) return -1;
  // Past this size the square covers the map and each map pixel reads a stamp pixel that no
  // longer changes with the size, so a free size stays free.
  const int64_t settled =
      (int64_t(width) + height + 2) * (int64_t(std::max(stamp.width, stamp.height)) + 1);
  int best = -1;
  for (int s = std::max(sizes.low, 0); s <= sizes.high; ++s) {
    if (WalkStamp(stamp, p, s, false)) break;
    best = s;
    if (s >= settled) {
      best = sizes.high;
      break;
    }
    if (s == sizes.high) break;
  }
  if (set && best >= 0) WalkStamp(stamp, p, best, true);
  return best;
}

// The float and int parameters of these overloads are not read.
int KImageMap::ScanImage(const KVector2i& p, const KRangeInt& sizes, float, const KImageMap* stamp, bool set) {
  if (!stamp) return -1;
  return ScanStamp(Stamp{stamp, nullptr, stamp->width, stamp->height}, p, sizes, set);
}

int KImageMap::ScanImage(const KVector2i& p, const KRangeInt& sizes, float, const KImage* stamp, int, bool set) {
  if (!stamp) return -1;
  return ScanStamp(Stamp{nullptr, stamp, stamp->width, stamp->height}, p, sizes, set);
}

void KImageMap::SetImage(const KVector2i& p, int size, float, const KImageMap* stamp) {
  if (stamp && HasSize() && size >= 0) WalkStamp(Stamp{stamp, nullptr, stamp->width, stamp->height}, p, size, true);
}

void KImageMap::SetImage(const KVector2i& p, int size, float, const KImage* stamp, int) {
  if (stamp && HasSize() && size >= 0) WalkStamp(Stamp{nullptr, stamp, stamp->width, stamp->height}, p, size, true);
}

// ---------------------------------------------------------------- distance field

KImageMapFlt::KImageMapFlt(const KImage* image, const KImageMapFltData& data) {
  // A null or empty image leaves the field empty.
  if (!image || image->width < 1 || image->height < 1) return;
  width = image->width;
  height = image->height;
  const size_t n = size_t(width) * size_t(height);
  // -1 marks a pixel that has not been reached yet.
  values.assign(n, -1.0f);
  KImageMap allowed(0, 0);
  allowed.SetImage(image, data.channel, data.range);
  // m_Allowed points to a local map, so it is valid only within this constructor and is cleared
  // before returning.
  m_Allowed = &allowed;
  m_Queue.resize(n);
  m_Queued.assign(n, 0);
  m_QueueLength = 0;

  // Mode 1 starts a new spread from each allowed pixel that is still unreached, in scan order, and
  // numbers these spreads with indexCount.
  if (data.mode == 1) {
    indices.assign(n, -1);
    indexCount = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!allowed.GetBit(x, y) || values[IndexOf(x, y)] >= 0.0f) continue;
        m_QueueLength = 0;
        PointAdd(x, y, 0.0f, -1);
        PointsScan(indexCount);
        ++indexCount;
      }
  } else {
    indexCount = 0;
    m_QueueLength = 0;
    // The point count is clamped to 0 .. kMaxPoints.
    const int count = std::min(std::max(data.pointCount, 0), KImageMapFltData::kMaxPoints);
    for (int i = 0; i < count; ++i) {
      const KVector2& point = data.points[i];
      // NaN coordinates fail these tests and are skipped.
      if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < float(width) && point.y < float(height))) continue;
      // Start values count in image widths. For example, 0.1 with width 200 starts at 20.
      PointAdd(int(point.x), int(point.y), data.startValues[i] * float(width), -1);
    }
    PointsScan(-1);
  }

  m_Allowed = nullptr;
  // Swapping with an empty vector releases the memory, which clear would keep.
  std::vector<Queued>().swap(m_Queue);
  std::vector<unsigned char>().swap(m_Queued);
  m_QueueLength = 0;
}

int KImageMapFlt::GetIndex(int x, int y) const {
  // Returns -1 when no regions were labelled.
  if (indexCount < 1 || indices.empty()) return -1;
  return indices[IndexOf(x, y)];
}

void KImageMapFlt::Fill(float v) { std::fill(values.begin(), values.end(), v); }

void KImageMapFlt::Enqueue(int x, int y) {
  unsigned char& queued = m_Queued[IndexOf(x, y)];
  // The queued flag keeps each pixel in the queue at most once. This is why a queue of one slot
  // per pixel suffices.
  if (queued || m_QueueLength >= int(m_Queue.size())) return;
  queued = 1;
  m_Queue[size_t(m_QueueLength++)] = Queued{x, y};
}

void KImageMapFlt::PointAdd(int x, int y, float value, int index) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Seeds are not checked against the allowed map. A negative value starts at 0.
  values[IndexOf(x, y)] = value >= 0.0f ? value : 0.0f;
  if (index >= 0 && !indices.empty()) {
    indices[IndexOf(x, y)] = index;
    indexCount = std::max(indexCount, index);
  }
  if (!m_Queued.empty()) Enqueue(x, y);
}

void KImageMapFlt::DoPoint(int x, int y, float value, int index) {
  float& v = values[IndexOf(x, y)];
  // An unreached pixel takes the value only when the map allows it, and is then queued to spread
  // further.
  if (v < 0.0f) {
    if (!m_Allowed || !m_Allowed->GetBit(x, y)) return;
    v = value;
    if (index >= 0 && !indices.empty()) {
      indices[IndexOf(x, y)] = index;
      indexCount = std::max(indexCount, index);
    }
    if (!m_Queued.empty()) Enqueue(x, y);
    return;
  }
  // A pixel already reached keeps the smaller of its value and the new one.
  if (value < v) v = value;
  if (index >= 0 && !indices.empty()) indices[IndexOf(x, y)] = index;
}

void KImageMapFlt::PointsScan(int index) {
  // A diagonal step costs the square root of 2, an axis step costs 1.
  constexpr float kDiagonal = 1.4142135f;
  while (m_QueueLength > 0) {
    // One walk from the last entry to the first; entries appended meanwhile wait for the next.
    for (int i = m_QueueLength - 1; i >= 0; --i) {
      const Queued e = m_Queue[size_t(i)];
      // The last entry moves into the freed slot, so removal takes constant time.
      m_Queue[size_t(i)] = m_Queue[size_t(m_QueueLength - 1)];
      --m_QueueLength;
      // Clearing the flag lets the pixel be queued again later.
      m_Queued[IndexOf(e.x, e.y)] = 0;
      const float v = values[IndexOf(e.x, e.y)];
      // These flags keep the eight neighbours inside the image.
      const bool left = e.x > 0, right = e.x < width - 1, up = e.y > 0, down = e.y < height - 1;
      if (left) DoPoint(e.x - 1, e.y, v + 1.0f, index);
      if (left && up) DoPoint(e.x - 1, e.y - 1, v + kDiagonal, index);
      if (left && down) DoPoint(e.x - 1, e.y + 1, v + kDiagonal, index);
      if (up) DoPoint(e.x, e.y - 1, v + 1.0f, index);
      if (down) DoPoint(e.x, e.y + 1, v + 1.0f, index);
      if (right) DoPoint(e.x + 1, e.y, v + 1.0f, index);
      if (right && up) DoPoint(e.x + 1, e.y - 1, v + kDiagonal, index);
      if (right && down) DoPoint(e.x + 1, e.y + 1, v + kDiagonal, index);
    }
  }
}
