// The channel itself and scan conversion. An active-edge-table filler: points sorted by row
// start edges when the scan passes them, active edges are sorted by column on every sub-row,
// spans between inside edges are counted per pixel, and every N sub-rows the counts become one
// row of coverage. Composition lives in KImageChannelCompose.cpp.
#include "KImageChannel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "KImage.h"
#include "KShape.h"
#include "KShapeArrayList.h"
#include "KShapeEffectOutlineData.h"

namespace {

// Edge columns advance by float steps; keeping them inside int range makes every conversion
// defined whatever the slope.
int TruncToInt(float v) {
  constexpr float kLimit = 1073741824.0f;
  if (!(v > -kLimit)) return -int(kLimit);
  if (v > kLimit) return int(kLimit);
  return int(v);
}

// ---------------------------------------------------------------- the active edge table

class ActiveEdges {
 public:
  ActiveEdges(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices, ShapeArrayEdge* edges)
      : n(count), points(points), indices(indices), edges(edges) {}

  // Starts the edges of every sorted point above sub-row y that lead to a neighbour at or
  // below it: towards the previous point with direction -1, towards the next with +1.
  void Enter(int y) {
    for (; next < n && indices[next].row < y; ++next) {
      const ShapeArrayPointIndex& i = indices[next];
      const ShapeArrayPoint& p = points[i.point];
      Add(p, points[i.previous], -1, y);
      Add(p, points[i.next], +1, y);
    }
  }

  // Edges hardly change order between sub-rows, so insertion sort does little work; when many
  // edges arrive at once in no useful order it hands over to a full sort.
  void Sort() {
    long budget = 4L * active + 64;
    for (int i = 1; i < active; ++i) {
      if (edges[i - 1].column <= edges[i].column) continue;
      const ShapeArrayEdge e = edges[i];
      int j = i;
      for (; j > 0 && edges[j - 1].column > e.column; --j) {
        edges[j] = edges[j - 1];
        if (--budget < 0) {
          edges[j - 1] = e;
          std::sort(edges, edges + active,
                    [](const ShapeArrayEdge& a, const ShapeArrayEdge& b) { return a.column < b.column; });
          return;
        }
      }
      edges[j] = e;
    }
  }

  // Calls span(open column, close column) for every inside run along the sorted edges.
  template <class Span>
  void Spans(int rule, Span&& span) const {
    int counters[3] = {0, 0, 0};
    auto inside = [&]() {
      const bool byRule = rule == 0 ? (counters[0] & 1) != 0 : counters[0] != 0;
      return (byRule || counters[2] != 0) && counters[1] == 0;
    };
    auto add = [&](const ShapeArrayEdge& e) { counters[e.winding > 2 ? 0 : e.winding] += e.direction; };
    int i = 0;
    while (i < active) {
      int open = -1;
      while (i < active) {
        add(edges[i++]);
        if (inside()) {
          open = i - 1;
          break;
        }
      }
      if (open < 0) return;
      int close = -1;
      while (i < active) {
        add(edges[i++]);
        if (!inside()) {
          close = i - 1;
          break;
        }
      }
      if (close < 0) return;
      span(edges[open].column, edges[close].column);
    }
  }

  // Drops the edges that end on sub-row y and moves the others on to the next sub-row.
  void Advance(int y) {
    for (int k = 0; k < active;) {
      ShapeArrayEdge& e = edges[k];
      if (e.lastRow <= y) {
        e = edges[--active];
        continue;
      }
      e.x += e.dx;
      e.column = TruncToInt(e.x);
      ++k;
    }
  }

 private:
  void Add(const ShapeArrayPoint& p, const ShapeArrayPoint& q, int direction, int y) {
    // Every segment enters once, from its upper end, so n edges are room enough for tables
    // that ConvertTo made; the test keeps tables from elsewhere inside the array too.
    if (q.row < y || active >= n) return;
    const double dx = (double(q.x) - double(p.x)) / (double(q.y) - double(p.y));
    ShapeArrayEdge& e = edges[active++];
    e.dx = float(dx);
    e.x = float(double(p.x) + dx * (double(y) - double(p.y)));
    e.column = TruncToInt(e.x);
    e.lastRow = q.row;
    e.direction = int8_t(direction);
    e.winding = p.winding;
  }

