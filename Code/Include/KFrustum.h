#pragma once
// A convex volume bounded by six planes (near, far, left, right, bottom, top), the argument of the
// controls' frustum selection. A point lies outside a plane when normal . p + offset >= 0.
#include "KVector.h"

struct KClipPlane {
  KVector3 normal;
  float offset = 0.0f;
};

class KFrustum {
 public:
  KClipPlane planes[6];

  // Inside only when every plane reports the point strictly on its inner side.
  bool IsInside(const KVector3& p) const;
  bool IsInside(const KVector3& p, const KVector3& q) const { return IsInside(p) && IsInside(q); }
};
