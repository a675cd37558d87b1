#include "KShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "KShapeArray.h"
#include "KShapeArrayList.h"
#include "KShapeContourReader.h"

namespace {

// Curves are sampled at t = 1/n, 2/n, ... 1, t advancing by repeated float addition of 1/n; the
// weights are tabled once so that every segment of a shape costs only the weighted sums.
std::vector<float> CubicWeights(int steps) {
  std::vector<float> w;
  if (steps <= 0) return w;
  w.reserve(size_t(steps) * 4);
  const float d = 1.0f / float(steps);
  float t = d;
  for (int k = 0; k < steps; ++k, t += d) {
    const float u = 1.0f - t;
    w.insert(w.end(), {u * u * u, 3.0f * t * u * u, 3.0f * t * t * u, t * t * t});
  }
  return w;
}

std::vector<float> ConicWeights(int steps) {
  std::vector<float> w;
  if (steps <= 0) return w;
  w.reserve(size_t(steps) * 3);
  const float d = 1.0f / float(steps);
  float t = d;
  for (int k = 0; k < steps; ++k, t += d) {
    const float u = 1.0f - t;
    w.insert(w.end(), {u * u, 2.0f * t * u, t * t});
  }
  return w;
}

// Appends one line point per sample; n is the number of control points (3 conic, 4 cubic).
template <class Chain>
void AppendSamples(Chain& s, const std::vector<float>& w, const KVector2* p, int n) {
  for (size_t k = 0; k + n <= w.size(); k += n) {
    KVector2 v;
    for (int j = 0; j < n; ++j) v += p[j] * w[k + j];
    s.LineTo(v);
  }
}

// The flattening of a shape's chain into a chain that takes AddPointCopy, LineTo and Close as a
// KShape does: points other than curve points copied, every curve segment as steps line points.
template <class Chain>
void FlattenInto(const KShape& shape, int steps, Chain& flat) {
  const std::vector<float> cubic = shape.bezierCount > 0 ? CubicWeights(steps) : std::vector<float>();
  const std::vector<float> conic = shape.conicCount > 0 ? ConicWeights(steps) : std::vector<float>();
  KVector2 start;  // the origin, should a chain begin with a curve
  const KShapePoint* p = shape.first;
  while (p) {
    if (p->type != SPT_Bezier && p->type != SPT_Conic) {
      flat.AddPointCopy(p);
      start = p->GetPosition();
      p = p->next;
      continue;
    }
    // A curve whose points do not all follow (a malformed chain) is dropped with the rest.
    const bool cubicCurve = p->type == SPT_Bezier;
    const KShapePoint* end = cubicCurve ? (p->next ? p->next->next : nullptr) : p->next;
    if (!end) break;
    if (cubicCurve) {
      const KVector2 c[4] = {start, p->GetPosition(), p->next->GetPosition(), end->GetPosition()};
      AppendSamples(flat, cubic, c, 4);
    } else {
      const KVector2 c[3] = {start, p->GetPosition(), end->GetPosition()};
      AppendSamples(flat, conic, c, 3);
    }
    if (end->close) flat.Close();
    start = end->GetPosition();
    p = end->next;
  }
}

// Hands a flattened chain to a contour reader one point late, so that a Close after a curve's
// samples closes the last of them, as it closes the last point of a flattened shape.
class FlatChainReader {
 public:
  explicit FlatChainReader(KShapeContourReader& r) : reader(r) {}
  void AddPointCopy(const KShapePoint* p) { Push(p->GetPosition(), p->type, p->close); }
  void LineTo(const KVector2& v) { Push(v, SPT_Line, false); }
  void Close() { close = close || pending; }
  void End() {
    Flush();
    reader.End();
  }

 private:
  void Push(const KVector2& p, ShapePointType t, bool c) {
    Flush();
    pending = true;
    position = p;
    type = t;
    close = c;
  }
  void Flush() {
    if (pending) reader.Add(position, type, close);
    pending = false;
  }