  const int n;
  const ShapeArrayPoint* points;
  const ShapeArrayPointIndex* indices;
  ShapeArrayEdge* edges;
  int next = 0;
  int active = 0;
};

// The sub-rows that can hold spans: from the first point's row (not above 0) to the last
// point's row, below the buffer's sub-rows.
void SubRowRange(int count, const ShapeArrayPointIndex* indices, int subRows, int& s, int& e) {
  s = std::max(indices[0].row, 0);
  e = std::min(indices[count - 1].row + 1, subRows);
}

// ---------------------------------------------------------------- sub-sampled scan (N >= 2)

// Kn is N when it is known at compile time (divisions become shifts), 0 otherwise. Whole
// pixels inside a span are not counted one by one: their N goes into a running difference that
// the row's flush sums up, so a span costs the same however long it is.
template <int Kn>
class Accumulator {
 public:
  Accumulator(KImageChannel& channel, ScanFlushFunc flush)
      : ch(channel),
        flush(flush),
        n(channel.subSamplingY),
        W(channel.width),
        counts(size_t(W) + 3, 0),
        runs(size_t(W) + 3, 0),
        first(W) {}

  int N() const { return Kn ? Kn : n; }

  // One span of sub-sample columns [open, close), clipped to the buffer.
  void Span(int open, int close) {
    const int N = this->N();
    const int a = std::max(open, 0), b = std::min(close, W * N);
    if (a >= b) return;
    const int p = a / N, q = b / N;
    first = std::min(first, p);
    last = std::max(last, q);
    if (p == q) {
      counts[p] = uint16_t(counts[p] + (b - a));
      return;
    }
    counts[p] = uint16_t(counts[p] + (N - (a - p * N)));
    runs[p + 1] += N;
    runs[q] -= N;
    counts[q] = uint16_t(counts[q] + (b - q * N));
  }

  void Flush(int row) {
    SumRuns();
    if (flush) {
      flush(&ch, counts.data(), first, last, ch.image, W, N() * N(), row);
      return;
    }
    uint8_t* out = ch.buffer + size_t(row) * size_t(W);
    const int end = std::min(last + 1, W);
    if (first >= end) {
      std::memset(out, 0, size_t(W));
    } else {
      const unsigned samples = unsigned(N() * N());
      std::memset(out, 0, size_t(first));
      for (int c = first; c < end; ++c) out[c] = uint8_t(unsigned(counts[c]) * 255u / samples);
      std::memset(out + end, 0, size_t(W - end));
    }
    if (first <= last) std::fill(counts.begin() + first, counts.begin() + last + 1, uint16_t(0));
    first = W;
    last = 0;
  }

 private:
  void SumRuns() {
    if (first > last) return;
    int32_t run = 0;
    for (int c = first; c <= last; ++c) {
      run += runs[c];
      runs[c] = 0;
      counts[c] = uint16_t(counts[c] + run);
    }
  }

