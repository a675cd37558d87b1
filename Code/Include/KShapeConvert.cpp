// KShape's flattening into the edge tables of the scan converter (KImageChannel).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "KShape.h"
#include "KShapeEdgeTable.h"

namespace {

// Sub-sample positions are pulled into this range: rows and columns then always fit an int,
// and a point this far out lies beyond any image, so only the slope of a long edge into the
// picture changes, by far less than a sub-sample.
constexpr float kPositionLimit = 16777216.0f;
// Sample weights for t = 1/steps ... 1, t advancing by float addition; each table is kept
// pre-multiplied by the x and by the y scale. No samples without steps.
struct CurveWeights {
  std::vector<float> x, y;
  int terms = 0;
  int samples = 0;
};

CurveWeights MakeWeights(int steps, bool cubic, float scaleX, float scaleY) {
  CurveWeights w;
  w.terms = cubic ? 4 : 3;
  w.samples = steps;
  const float d = 1.0f / float(steps);
  float t = d;
  for (int k = 0; k < steps; ++k, t += d) {
    const float u = 1.0f - t;
    float b[4];
    if (cubic) {
      b[0] = u * u * u;
      b[1] = 3.0f * t * u * u;
      b[2] = 3.0f * u * t * t;
      b[3] = t * t * t;
    } else {
      b[0] = u * u;
      b[1] = 2.0f * t * u;
      b[2] = t * t;
    }
    for (int j = 0; j < w.terms; ++j) {
      w.x.push_back(b[j] * scaleX);
      w.y.push_back(b[j] * scaleY);
    }
  }
  return w;
}

uint8_t WindingByte(ShapeWindingMode mode) {
  // Only three counters exist; anything unknown follows the channel's rule.
  if (mode == SWM_Subtract) return 1;
  if (mode == SWM_NonZero) return 2;
  return 0;
}

// Counts what the writer would write, so that the tables are sized exactly even for chains
// whose curve points do not come in whole segments. A curve counts its samples without working
// them out.
class PointCounter {
 public:
  static constexpr bool kCountsOnly = true;
  int64_t count = 0;
  void Add(float, float, uint8_t) { ++count; }
  void AddSamples(int n) { count += n; }
  void EndContour() {}
};

class TableWriter {
 public:
  static constexpr bool kCountsOnly = false;
  TableWriter(ShapeArrayPoint* p, ShapeArrayPointIndex* i) : points(p), indices(i) {}

  void Add(float x, float y, uint8_t winding) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x = std::clamp(x, -kPositionLimit, kPositionLimit);
    y = std::clamp(y, -kPositionLimit, kPositionLimit);
    if (start < 0) start = count;
    const int row = int(y);
    points[count] = ShapeArrayPoint{x, y, row, winding};
    indices[count] = ShapeArrayPointIndex{row, count, count - 1, count + 1};
    ++count;
  }

  // Every contour becomes a ring, open ones too: linking only closed contours would leave the
  // ends of an open one pointing into other contours or past the tables.
  void EndContour() {
    if (start < 0) return;
    indices[start].previous = count - 1;
    indices[count - 1].next = start;
    start = -1;
  }

  int count = 0;

 private:
  ShapeArrayPoint* points;
  ShapeArrayPointIndex* indices;
  int start = -1;
};

struct Mapping {
  float offsetX, offsetY, scaleX, scaleY;
};

template <class Sink>
void EmitCurve(Sink& sink, const CurveWeights& w, const KVector2* c, const Mapping& m, uint8_t winding) {
  if constexpr (Sink::kCountsOnly) {
    sink.AddSamples(w.samples);
  } else {
    const size_t n = size_t(w.terms);
    for (size_t k = 0; k < size_t(w.samples) * n; k += n) {
      float x = m.offsetX, y = m.offsetY;
      for (size_t j = 0; j < n; ++j) {
        x += w.x[k + j] * c[j].x;
        y += w.y[k + j] * c[j].y;
      }
      sink.Add(x, y, winding);
    }
  }
}

