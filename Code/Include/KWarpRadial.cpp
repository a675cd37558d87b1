/*
 * Implements the radial warp. Init turns the radius into the Gaussian factor k and gathers the
 * segments the base Init built, and F adds each segment's weighted displacement onto X without
 * dividing by a total weight.
 */
#include "KWarpRadial.h"

#include <cmath>

#include "KSpecification.h"
#include "MW_Control.h"

KWarpRadial::KWarpRadial(KSpecification* spec, float a) : KWarpSpecification(spec, a) {}

bool KWarpRadial::Init(KImage* source) {
  KWarpSpecification::Init(source);
  // A radius of 0.1 gives k = -100; a radius of 0 gives -inf.
  k = -1.0 / (double(radius) * double(radius));
  segments.clear();
  if (specification)
    for (MW_Control* c = specification->FirstCurve(); c; c = KSpecification::NextCurve(c))
      for (MW_WarpData* w = c->FirstSegment(); w; w = MW_Control::NextSegment(w)) segments.push_back(w);
  return true;
}

bool KWarpRadial::F(KVector2& source, const KVector2& X) {
  double sx = 0.0, sy = 0.0;
  for (const MW_WarpData* s : segments) {
    KVector2 mapped;
    float d = 0.0f;
    s->GetWarpData(X, mapped, d);
    // At d = 0 the weight is f whatever k is (k d^2 would be -inf times 0 for sigma 0).
    const double w = d == 0.0f ? double(s->weight) : double(s->weight) * std::exp(k * double(d) * double(d));
    sx += w * double(mapped.x - X.x);
    sy += w * double(mapped.y - X.y);
  }
  // Two segments of weight 1 at d = 0, each displacing x by 0.1, move x by 0.2 in all.
  source = KVector2(float(double(X.x) + sx), float(double(X.y) + sy));
  return true;
}