  KImageChannel& ch;
  const ScanFlushFunc flush;
  const int n;
  const int W;
  std::vector<uint16_t> counts;
  std::vector<int32_t> runs;
  int first;
  int last = 0;
};

template <int Kn>
void ScanSubSampled(KImageChannel& ch, int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                    ShapeArrayEdge* edges, ScanFlushFunc flush, int* abort) {
  Accumulator<Kn> acc(ch, flush);
  const int N = acc.N(), H = ch.height;
  if (count < 1 || !points || !indices || !edges) {
    for (int row = 0; row < H; ++row) acc.Flush(row);
    return;
  }
  int s = 0, e = 0;
  SubRowRange(count, indices, H * N, s, e);
  if (s >= e) {
    for (int row = 0; row < H; ++row) acc.Flush(row);
    return;
  }
  for (int row = 0; row < s / N; ++row) acc.Flush(row);
  ActiveEdges table(count, points, indices, edges);
  for (int y = s; y < e; ++y) {
    if (abort && *abort) return;
    table.Enter(y);
    table.Sort();
    table.Spans(ch.winding, [&acc](int open, int close) { acc.Span(open, close); });
    table.Advance(y);
    if (y % N == N - 1) acc.Flush(y / N);
  }
  // The sub-rows after e are empty: finish the row e lies in, then the rows below.
  int row = (e + N - 1) / N;
  if (e % N != 0) acc.Flush(e / N);
  for (; row < H; ++row) acc.Flush(row);
}

// ---------------------------------------------------------------- flush writers of the matte

void WriteMatteRow(uint16_t* counts, int& first, int& last, KImage* image, int width, int samples, int row,
                   bool invert) {
  const int end = std::min(last + 1, width);
  Dovado::Pixel p;
  for (int c = 0; c < width; ++c) {
    const uint32_t covered = (c >= first && c < end) ? uint32_t(counts[c]) * 65535u / uint32_t(samples) : 0u;
    p.A = invert ? 65535u - covered : covered;
    image->SetPixel(c, row, p);
  }
  if (first <= last) std::fill(counts + first, counts + last + 1, uint16_t(0));
  first = width;
  last = 0;
}

void FlushImg(KImageChannel*, uint16_t* counts, int& first, int& last, KImage* image, int width, int samples, int row) {
  WriteMatteRow(counts, first, last, image, width, samples, row, false);
}

void FlushInvertImg(KImageChannel*, uint16_t* counts, int& first, int& last, KImage* image, int width, int samples,
                    int row) {
  WriteMatteRow(counts, first, last, image, width, samples, row, true);
}

}  // namespace

// ---------------------------------------------------------------- the channel

KImageChannel::KImageChannel(KImage* img, int N, const KImageRegion* r, bool withBuffer) : image(img) {
  N = std::clamp(N, 1, kMaxSubSampling);
  subSamplingX = subSamplingY = N;
  samplesPerPixel = N * N;
  if (!img || !img->image) return;
  full = KImagePixelRegion(0, 0, img->width, img->height);
  region = r ? r->ToPixelRegion(img->width, img->height, double(img->xScale) / double(img->yScale)) : full;
  width = region.width;
  height = region.height;
  pixelScaleX = img->xScale;
  pixelScaleY = img->yScale;
  originX = -region.x;
  originY = -region.y;
  // Cleared for every N so that composing never reads bytes that no scan wrote.
  if (withBuffer && width > 0 && height > 0) buffer = new uint8_t[size_t(width) * size_t(height)]();
}

KImageChannel::~KImageChannel() { delete[] buffer; }

int KImageChannel::SetStyleFill(const KFillStyle* style) {
  if (style) winding = style->rule == 1 ? 0 : 1;
  return winding;
}

void KImageChannel::Mapping(float& offsetX, float& offsetY, float& scaleX, float& scaleY) const {
  const double N = subSamplingX;
  const double x = N * image->width;
  offsetX = float(N * originX + 0.5);
  offsetY = float(N * originY - 0.5);
  scaleX = float(x);
  scaleY = float(x * double(image->xScale) / double(image->yScale));
}

ShapeTableStatus KImageChannel::Flatten(const KShape* shape, ShapeEdgeTables& tables) const {
  tables.Clear();
  if (!shape || !image) return STS_Made;
  float offsetX, offsetY, scaleX, scaleY;
  Mapping(offsetX, offsetY, scaleX, scaleY);
  return shape->ConvertTo(tables, offsetX, offsetY, scaleX, scaleY, std::max(image->width, image->height));
}

ShapeTableStatus KImageChannel::ShapeFill(const KShape* shape, int rule, int* abort) {
  if (rule >= 0) winding = rule;
  if (!buffer) return STS_Made;
  ShapeEdgeTables t;
  const ShapeTableStatus status = Flatten(shape, t);
  return FillFrom(t, status, abort);
}