// The chain as the scan converter sees it: move and line points as they are, every curve
// segment as its samples (the last sample is the end point). A contour ends before a move
// point, at a closing point, and at the end of the chain.
template <class Sink>
void Walk(const KShape& shape, const CurveWeights& conic, const CurveWeights& cubic, const Mapping& m, Sink& sink) {
  KVector2 previous;  // the origin, should a chain begin with a curve
  const KShapePoint* p = shape.first;
  while (p) {
    const uint8_t winding = WindingByte(p->winding);
    const KShapePoint* end = p;
    if (p->type == SPT_Conic) {
      end = p->next;
      if (!end) break;
      const KVector2 c[3] = {previous, p->GetPosition(), end->GetPosition()};
      EmitCurve(sink, conic, c, m, winding);
    } else if (p->type == SPT_Bezier) {
      end = p->next ? p->next->next : nullptr;
      if (!end) break;  // a cubic without all its points ends the chain
      const KVector2 c[4] = {previous, p->GetPosition(), p->next->GetPosition(), end->GetPosition()};
      EmitCurve(sink, cubic, c, m, winding);
    } else {
      if (p->type == SPT_Move) sink.EndContour();
      sink.Add(m.scaleX * p->x + m.offsetX, m.scaleY * p->y + m.offsetY, winding);
    }
    if (end->close) sink.EndContour();
    previous = end->GetPosition();
    p = end->next;
  }
  sink.EndContour();
}

// The most edges a scan of the sorted tables holds at once. A segment is active on the
// sub-rows after its upper end's row down to its lower end's row; walking the points by row,
// each point starts the segments to neighbours below it and ends those to neighbours above it,
// all from the next sub-row on, so the count after each row is what the sub-rows up to the next
// point's row hold.
int MostActiveEdges(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices) {
  int active = 0, most = 0;
  for (int k = 0; k < count;) {
    const int row = indices[k].row;
    for (; k < count && indices[k].row == row; ++k) {
      for (const int neighbour : {indices[k].previous, indices[k].next}) {
        const int r = points[neighbour].row;
        active += r > row ? 1 : r < row ? -1 : 0;
      }
    }
    most = std::max(most, active);
  }
  return most;
}

}  // namespace

ShapeTableStatus KShape::ConvertTo(ShapeEdgeTables& t, float offsetX, float offsetY, float scaleX, float scaleY,
                                   int steps) const {
  t.Clear();
  steps = std::max(steps, 0);
  const CurveWeights conic = conicCount > 0 && steps > 0 ? MakeWeights(steps, false, scaleX, scaleY) : CurveWeights();
  const CurveWeights cubic = bezierCount > 0 && steps > 0 ? MakeWeights(steps, true, scaleX, scaleY) : CurveWeights();
  const Mapping m{offsetX, offsetY, scaleX, scaleY};

  PointCounter counter;
  Walk(*this, conic, cubic, m, counter);
  if (counter.count < 1) return STS_Made;
  if (counter.count > kMaxFlatPoints) return STS_TooLarge;
  const size_t capacity = size_t(counter.count);
  t.points = new (std::nothrow) ShapeArrayPoint[capacity];
  t.indices = new (std::nothrow) ShapeArrayPointIndex[capacity];
  if (!t.points || !t.indices) {
    t.Clear();
    return STS_NoMemory;
  }
  TableWriter writer(t.points, t.indices);
  Walk(*this, conic, cubic, m, writer);
  if (writer.count < 1) {
    t.Clear();
    return STS_Made;
  }
  std::sort(t.indices, t.indices + writer.count,
            [](const ShapeArrayPointIndex& a, const ShapeArrayPointIndex& b) { return a.row < b.row; });
  // The edge table holds what crosses one sub-row, not every segment: a long contour over a few
  // rows needs a small part of it.
  const int room = MostActiveEdges(writer.count, t.points, t.indices);
  t.edges = new (std::nothrow) ShapeArrayEdge[size_t(std::max(room, 1))];
  if (!t.edges) {
    t.Clear();
    return STS_NoMemory;
  }
  t.count = writer.count;
  t.edgeRoom = room;
  return STS_Made;
}
