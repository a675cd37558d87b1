/*
 * Turns one contour of a shape into a flat vertex list and back, and answers geometric questions
 * about it: neighbours, length, turning sense, bounds, containment and per-vertex normals. At the
 * open ends of a polyline, GetVectorPrev and GetVectorNext make up a neighbour by continuing the
 * end segment, so SetNormals sees a straight corner there. GetFirstShapeArray and
 * CountFirstShapeArray both walk a contour through ReadContour, so the count matches the array
 * that would be built, and both move the caller's cursor to the next contour.
 */
#include "KShapeArray.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KShape.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The right-hand perpendicular of the segment from a to b, of unit length when it has one.
KVector2 SegmentNormal(const KVector2& a, const KVector2& b) { return KVector2(b.y - a.y, a.x - b.x).Normalize(); }

}  // namespace

// A negative n gives an empty array rather than a huge size_t.
KShapeArray::KShapeArray(int n) : points(size_t(std::max(n, 0))) {}

// The list base is built fresh rather than copied from other.
KShapeArray::KShapeArray(const KShapeArray& other) : KListItem(), points(other.points), closed(other.closed) {}

KShapeArray::KShapeArray(const KShape* s) {
  if (!s) return;
  points.reserve(size_t(s->count));
  for (const KShapePoint* p = s->first; p; p = p->next) points.push_back(p->GetPosition());
  // Only the chain's last point decides: a chain whose final contour is open gives an open array,
  // even when earlier contours close.
  closed = s->last && s->last->close;
}

KVector2 KShapeArray::GetVectorPrev(int i) const {
  if (i > 0) return points[i - 1];
  if (closed) return points.back();
  // A lone vertex has no segment to continue.
  if (points.size() < 2) return points[0];
  // Reflects points[1] through points[0]: with (0, 0) and (2, 1) the made-up previous point is
  // (-2, -1).
  return points[0] * 2.0f - points[1];
}

KVector2 KShapeArray::GetVectorNext(int i) const {
  const int n = GetCount();
  if (i < n - 1) return points[i + 1];
  if (closed) return points[0];
  if (n < 2) return points[i];
  // Continues the last segment the same way: ending in (1, 1), (3, 2), the made-up next point is
  // (5, 3).
  return points[i] * 2.0f - points[i - 1];
}

float KShapeArray::Length() const {
  const int segments = GetSegmentCount();
  float length = 0.0f;
  // For a closed array the last segment wraps to points[0] through GetVectorNext.
  for (int i = 0; i < segments; ++i) length += points[i].Distance(GetVectorNext(i));
  return length;
}

bool KShapeArray::Orientation() const {
  const int n = GetCount();
  if (n == 0) return false;
  constexpr float twoPi = 2.0f * kPi;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const KVector2& p = points[i];
    // The angle at p from the leaving direction back to the arriving one, wrapped into 0 .. 2π.
    float a = (points[IndexNext(i)] - p).Angle() - (points[IndexPrev(i)] - p).Angle();
    if (a < 0.0f) a += twoPi;
    sum += a;
  }
  // A convex polygon's corners add up to (n - 2)π in one sense and (n + 2)π in the other, so nπ
  // separates them: a square gives 2π or 6π against 4π.
  return sum > float(n) * kPi;
}

void KShapeArray::OrientationSwap() {
  if (points.size() >= 2) std::reverse(points.begin(), points.end());
}

void KShapeArray::BoundingRectangle(KVector2& min, KVector2& max) const {
  if (points.empty()) {
    min.Set(0.0f, 0.0f);
    max.Set(-1.0f, -1.0f);
    return;
  }
  min = max = points[0];
  for (const KVector2& v : points) {
    min.x = std::min(min.x, v.x);
    min.y = std::min(min.y, v.y);
    max.x = std::max(max.x, v.x);
    max.y = std::max(max.y, v.y);
  }
}

bool KShapeArray::Inside(const KVector2& p) const {
  const int n = GetCount();
  bool in = false;
  for (int i = 0; i < n; ++i) {
    const KVector2& a = points[i];
    const KVector2& b = points[IndexNext(i)];
    // Only edges that cross the vertical through p; those never have a.x == b.x.
    if ((a.x > p.x) == (b.x > p.x)) continue;
    const float y = a.y + (b.y - a.y) * (p.x - a.x) / (b.x - a.x);
    // Counts crossings strictly above p. When the edge starts on the vertical through p, the
    // crossing is that vertex itself and is skipped, so a vertex shared by two edges is counted at
    // most once.
    if (y > p.y && (p.x != a.x || y != a.y)) in = !in;
  }
  return in;
}

