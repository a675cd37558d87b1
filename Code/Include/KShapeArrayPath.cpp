// The path operations of one contour: dashes, kill, start offset, resampling, smoothing,
// write-on and zig-zag. Each builds a new shape and leaves the array as it is.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KShape.h"
#include "KShapeArray.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Appends points as one contour: a move first, lines after.
class Appender {
 public:
  explicit Appender(KShape* s) : shape(s) {}
  void Add(const KVector2& v) {
    shape->To(v, !started, false);
    started = true;
    last = v;
  }
  // Skips a point that repeats the previous one exactly.
  void AddNew(const KVector2& v) {
    if (v != last) Add(v);
  }

  KShape* shape;
  bool started = false;
  KVector2 last{FLT_MIN, FLT_MIN};  // equals no vertex
};

float Mod2Pi(float x) {
  float r = std::fmod(x, kTwoPi);
  if (x < 0.0f) r += kTwoPi;
  return r;
}

KVector2 PointAt(const KVector2& p, const KVector2& q, float length, float along) {
  if (length <= 0.0f) return p;
  return p + (q - p) * (along / length);
}

// The dash and space lengths of a pattern, scaled; steps far below the contour's length would
// take millions of points (or never end, once float additions stop moving), so every step is
// at least the length shared out over the most points a contour may produce.
struct DashPattern {
  float dash[KShapeEffectDashDotData::kMaxDashes];
  float space[KShapeEffectDashDotData::kMaxDashes];
  int count = 1;

  DashPattern(const KShapeEffectDashDotData& d, float s, float minStep) {
    for (int k = 0; k < KShapeEffectDashDotData::kMaxDashes; ++k) {
      dash[k] = std::max(minStep, std::max(0.01f, d.dashes[k]) * s);
      space[k] = std::max(minStep, std::max(0.01f, d.spaces[k]) * s);
    }
    if (d.lineType == 2) dash[0] = std::max(minStep, 0.01f * s);
    if (d.lineType == 3) count = std::clamp(int(d.count), 1, int(KShapeEffectDashDotData::kMaxDashes));
  }
};

}  // namespace

KShape* KShapeArray::DashDotOf(const KShapeEffectDashDotData& d, float scale) const {
  const float s = scale * d.scale;
  const float length = Length();
  if (d.lineType == 0 || !std::isfinite(s) || !std::isfinite(length)) return ShapeOf();
  const DashPattern pattern(d, s, length / float(kMaxPoints));
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  bool drawing = true;
  int k = 0;
  float r = pattern.dash[0];
  int budget = kMaxPoints;
  const int segments = GetSegmentCount();
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const KVector2 q = GetVectorNext(i);
    float l = p.Distance(q);
    if (i == 0) result->MoveTo(p);
    if (l > 0.0f && l > r) {
      const KVector2 u = (q - p) / l;
      float t = 0.0f;
      do {
        t += r;
        l -= r;
        const KVector2 x = p + u * t;
        if (drawing) {
          result->LineTo(x);
          r = pattern.space[k];
        } else {
          result->MoveTo(x);
          k = (k + 1) % pattern.count;
          r = pattern.dash[k];
        }
        drawing = !drawing;
      } while (l > r && --budget > 0);
    }
    if (drawing) result->LineTo(q);
    r -= l;
    if (budget <= 0) break;
  }
  return result.release();
}

KShape* KShapeArray::KillOf(const KShapeEffectKillData& d) const {
  const float lo = Mod2Pi(d.angleMinimum + d.angleOffset);
  const float hi = Mod2Pi(d.angleMaximum + d.angleOffset);
  const int segments = GetSegmentCount();
  std::vector<bool> kept(size_t(std::max(segments, 0)), true);
  bool all = true;
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const KVector2 q = GetVectorNext(i);
    bool keep = true;
    if (d.byAngle) {
      const float a = Mod2Pi((p - q).Angle());
      keep = lo <= hi ? (lo <= a && a <= hi) : (a <= hi || a >= lo);
    }
    if (keep && d.byLength) {
      const float l = p.Distance(q);
      keep = d.lengthMinimum <= l && l <= d.lengthMaximum;
    }
    kept[i] = keep;
    all = all && keep;
  }
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  bool previousKept = false;
  for (int i = 0; i < segments; ++i) {
    if (kept[i]) {
      if (!previousKept) result->MoveTo(points[i]);
      if (closed && all && i == segments - 1) {
        result->Close();
      } else {
        result->LineTo(GetVectorNext(i));
      }
    }
    previousKept = kept[i];
  }
  return result.release();
}

KShape* KShapeArray::OffsetStartOf(float start) const {
  float f = std::fmod(start, 1.0f);
  if (f < 0.0f) f += 1.0f;
  if (!(f > 0.0f) || !closed) return ShapeOf();  // also a start that is not a number
  const float length = Length();
  const float s = f * length;
  const int n = GetCount();
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  Appender out(result.get());
  float a0 = 0.0f;
  for (int i = 0; i < n; ++i) {
    const KVector2& p = points[i];
    const KVector2 q = GetVectorNext(i);
    const float l = p.Distance(q);
    const float a1 = a0 + l;
    if (a0 <= s && s <= a1) out.Add(PointAt(p, q, l, s - a0));
    if (s < a1 && a1 < length) out.Add(q);
    if (i == n - 1) out.Add(q);
    a0 = a1;
  }
  a0 = 0.0f;
  for (int i = 0; i < n; ++i) {
    const KVector2 q = GetVectorNext(i);
    const float a1 = a0 + points[i].Distance(q);
    if (i == 0) out.Add(points[0]);
    if (s > a1) out.Add(q);
    if (a0 <= s && s <= a1) break;
    a0 = a1;
  }
  result->Close();
  return result.release();
}

