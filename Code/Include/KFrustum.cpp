#include "KFrustum.h"

bool KFrustum::IsInside(const KVector3& p) const {
  for (const KClipPlane& plane : planes)
    if (plane.normal * p + plane.offset >= 0.0f) return false;
  return true;
}
