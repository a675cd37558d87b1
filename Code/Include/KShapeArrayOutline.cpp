// Offsets and strokes of a single polyline, for the open contours that polygon clipping cannot
// offset and for the stroke outlines built contour by contour.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"
#include "KShapeArrayList.h"
#include "KStyle.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kEpsilon = 1.1920929e-7f;

KVector2 Rotate(const KVector2& v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return KVector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The signed angle between two unit directions; 0 when it is not a number.
float TurnAngle(const KVector2& a, const KVector2& b, bool negative) {
  const float turn = std::acos(std::clamp(a * b, -1.0f, 1.0f));
  if (!std::isfinite(turn)) return 0.0f;
  return negative ? -turn : turn;
}

// A count of join or arc points, kept within what one contour may hold.
int PointCount(double v) {
  if (!(v > 0.0)) return 0;
  return v < double(KShapeArray::kMaxPoints) ? int(v) : KShapeArray::kMaxPoints;
}

KVector2 RightNormal(const KVector2& d) { return KVector2(d.y, -d.x).Normalize(); }

// Appends points as one contour: a move first, lines after.
struct ContourWriter {
  KShape* shape;
  bool started = false;
  void Add(const KVector2& v) {
    shape->To(v, !started, false);
    started = true;
  }
};

// The half-turn tables of the round joins and caps: angle j * pi / k for j = 0 ... k.
struct HalfTurn {
  std::vector<float> c, s;
  int k;
  explicit HalfTurn(int steps) : k(steps) {
    for (int j = 0; j <= k; ++j) {
      const double a = double(j) * kPiD / double(k);
      c.push_back(float(std::cos(a)));
      s.push_back(float(std::sin(a)));
    }
  }
};

// The points of a cap between the side points from and to (neither included), bulging towards
// (-u.y, u.x) with u pointing from `to` to `from`.
void AddCap(KShapeArray& out, const KVector2& from, const KVector2& to, float r, float roundness, const HalfTurn& t) {
  const KVector2 c = (from + to) * 0.5f;
  const KVector2 u = (from - to).Normalize();
  const KVector2 f(-u.y, u.x);
  const int k = t.k;
  if (roundness == 1.0f) {
    for (int j = 1; j < k; ++j) out.Add(c + (u * t.c[j] + f * t.s[j]) * r);
    return;
  }
  if (roundness == 0.0f) {
    out.Add(c + u * r + f * r);
    out.Add(c - u * r + f * r);
    return;
  }
  const float straight = (1.0f - roundness) * r;
  const float round = roundness * r;
  out.Add(c + u * r + f * straight);
  if (k > 3) {
    const int quarter = std::max(2, k / 2);
    for (int j = 1; j < quarter; ++j) out.Add(c + u * (straight + round * t.c[j]) + f * (straight + round * t.s[j]));
  }
  out.Add(c + u * straight + f * r);
  out.Add(c - u * straight + f * r);
  if (k > 3) {
    for (int j = k / 2 + 1; j < k; ++j) out.Add(c + u * (round * t.c[j] - straight) + f * (straight + round * t.s[j]));
  }
  out.Add(c - u * r + f * straight);
}

}  // namespace

KShape* KShapeArray::OffsetOf(const KShapeEffectOffsetData& data) {
  const int n = GetCount();
  if (n < 2) return ShapeOf();
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  const bool cornered = data.joinType == 1 || data.joinType == 2;
  if (cornered) SetNormals(0.0f, 10.0f);
  const float d = data.offset;
  ContourWriter out{result.get()};
  for (int i = 0; i < n; ++i) {
    const KVector2& p = points[i];
    const KVector2 a = GetVectorPrev(i);
    const KVector2 b = GetVectorNext(i);
    if (!cornered) {
      out.Add(p.Offset(a, b, d));
      continue;
    }
    const KVector2& nIn = normals[2 * i];
    const KVector2& nOut = normals[2 * i + 1];
    if (!((p - a) * ((nIn + nOut) * d) > 0.0f)) {  // inner side of the corner, or straight on
      out.Add(p.Offset(a, b, d));
      continue;
    }
    if (closed || i > 0) out.Add(p + nIn * d);
    if (!closed && i == n - 1) continue;
    if (data.joinType == 2 && out.started) {
      const float turn = TurnAngle(nIn, nOut, (nIn ^ nOut) < 0.0f);
      const int m = PointCount(std::ceil(double(data.joinPrecision) * std::fabs(double(turn)) / kPiD));
      for (int j = 1; j < m; ++j) out.Add(p + Rotate(nIn * d, float(j) * turn / float(m)));
    }
    out.Add(p + nOut * d);
  }
  if (closed) result->Close();
  return result.release();
}