KShape* KShapeArray::ResampleOf(const KShapeEffectResampleData& d) const {
  const float length = Length();
  if (!(d.distance > 0.0f) || !std::isfinite(d.distance) || !std::isfinite(d.offset) || !std::isfinite(length)) {
    return ShapeOf();
  }
  // As with dashes: no spacing below the length shared out over the most points of a contour.
  const float distance = std::max(d.distance, length / float(kMaxPoints));
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  Appender out(result.get());
  float next = d.offset;
  int budget = kMaxPoints;
  if (d.keepEndPoints) out.Add(points[0]);
  const int segments = GetSegmentCount();
  float a0 = 0.0f;
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const KVector2 q = GetVectorNext(i);
    const float l = p.Distance(q);
    const float a1 = a0 + l;
    if (d.keepOriginalPoints) out.AddNew(p);
    while (l > 0.0f && a1 > next && budget > 0) {
      out.AddNew(PointAt(p, q, l, next - a0));
      next += distance;
      --budget;
    }
    if (d.keepOriginalPoints) out.AddNew(q);
    a0 = a1;
  }
  if (!closed && d.keepEndPoints) out.AddNew(points.back());
  if (closed) result->Close();
  return result.release();
}

KShape* KShapeArray::SmoothOf(float smooth, float curvature) const {
  const int n = GetCount();
  if (n < 3) return ShapeOf();
  const float k = curvature * smooth * 0.25f;
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  const int segments = GetSegmentCount();
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const int j = IndexNext(i);
    const KVector2& q = points[j];
    const KVector2 a = (!closed && i == 0) ? p * 2.0f - q : points[IndexPrev(i)];
    const KVector2 b = (!closed && i == segments - 1) ? q * 2.0f - p : points[IndexNext(j)];
    if (i == 0) result->MoveTo(p);
    const KVector2 e = (q - p) * ((1.0f - smooth) / 3.0f);
    result->BezierTo(p + (q - a) * k + e, q - (b - p) * k - e, q);
  }
  if (closed) result->Close();
  return result.release();
}

int64_t KShapeArray::SmoothCount(int n, bool closed) {
  if (n < 3) return n;
  return 1 + 3 * int64_t(closed ? n : n - 1);
}

KShape* KShapeArray::WriteOnOf(KRange range) const {
  if (range.low <= 0.0f && range.high >= 1.0f) return ShapeOf();
  if (range.low > 1.0f || range.high < 0.0f || range.low > range.high) return nullptr;
  const float length = Length();
  const float a = std::max(0.0f, range.low) * length;
  const float b = std::min(1.0f, range.high) * length;
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  Appender out(result.get());
  const int segments = GetSegmentCount();
  float a0 = 0.0f;
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const KVector2 q = GetVectorNext(i);
    const float l = p.Distance(q);
    const float a1 = a0 + l;
    if (a0 <= a && a <= a1) out.Add(PointAt(p, q, l, a - a0));
    if (a < a1 && a1 < b) out.Add(q);
    if (a0 <= b && b <= a1) {
      out.Add(PointAt(p, q, l, b - a0));
      break;
    }
    a0 = a1;
  }
  return result.release();
}

KShape* KShapeArray::ZigZagOf(ShapeZigZagType type, float offset, int steps, float) const {
  const int segments = GetSegmentCount();
  // Without a step per segment there is no zig-zag; too many would exceed what a contour may hold.
  if (GetCount() < 2 || type != SZZ_BySegment || steps < 1 || int64_t(steps) * segments + 1 > kMaxPoints) {
    return ShapeOf();
  }
  const float h = std::fabs(offset);
  const float stepCount = float(steps);
  float sign = 1.0f;
  auto result = std::make_unique<KShape>(nullptr);  // held: memory running out part-way frees it
  Appender out(result.get());
  for (int i = 0; i < segments; ++i) {
    const KVector2& p = points[i];
    const KVector2 d = GetVectorNext(i) - p;
    const float l = d.Length();
    if (!(l > 0.0f)) continue;
    const int count = steps + ((!closed && i == segments - 1) ? 1 : 0);
    const KVector2 w = KVector2(-d.y, d.x) / l * offset;
    for (int j = 0; j < count; ++j) {
      KVector2 o = w * sign;
      if (j == 0 && (closed || i > 0)) {
        const KVector2 v = p - points[IndexPrev(i)];
        const float vl = v.Length();
        KVector2 bend = KVector2(-v.y, v.x) * (sign * offset);
        if (vl != 0.0f) bend /= vl;
        o = (o + bend).SetLength(h);
      }
      out.Add(p + d * (float(j) / stepCount) + o);
      sign = -sign;
    }
  }
  if (closed) result->Close();
  return result.release();
}
