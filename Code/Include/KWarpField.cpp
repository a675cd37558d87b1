#include "KWarpField.h"

#include <cmath>
#include <limits>

#include "KSpecification.h"
#include "MW_Control.h"

KWarpField::KWarpField(KSpecification* spec, float a) : KWarpSpecification(spec, a) {}

bool KWarpField::Init(KImage* source) {
  KWarpSpecification::Init(source);
  segments.clear();
  if (!specification) return true;
  const double b = locality, p = lengthInfluence;
  for (MW_Control* c = specification->FirstCurve(); c; c = KSpecification::NextCurve(c))
    for (MW_WarpData* w = c->FirstSegment(); w; w = MW_Control::NextSegment(w)) {
      const double logQ = w->degenerate ? 0.0 : p * std::log(double(w->length));
      segments.push_back({w, std::log(double(w->weight)) + b * logQ});
    }
  return true;
}

// Weights are exp(logScale - b log(a + d)); the sums run relative to the largest log weight met so
// far, rescaled when a larger one comes, so every term lies in (0, 1].
bool KWarpField::F(KVector2& source, const KVector2& X) {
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
    const double lw = s.logScale - b * std::log(ad);
    // A segment whose distance overflowed float range weighs nothing.
    if (!std::isfinite(lw)) continue;
    double w = 1.0;
    if (lw > top) {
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
  source = KVector2(float(double(X.x) + sx / W), float(double(X.y) + sy / W));
  return true;
}