ShapeTableStatus KImageChannel::ShapeFill(const KShapeArrayList& contours, ShapeWindingMode mode, int rule,
                                          int* abort) {
  if (rule >= 0) winding = rule;
  if (!buffer) return STS_Made;
  ShapeEdgeTables t;
  float offsetX, offsetY, scaleX, scaleY;
  Mapping(offsetX, offsetY, scaleX, scaleY);
  const ShapeTableStatus status = contours.ConvertTo(t, mode, offsetX, offsetY, scaleX, scaleY);
  return FillFrom(t, status, abort);
}

ShapeTableStatus KImageChannel::OutlineFill(const KShape& shape, const KShapeEffectOutlineData& data, int* abort) {
  KShapeArrayList contours;
  if (shape.OutlineContoursOf(data, contours))
    return ShapeFill(contours, ShapeWindingMode(data.pen.outlineWinding), -1, abort);
  const std::unique_ptr<KShape> outline(shape.OutlineOf(data));
  return ShapeFill(outline.get(), -1, abort);
}

ShapeTableStatus KImageChannel::FillFrom(const ShapeEdgeTables& t, ShapeTableStatus status, int* abort) {
  if (t.count < 1) {
    std::memset(buffer, 0, size_t(width) * size_t(height));
    return status;
  }
  if (subSamplingY < 2) {
    // The 1 x 1 loop only sets covered bytes; clearing first makes every fill replace the last,
    // as the sub-sampled loops do by writing every row.
    if (!(abort && *abort)) std::memset(buffer, 0, size_t(width) * size_t(height));
    ScanShape1x1(t.count, t.points, t.indices, t.edges, abort);
  } else if (subSamplingY == 8) {
    ScanShape8x8(t.count, t.points, t.indices, t.edges, nullptr, abort);
  } else {
    ScanShape(t.count, t.points, t.indices, t.edges, nullptr, abort);
  }
  return status;
}

ShapeTableStatus KImageChannel::SimpleShapeFill(const KShape* shape, bool invert, int rule, int* abort) {
  if (rule >= 0) winding = rule;
  if (!image || !image->image || width < 1 || height < 1) return STS_Made;
  ShapeEdgeTables t;
  const ShapeTableStatus status = Flatten(shape, t);
  if (t.count < 1) {
    Dovado::Pixel p;
    if (invert) p.A = 65535;
    image->Fill(p);
    return status;
  }
  const ScanFlushFunc flush = invert ? FlushInvertImg : FlushImg;
  if (subSamplingY == 8) {
    ScanShape8x8(t.count, t.points, t.indices, t.edges, flush, abort);
  } else {
    ScanShape(t.count, t.points, t.indices, t.edges, flush, abort);
  }
  return status;
}

void KImageChannel::ScanShape(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                              ShapeArrayEdge* edges, ScanFlushFunc flush, int* abort) {
  if (!flush && !buffer) return;
  ScanSubSampled<0>(*this, count, points, indices, edges, flush, abort);
}

void KImageChannel::ScanShape8x8(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                                 ShapeArrayEdge* edges, ScanFlushFunc flush, int* abort) {
  if (!flush && !buffer) return;
  if (subSamplingY != 8) {
    // The fixed loop assumes the channel's geometry was made for 8 sub-samples.
    ScanSubSampled<0>(*this, count, points, indices, edges, flush, abort);
    return;
  }
  ScanSubSampled<8>(*this, count, points, indices, edges, flush, abort);
}

void KImageChannel::ScanShape1x1(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                                 ShapeArrayEdge* edges, int* abort) {
  if (!buffer || count < 1 || !points || !indices || !edges) return;
  int s = 0, e = 0;
  SubRowRange(count, indices, height, s, e);
  ActiveEdges table(count, points, indices, edges);
  const int W = width;
  for (int y = s; y < e; ++y) {
    if (abort && *abort) return;
    table.Enter(y);
    table.Sort();
    uint8_t* row = buffer + size_t(y) * size_t(W);
    table.Spans(winding, [row, W](int open, int close) {
      const int a = std::max(open, 0), b = std::min(close, W);
      if (a < b) std::memset(row + a, 255, size_t(b - a));
    });
    table.Advance(y);
  }
}