bool KShapeArray::Inside(const KShapeArray* other) const {
  if (points.empty() || !other) return false;
  // Only the first vertex is tested, so a polyline that crosses other's boundary can still count
  // as inside.
  return other->Inside(points[0]);
}

KShapeArray* KShapeArray::CopyOf() const { return new KShapeArray(*this); }

KShape* KShapeArray::ShapeOf() const {
  auto s = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  AddToShape(s.get(), false, true);
  return s.release();
}

void KShapeArray::AddToShape(KShape* s, bool reverse, bool newContour) const {
  if (!s) return;
  const int n = GetCount();
  // With reverse, vertex n - 1 - k comes k-th. Only the first To may start a contour, and only
  // when newContour is set.
  for (int k = 0; k < n; ++k) s->To(points[reverse ? n - 1 - k : k], k == 0 && newContour, false);
  if (closed) s->Close();
}

void KShapeArray::SetNormals(float smooth, float maxAngle) {
  const int n = GetCount();
  // Sized to 2n before any early return, so an empty array ends with no normals.
  normals.assign(size_t(2 * n), KVector2());
  if (n == 1) {
    normals[0] = normals[1] = points[0];
    return;
  }
  // Degrees to radians: a maxAngle of 10 gives about 0.1745.
  const float limit = maxAngle * kPi / 180.0f;
  for (int i = 0; i < n; ++i) {
    const KVector2& p = points[i];
    const KVector2 a = GetVectorPrev(i);
    const KVector2 b = GetVectorNext(i);
    KVector2 in = SegmentNormal(a, p);
    KVector2 out = SegmentNormal(p, b);
    if (smooth != 0.0f) {
      const float d = (p - a).Angle() - (b - p).Angle();
      // d = 0 is a straight continuation and is left alone; the ends of an open array always are,
      // since their made-up neighbour continues the end segment.
      if (d != 0.0f && std::fabs(d) <= limit) {
        // m bisects the two normals: smooth 1 makes both equal to m, while 0.5 moves each halfway
        // towards it before renormalising.
        const KVector2 m = (in + out).Normalize();
        in = (in * (1.0f - smooth) + m * smooth).Normalize();
        out = (out * (1.0f - smooth) + m * smooth).Normalize();
      }
    }
    normals[2 * i] = in;
    normals[2 * i + 1] = out;
  }
}

namespace {

// Reads the contour that starts at f as GetFirstShapeArray does, handing each vertex it keeps to
// add: consecutive repeats and a closing point on the first vertex are left out. Gives the last
// point read; closed tells whether it closes the contour.
template <class Add>
const KShapePoint* ReadContour(const KShapePoint* f, bool& closed, Add&& add) {
  // The first vertex is kept unconditionally and becomes the reference for repeats.
  add(f->GetPosition());
  KVector2 remembered = f->GetPosition();
  const KShapePoint* q = f;
  closed = false;
  for (;;) {
    if (q != f) {
      const KVector2 v = q->GetPosition();
      const bool repeat = v == remembered || (q->close && v == f->GetPosition());
      if (!repeat) {
        add(v);
        remembered = v;
      }
    }
    if (q->close) {
      closed = true;
      return q;
    }
    // A move point begins the next contour, so the read stops just before it.
    if (!q->next || q->next->type == SPT_Move) return q;
    q = q->next;
  }
}

}  // namespace

KShapeArray* GetFirstShapeArray(KShapePoint*& cursor) {
  const KShapePoint* f = cursor;
  if (!f) return nullptr;
  // Held until returned: memory running out while it fills frees it.
  auto array = std::make_unique<KShapeArray>();
  KShapeArray& a = *array;
  const KShapePoint* q = ReadContour(f, a.closed, [&a](const KVector2& v) { a.Add(v); });
  // An array of fewer than two kept vertices is discarded and cursor stays where it was.
  if (array->GetCount() < 2) return nullptr;
  // q is the last point read, so its successor starts the next contour, or is null at the chain's
  // end.
  cursor = q->next;
  return array.release();
}

int CountFirstShapeArray(const KShapePoint*& cursor, bool& closed) {
  closed = false;
  const KShapePoint* f = cursor;
  if (!f) return 0;
  int count = 0;
  const KShapePoint* q = ReadContour(f, closed, [&count](const KVector2&) { ++count; });
  // Mirrors GetFirstShapeArray, so the cursor stays put for fewer than two vertices.
  if (count < 2) return 0;
  cursor = q->next;
  return count;
}
