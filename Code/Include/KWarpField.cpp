/*
 * Implements the field warp. Init gives each segment its position-independent weight factor and
 * picks a falloff form; F then averages every segment's displacement weighted by scale times (a +
 * d)^-b. When a scale or a weight passes kLargest, the position is weighed again in Relative, in
 * logarithms. Init must run before F.
 */
#include "KWarpField.h"

#include <cmath>
#include <limits>

#include "KSpecification.h"
#include "MW_Control.h"

namespace {

// Past this a weight, or a sum of a few thousand of them, could leave double range.
constexpr double kLargest = 1e290;

enum FalloffKind { kPow, kFlat, kInverse, kInverseRoot, kInverseSquare };

}  // namespace

KWarpField::KWarpField(KSpecification* spec, float a) : KWarpSpecification(spec, a) {}

bool KWarpField::Init(KImage* source) {
  // The base Init builds the segments inside the curves, which the loop below then reads.
  KWarpSpecification::Init(source);
  segments.clear();
  relativeOnly = false;
  const double b = locality, p = lengthInfluence;
  // Exact comparisons pick closed forms for localities 0, 1, 1.5 and 2; any other value goes
  // through pow.
  falloffKind = b == 0.0 ? kFlat : b == 1.0 ? kInverse : b == 1.5 ? kInverseRoot : b == 2.0 ? kInverseSquare : kPow;
  if (!specification) return true;
  for (MW_Control* c = specification->FirstCurve(); c; c = KSpecification::NextCurve(c))
    for (MW_WarpData* w = c->FirstSegment(); w; w = MW_Control::NextSegment(w)) {
      // A degenerate segment takes q = 1, so its log is 0; any other takes log(L^p).
      const double logQ = w->degenerate ? 0.0 : p * std::log(double(w->length));
      // log(f q^b): with f = 1, L = 4, p = 0.5 and b = 2, q = 2 and the scale is 4.
      const double logScale = std::log(double(w->weight)) + b * logQ;
      const double scale = std::exp(logScale);
      // The negated test also sends a NaN scale to relative weighing.
      if (!(scale <= kLargest)) relativeOnly = true;
      segments.push_back({w, scale, logScale});
    }
  return true;
}

double KWarpField::Falloff(double ad) const {
  switch (falloffKind) {
    case kFlat: return 1.0;
    case kInverse: return 1.0 / ad;
    case kInverseRoot: return 1.0 / (ad * std::sqrt(ad));
    case kInverseSquare: return 1.0 / (ad * ad);
    default: return std::pow(ad, -double(locality));
  }
}

bool KWarpField::F(KVector2& source, const KVector2& X) {
  if (relativeOnly) return Relative(source, X);
  const double a = adherence;
  double sx = 0.0, sy = 0.0, W = 0.0;
  for (const Segment& s : segments) {
    KVector2 mapped;
    float d = 0.0f;
    s.data->GetWarpData(X, mapped, d);
    const double ad = a + double(d);
    // A zero, negative or NaN a + d returns this segment's mapping at once, ignoring the others.
    if (!(ad > 0.0)) {
      source = mapped;
      return true;
    }
    const double w = s.scale * Falloff(ad);
    // The partial sums are dropped and the whole position is weighed again in Relative.
    if (!(w <= kLargest)) return Relative(source, X);
    // A segment whose distance overflowed float range weighs nothing.
    if (w == 0.0) continue;
    // Displacements are summed rather than positions, and the average is added back to X at the
    // end.
    sx += w * double(mapped.x - X.x);
    sy += w * double(mapped.y - X.y);
    W += w;
  }
  if (!(W > 0.0)) {
    source = X;
    return true;
  }
  // Weights 1 and 3 with x displacements 4 and 0 give sx = 4 and W = 4, so x moves by 1.
  source = KVector2(float(double(X.x) + sx / W), float(double(X.y) + sy / W));
  return true;
}

// Weights are exp(logScale - b log(a + d)); the sums run relative to the largest log weight met so
// far, rescaled when a larger one comes, so every term lies in (0, 1].
bool KWarpField::Relative(KVector2& source, const KVector2& X) const {
  const double a = adherence, b = locality;
  double top = -std::numeric_limits<double>::infinity();
  double sx = 0.0, sy = 0.0, W = 0.0;
  for (const Segment& s : segments) {
    KVector2 mapped;
    float d = 0.0f;
    s.data->GetWarpData(X, mapped, d);
    const double ad = a + double(d);
    if (!(ad > 0.0)) {
      source = mapped;
      return true;
    }
    // The weight's logarithm: logScale - b log(a + d).
    const double lw = s.logScale - b * std::log(ad);
    // A segment with weight f = 0 has logScale -inf and is skipped here, as is a NaN.
    if (!std::isfinite(lw)) continue;
    double w = 1.0;
    if (lw > top) {
      // On the first term top is -inf, so the shrink is 0 applied to empty sums; going from top 10
      // to 12 scales the old sums by e^-2.
      const double shrink = std::exp(top - lw);
      sx *= shrink;
      sy *= shrink;
      W *= shrink;
      top = lw;
    } else {
      w = std::exp(lw - top);
    }
    sx += w * double(mapped.x - X.x);
    sy += w * double(mapped.y - X.y);
    W += w;
  }
  if (!(W > 0.0)) {
    source = X;
    return true;
  }
  // sx / W is unchanged by the common factor exp(top) that every term lacks.
  source = KVector2(float(double(X.x) + sx / W), float(double(X.y) + sy / W));
  return true;
}