  KShapeContourReader& reader;
  bool pending = false;
  KVector2 position;
  ShapePointType type = SPT_Move;
  bool close = false;
};

// Rational B-spline basis r_1 ... r_count at t (Cox-de Boor), 1-based as the knot vector is
// usually written: X_i = knots[i - 1]. A term whose lower-order basis is 0 is 0, so zero-length
// knot spans never divide.
void RationalBasis(double t, int count, const float* knots, int order, const float* weights,
                   std::vector<double>& r) {
  const int nplusc = count + order;
  auto X = [knots](int i) { return double(knots[i - 1]); };
  std::vector<double> N(size_t(nplusc) + 1, 0.0);
  for (int i = 1; i < nplusc; ++i) N[i] = (X(i) <= t && t < X(i + 1)) ? 1.0 : 0.0;
  for (int k = 2; k <= order; ++k) {
    for (int i = 1; i <= nplusc - k; ++i) {
      const double d = N[i] != 0.0 ? (t - X(i)) * N[i] / (X(i + k - 1) - X(i)) : 0.0;
      const double e = N[i + 1] != 0.0 ? (X(i + k) - t) * N[i + 1] / (X(i + k) - X(i + 1)) : 0.0;
      N[i] = d + e;
    }
  }
  if (t == X(nplusc)) N[count] = 1.0;
  auto W = [weights](int i) { return weights ? double(weights[i - 1]) : 1.0; };
  double sum = 0.0;
  for (int i = 1; i <= count; ++i) sum += N[i] * W(i);
  r.assign(size_t(count), 0.0);
  if (sum == 0.0) return;
  for (int i = 1; i <= count; ++i) r[i - 1] = N[i] * W(i) / sum;
}

KVector2 RationalValue(double t, const KVector2* points, int count, const float* knots, int order,
                       const float* weights, std::vector<double>& r) {
  RationalBasis(t, count, knots, order, weights, r);
  double x = 0.0, y = 0.0;
  for (int i = 0; i < count; ++i) {
    if (r[i] == 0.0) continue;
    x += r[i] * points[i].x;
    y += r[i] * points[i].y;
  }
  return KVector2(float(x), float(y));
}

ShapeWindingMode ModeFor(const KShapePoint& p, ShapeWindingMode mode) { return mode == SWM_Keep ? p.winding : mode; }

}  // namespace

KShape::KShape(const KShape* from) { CopyProperties(from); }

KShape::~KShape() { Clear(); }

void KShape::CopyProperties(const KShape* from) {
  if (!from) return;
  fillOverride = from->fillOverride;
  penOverride = from->penOverride;
  fillColor = from->fillColor;
  penColor = from->penColor;
}

void KShape::Clear() {
  while (KShapePoint* p = first) {
    first = p->next;
    delete p;
  }
  first = last = nullptr;
  count = conicCount = bezierCount = 0;
}

void KShape::UpdateStyle(KStyle& style) const {
  if (fillOverride) style.fill.color = fillColor;
  if (penOverride) style.pen.color = penColor;
}

void KShape::AddPoint(KShapePoint* p) {
  if (!p) return;
  p->prev = last;
  p->next = nullptr;
  if (last) {
    last->next = p;
  } else {
    first = p;
  }
  last = p;
  ++count;
  if (p->type == SPT_Conic) ++conicCount;
  if (p->type == SPT_Bezier) ++bezierCount;
}

void KShape::MoveTo(const KVector2& p, bool close) { AddPoint(new KShapePoint(p, SPT_Move, close)); }

void KShape::LineTo(const KVector2& p, bool close) { AddPoint(new KShapePoint(p, SPT_Line, close)); }

void KShape::To(const KVector2& p, bool move, bool close) {
  if (move) {
    MoveTo(p, close);
  } else {
    LineTo(p, close);
  }
}

void KShape::ConicTo(const KVector2& c, const KVector2& e, bool close) {
  AddPoint(new KShapePoint(c, SPT_Conic, false));
  AddPoint(new KShapePoint(e, SPT_Conic, close));
}

void KShape::BezierTo(const KVector2& c1, const KVector2& c2, const KVector2& e, bool close) {
  AddPoint(new KShapePoint(c1, SPT_Bezier, false));
  AddPoint(new KShapePoint(c2, SPT_Bezier, false));
  AddPoint(new KShapePoint(e, SPT_Bezier, close));
}

void KShape::Close() {
  if (last) last->close = true;
}

// An empty shape has no current point; curves then start at the origin, the same place the
// length measure starts from.
KVector2 KShape::CurrentPoint() const { return last ? last->GetPosition() : KVector2(); }

