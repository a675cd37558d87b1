#include "KShapeArray3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "KLookUpTable.h"
#include "KShape.h"
#include "KShapeArray.h"

namespace {

// A frame with the given axes as its first three columns and the origin as its fourth.
KMatrix4 FrameOf(const KVector3& x, const KVector3& y, const KVector3& z, const KVector3& origin) {
  return KMatrix4(x.x, y.x, z.x, origin.x,  //
                  x.y, y.y, z.y, origin.y,  //
                  x.z, y.z, z.z, origin.z,  //
                  0.0f, 0.0f, 0.0f, 1.0f);
}

// The unit axis T leans on least: x or y (y on a tie), then z if T's z is smaller still.
KVector3 LeastAxis(const KVector3& t) {
  int axis = std::fabs(t.x) < std::fabs(t.y) ? 0 : 1;
  if (std::fabs(t.z) < std::fabs(t[axis])) axis = 2;
  KVector3 e;
  e[axis] = 1.0f;
  return e;
}

// A curve table read at x from 0 to 1; a missing table, or one without entries (which would
// divide by its size of 0), leaves the shaping at full strength.
float CurveValue(const KLookUpTable* curve, float x) {
  if (!curve || curve->GetCount() < 1) return 1.0f;
  return curve->GetValueFloat(x);
}

float ShapingFactor(int type, float x, const KLookUpTable* curve) {
  switch (type) {
    case 1: return x;
    case 2: return float(std::sin(3.14159265358979323846 * double(x)));
    case 3: return CurveValue(curve, x);
    default: return 1.0f;
  }
}

}  // namespace

KShapeArray3::KShapeArray3(const KShape* s) {
  if (!s) return;
  for (const KShapePoint* p = s->first; p; p = p->next) points.emplace_back(p->x, p->y, 0.0f);
}

KShapeArray3::KShapeArray3(const KShapeArray* a) {
  if (!a) return;
  for (const KVector2& v : a->points) points.emplace_back(v.x, v.y, 0.0f);
  closed = a->closed;
}

float KShapeArray3::Length() const {
  const int segments = GetCount() - 1 + (closed ? 1 : 0);
  float length = 0.0f;
  for (int i = 0; i < segments; ++i) length += points[i].Distance(GetVectorNext(i));
  return length;
}

void KShapeArray3::Transform(const KMatrix4& m) {
  for (KVector3& v : points) v = m * v;
}

void KShapeArray3::AddSample(const KBSpline<KVector3>& spline, float t) {
  points.push_back(spline.getPosition(t));
  tangents.push_back(spline.getDerivative(t).Normalize());
  params.push_back(t);
}

void KShapeArray3::SampleCurve(const KBSpline<KVector3>* spline, int n, const KRange& range, bool onGrid) {
  points.clear();
  tangents.clear();
  params.clear();
  if (!spline) return;
  if (!onGrid) {
    if (n < 0) return;
    // n = 0 asks for the one sample at the range's start, not for a step of infinity.
    const float d = n > 0 ? std::fabs(range.high - range.low) / float(n) : 0.0f;
    for (int64_t i = 0; i <= n; ++i) AddSample(*spline, float(i) * d + range.low);
    return;
  }
  if (n >= 1) {
    const float N = float(n);
    const float step = 1.0f / N;
    const float g = std::ceil(range.low * N) / N;
    if (g > range.low) AddSample(*spline, range.low);
    // Stops where adding the step no longer moves t, so a step below t's precision cannot spin.
    for (float t = g; t <= range.high; t += step) {
      AddSample(*spline, t);
      if (t + step == t) break;
    }
  }
  AddSample(*spline, range.high);
}

void KShapeArray3::BuildFrames(bool parallel) {
  if (parallel) {
    BuildFramesPTF();
  } else {
    BuildFramesFrenet();
  }
}

// Paths not made by SampleCurve have no tangents; their frames are then carried along the path
// without turning.
void KShapeArray3::BuildFramesPTF() {
  const int n = GetCount();
  frames.assign(size_t(n), KMatrix4());
  if (n < 2) return;
  if (n == 2) {
    const KVector3 q = points[0] + points[1] * 2.0f;
    frames[0].FirstFrame(points[0], points[1], q);
    // The second frame keeps the first one's axes but sits on the second vertex, so that a
    // two-point path still sweeps its whole length.
    frames[1].LastFrame(frames[0], points[0], points[1]);
    return;
  }
  frames[0].FirstFrame(points[0], points[1], points[2]);
  const bool haveTangents = tangents.size() >= size_t(n);
  for (int i = 0; i <= n - 3; ++i) {
    KVector3 t1 = haveTangents ? tangents[i] : KVector3();
    KVector3 t2 = haveTangents ? tangents[i + 1] : KVector3();
    frames[i + 1].NextFrame(frames[i], points[i], points[i + 1], t1, t2);
  }
  frames[n - 1].LastFrame(frames[n - 2], points[n - 2], points[n - 1]);
}

KMatrix4 KShapeArray3::FrenetFrame(int i) const {
  const int n = GetCount();
  // The last two vertices share the last three points; a shorter path uses its end points.
  const int s = std::max(0, std::min(i, n - 3));
  const KVector3& a = points[s];
  const KVector3& b = points[std::min(s + 1, n - 1)];
  const KVector3& c = points[std::min(s + 2, n - 1)];
  const KVector3 t = (b - a).Normalize();
  KVector3 normal = t.Cross(c - a).Normalize();
  if (normal.Length() == 0.0f) normal = t.Cross(LeastAxis(t)).Normalize();
  return FrameOf(t.Cross(normal), normal, t, points[i]);
}

void KShapeArray3::BuildFramesFrenet() {
  const int n = GetCount();
  frames.assign(size_t(n), KMatrix4());
  if (n == 1) {
    // A lone vertex has no direction: the frame is the world's axes placed on it.
    frames[0].Move(points[0]);
    return;
  }
  for (int i = 0; i < n; ++i) frames[i] = FrenetFrame(i);
}

void KShapeArray3::AdaptFrames(const KShapeShapingData& data, float scale, float twist) {
  const int n = std::min(GetCount(), int(frames.size()));
  const float last = float(GetCount() - 1);
  for (int i = 0; i < n; ++i) {
    // A one-vertex path sits at the start of its range.
    const float u = last > 0.0f ? float(i) / last : 0.0f;
    const float p = size_t(i) < params.size() ? params[i] : u;
    KMatrix4 m;
    float s = scale;
    if (data.taperType > 0) {
      const float f = ShapingFactor(data.taperType, data.taperRelative ? u : p, data.taperCurve);
      s = ((data.taperMaximum - data.taperMinimum) * f + data.taperMinimum) * scale;
    }
    m.Scale(s, s, s);
    float r = twist;
    if (data.twistType > 0) {
      const float f = ShapingFactor(data.twistType, data.twistRelative ? u : p, data.twistCurve);
      r = (data.twistEnd - data.twistStart) * f + data.twistStart + twist;
    }
    m.Rotate(0.0f, 0.0f, r, 0);
    FrameTransformPre(i, m);
  }
}

void KShapeArray3::FrameTransformPre(int i, const KMatrix4& m) {
  if (i < 0 || size_t(i) >= frames.size()) return;
  frames[i] = frames[i] * m;
}
