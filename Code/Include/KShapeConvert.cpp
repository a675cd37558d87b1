// KShape's flattening into the edge tables of the scan converter (KImageChannel).
#include <algorithm>
#include <vector>

#include "KShape.h"
#include "KShapeTableWriter.h"

namespace {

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

using Mapping = KShapeTableWriter::Mapping;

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
    const uint8_t winding = KShapeTableWriter::WindingByte(p->winding);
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
      sink.Add(m.X(p->x), m.Y(p->y), winding);
    }
    if (end->close) sink.EndContour();
    previous = end->GetPosition();
    p = end->next;
  }
  sink.EndContour();
}

}  // namespace

ShapeTableStatus KShape::ConvertTo(ShapeEdgeTables& t, float offsetX, float offsetY, float scaleX, float scaleY,
                                   int steps) const {
  steps = std::max(steps, 0);
  const CurveWeights conic = conicCount > 0 && steps > 0 ? MakeWeights(steps, false, scaleX, scaleY) : CurveWeights();
  const CurveWeights cubic = bezierCount > 0 && steps > 0 ? MakeWeights(steps, true, scaleX, scaleY) : CurveWeights();
  const Mapping m{offsetX, offsetY, scaleX, scaleY};
  return KShapeTableWriter::Make(t, [&](auto& sink) { Walk(*this, conic, cubic, m, sink); });
}