void KShape::FlatConicTo(const KVector2& c, const KVector2& e, int steps, bool close) {
  const KVector2 p[3] = {CurrentPoint(), c, e};
  AppendSamples(*this, ConicWeights(steps), p, 3);
  if (close) Close();
}

void KShape::FlatBezierTo(const KVector2& c1, const KVector2& c2, const KVector2& e, int steps, bool close) {
  const KVector2 p[4] = {CurrentPoint(), c1, c2, e};
  AppendSamples(*this, CubicWeights(steps), p, 4);
  if (close) Close();
}

void KShape::FlatBSplineTo(const KVector2* points, int n, const float* knots, int order, const float* weights,
                           int steps, bool close) {
  if (!points || n < 1) return;
  MoveTo(points[0]);
  if (!knots) {
    for (int i = 1; i < n; ++i) LineTo(points[i]);
  } else if (order >= 1 && steps >= 1) {
    const float tmax = knots[n + order - 1];
    const float d = tmax / float(steps);
    if (tmax >= d) {
      std::vector<double> r;
      float running = d;
      for (int k = 1; k <= steps && running <= tmax; ++k) {
        const float t = std::fabs(running - tmax) <= FLT_EPSILON ? tmax : running;
        LineTo(RationalValue(t, points, n, knots, order, weights, r));
        running += d;
      }
    }
  }
  if (close) Close();
}

void KShape::AddPointCopy(const KShapePoint* p) {
  if (p) AddPoint(new KShapePoint(*p));
}

void KShape::AddShape(KShape* src, bool reverse, ShapeWindingMode mode, bool move) {
  if (!src || src->IsEmpty()) return;
  if (reverse) {
    AddReversed(src, mode);
    return;
  }
  if (move) {
    if (src == this) return;  // the chain is ours already
    if (mode != SWM_Keep) {
      for (KShapePoint* p = src->first; p; p = p->next) p->winding = mode;
    }
    TakeOver(src);
    return;
  }
  // Bounded by the count so that copying a shape onto itself ends.
  const KShapePoint* p = src->first;
  for (int n = src->count; n > 0 && p; --n, p = p->next) {
    auto* q = new KShapePoint(*p);
    q->winding = ModeFor(*p, mode);
    AddPoint(q);
  }
}

void KShape::TakeOver(KShape* src) {
  if (last) {
    last->next = src->first;
    src->first->prev = last;
  } else {
    first = src->first;
  }
  last = src->last;
  count += src->count;
  conicCount += src->conicCount;
  bezierCount += src->bezierCount;
  src->first = src->last = nullptr;
  src->count = src->conicCount = src->bezierCount = 0;
}

// Walking backwards, every point takes the type of the point that followed it, so that each
// contour runs the other way: its old end starts it and its old start closes it.
void KShape::AddReversed(const KShape* src, ShapeWindingMode mode) {
  ShapePointType type = SPT_Move;
  const KShapePoint* s = src->last;
  for (int n = src->count; n > 0 && s; --n, s = s->prev) {
    auto* q = new KShapePoint(s->x, s->y, type, false);
    q->winding = ModeFor(*s, mode);
    if (s->type == SPT_Move) {
      q->type = SPT_Line;
      q->close = true;
    }
    if (s->close) q->type = SPT_Move;
    AddPoint(q);
    type = s->type;
  }
}

void KShape::AddShape(const KShape* src, float dx, float dy, bool, ShapeWindingMode mode) {
  if (!src) return;
  const KShapePoint* p = src->first;
  for (int n = src->count; n > 0 && p; --n, p = p->next) {
    auto* q = new KShapePoint(*p, dx, dy);
    q->winding = ModeFor(*p, mode);
    AddPoint(q);
  }
}

KImageRegion KShape::AddShape(const KShape* src, const KMatrix4& m, bool, ShapeWindingMode mode) {
  KImageRegion region(0.0, 0.0, -100000.0, -100000.0);
  if (!src) return region;
  const KShapePoint* p = src->first;
  for (int n = src->count; n > 0 && p; --n, p = p->next) {
    auto* q = new KShapePoint(*p, m);
    q->winding = ModeFor(*p, mode);
    region.Add(q->x, q->y);
    AddPoint(q);
  }
  return region;
}

