/*
 * Precomputes both segments' directions and normals so GetWarpData needs only two dot products per
 * point.
 */
#include "MW_WarpData.h"

MW_WarpData::MW_WarpData(const KVector2& a0, const KVector2& b0, const KVector2& c0, const KVector2& e0)
    : a(a0), b(b0), d(b0 - a0), c(c0), e(e0) {
  const float sourceLength = d.Length();
  na = KVector2(-d.y, d.x);
  if (sourceLength > 0.0f) na /= sourceLength;
  const KVector2 ec = e - c;
  length = ec.Length();
  if (length <= kDegenerate) {
    degenerate = true;
    weight = 1.0f;
    g = ec;
    nc = KVector2(-ec.y, ec.x);
    return;
  }
  // Dividing by the squared length makes pc * g run from 0 at c to 1 at e.
  g = ec / (length * length);
  nc = KVector2(-ec.y, ec.x) / length;
  weight = length;
}