void KShapeArray::OffsetSimple(float offset) {
  KShapeEffectOffsetData data;
  data.offset = offset;
  data.joinType = 0;
  data.joinPrecision = 8;
  KShape* moved = OffsetOf(data);
  int i = 0;
  for (const KShapePoint* p = moved->first; p && i < GetCount(); p = p->next) points[i++] = p->GetPosition();
  delete moved;
}

KShape* KShapeArray::OutlineOf(const KPenStyle& pen) const {
  if (GetCount() < 2) return nullptr;
  KShapeArrayList contours;
  OutlineContours(pen, contours);
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  contours.AddToShape(result.get());
  return result.release();
}

void KShapeArray::OutlineContours(const KPenStyle& pen, KShapeArrayList& out) const {
  const int n = GetCount();
  if (n < 2) return;
  const float outer = pen.ThicknessOuter();
  const float inner = pen.ThicknessInner();
  const HalfTurn table(std::clamp(pen.roundSteps, 2, kMaxPoints));
  const int k = table.k;
  const int segments = GetSegmentCount();
  // Each side takes two points a segment, and a miter join one more on one side of the corner:
  // room for that much from the start spares the copies of growing step by step.
  const size_t room = size_t(segments) * (pen.joinType == 0 ? 3 : 2);
  auto o = std::make_unique<KShapeArray>(), in = std::make_unique<KShapeArray>();
  o->points.reserve(room);
  in->points.reserve(room);
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const int next = IndexNext(i);
    const KVector2 q = GetVectorNext(i);
    const KVector2 s = GetVectorNext(next);
    const KVector2 d = q - p;
    const float length = d.Length();
    if (!(length > 0.0f)) continue;
    const KVector2 nr = KVector2(d.y, -d.x) / length;
    o->Add(p + nr * outer);
    o->Add(q + nr * outer);
    in->Add(p - nr * inner);
    in->Add(q - nr * inner);
    const KVector2 u1 = d / length;
    const KVector2 u2 = (s - q).Normalize();
    const float a = TurnAngle(u1, u2, (u2 ^ u1) > 0.0f);
    const KVector2 nNext = RightNormal(s - q);
    if (pen.joinType == 0) {
      KVector2 x;
      const float limit = pen.miterLimit * (outer + inner);
      if (a > kEpsilon && (p + nr * outer).Intersect(q + nr * outer, q + nNext * outer, s + nNext * outer, x, false) &&
          (x - q).Length() < limit) {
        o->Add(x);
      }
      if (a < -kEpsilon && (p - nr * inner).Intersect(q - nr * inner, q - nNext * inner, s - nNext * inner, x, false) &&
          (x - q).Length() < limit) {
        in->Add(x);
      }
    } else if (pen.joinType == 2) {
      const int m = PointCount(double(std::fabs(a) / kPi * float(k) + 0.5f));
      const float step = m > 0 ? a / float(m) : 0.0f;
      if (a > kEpsilon && m > 1) {
        for (int j = 1; j < m; ++j) o->Add(q + Rotate(nr * outer, float(j) * step));
      }
      if (a < -kEpsilon && m > 1) {
        for (int j = 1; j < m; ++j) in->Add(q + Rotate(nr * -inner, float(j) * step));
      }
    }
  }
  if (closed) {
    // The outer side, then the inner side run backwards, each a closed contour of its own.
    o->closed = in->closed = true;
    std::reverse(in->points.begin(), in->points.end());
    if (!o->points.empty()) out.AddLast(o.release());
    if (!in->points.empty()) out.AddLast(in.release());
    return;
  }
  if (o->GetCount() < 2 || in->GetCount() < 2) return;
  // One closed contour: the outer side, the end cap, the inner side backwards, the start cap.
  KShapeArray endCap, startCap;
  if (pen.endType != 0) {
    const float r = o->points.back().Distance(in->points.back()) / 2.0f;
    AddCap(endCap, o->points.back(), in->points.back(), r, pen.endRoundness, table);
    AddCap(startCap, in->points.front(), o->points.front(), r, pen.endRoundness, table);
  }
  std::vector<KVector2>& ring = o->points;
  ring.reserve(ring.size() + endCap.points.size() + in->points.size() + startCap.points.size());
  ring.insert(ring.end(), endCap.points.begin(), endCap.points.end());
  ring.insert(ring.end(), in->points.rbegin(), in->points.rend());
  ring.insert(ring.end(), startCap.points.begin(), startCap.points.end());
  o->closed = true;
  out.AddLast(o.release());
}