bool KShape::IsClosed(bool lastOnly) const {
  if (!last) return false;
  if (lastOnly) return last->close;
  for (const KShapePoint* p = first; p->next; p = p->next) {
    if (p->next->type == SPT_Move && !p->close) return false;
  }
  return last->close;
}

bool KShape::Inside(const KVector2& p) const {
  if (!IsFlat()) {
    const std::unique_ptr<const KShape> flat(FlattenOf(16));
    return flat->Inside(p);
  }
  const KShapeArrayList contours(this);
  for (const KListItem* item = contours.First(); item; item = item->next) {
    if (static_cast<const KShapeArray*>(item)->Inside(p)) return true;
  }
  return false;
}

float KShape::Length() const {
  float length = 0.0f;
  KVector2 previous;
  for (const KShapePoint* p = first; p; p = p->next) {
    if (p->type == SPT_Line) length += previous.Distance(p->GetPosition());
    previous = p->GetPosition();
  }
  return length;
}

void KShape::Boundary(KVector2& min, KVector2& max) const {
  if (!first) return;
  min = max = first->GetPosition();
  for (const KShapePoint* p = first->next; p; p = p->next) {
    min.x = std::min(min.x, p->x);
    min.y = std::min(min.y, p->y);
    max.x = std::max(max.x, p->x);
    max.y = std::max(max.y, p->y);
  }
}

// The shapes made below are held until they are returned: memory running out part-way frees the
// points copied so far.
KShape* KShape::CopyOf() const {
  auto copy = std::make_unique<KShape>(this);
  for (const KShapePoint* p = first; p; p = p->next) copy->AddPointCopy(p);
  return copy.release();
}

KShape* KShape::CleanOf() const {
  auto clean = std::make_unique<KShape>(this);
  if (!first) return clean.release();
  clean->AddPointCopy(first);
  for (const KShapePoint* p = first->next; p; p = p->next) {
    const KShapePoint* q = p->prev;
    if (std::fabs(p->x - q->x) <= FLT_EPSILON && std::fabs(p->y - q->y) <= FLT_EPSILON) continue;
    clean->AddPointCopy(p);
  }
  return clean.release();
}

void KShape::Clean() {
  const std::unique_ptr<KShape> clean(CleanOf());
  Clear();
  TakeOver(clean.get());
}

KShape* KShape::FlattenOf(int steps) const {
  auto flat = std::make_unique<KShape>(this);
  FlattenInto(*this, steps, *flat);
  return flat.release();
}

void KShape::EachFlatContour(int steps, const std::function<void(const KShapeArray&)>& op) const {
  KShapeContourReader contours(op);
  FlatChainReader chain(contours);
  FlattenInto(*this, steps, chain);
  chain.End();
}

void KShape::Transform(const KMatrix4& m) {
  for (KShapePoint* p = first; p; p = p->next) p->SetPosition(m * p->GetPosition());
}

void KShape::FitSourceTo(const KVector2& srcMin, const KVector2& srcMax, const KVector2& dstMin,
                         const KVector2& dstMax, bool keepAspect) {
  KVector2 s((dstMax.x - dstMin.x) / std::max(1e-6f, srcMax.x - srcMin.x),
             (dstMax.y - dstMin.y) / std::max(1e-6f, srcMax.y - srcMin.y));
  if (keepAspect) s.x = s.y = std::min(s.x, s.y);
  for (KShapePoint* p = first; p; p = p->next) {
    p->x = (p->x - srcMin.x) * s.x + dstMin.x;
    p->y = (p->y - srcMin.y) * s.y + dstMin.y;
  }
}

void KShape::FitTo(const KVector2& dstMin, const KVector2& dstMax, bool keepAspect) {
  if (IsEmpty()) return;
  KVector2 min, max;
  Boundary(min, max);
  FitSourceTo(min, max, dstMin, dstMax, keepAspect);
}

void KShape::Center(const KVector2& c) {
  if (IsEmpty()) return;
  KVector2 min, max;
  Boundary(min, max);
  const float dx = float(double(c.x) - (double(max.x) + double(min.x)) * 0.5);
  const float dy = float(double(c.y) - (double(max.y) + double(min.y)) * 0.5);
  KMatrix4 m;
  m.Move(dx, dy, 0.0f);
  Transform(m);
}
