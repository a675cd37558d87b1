/*
 * Builds six clip planes that bound a view volume and tests points against them. A point counts as
 * inside only when no plane reports it outside.
 */
#include "KFrustum.h"

void KClipPlane::Create(const KVector3& p0, const KVector3& p1, const KVector3& p2, int invert) {
  normal = ((p1 - p0) ^ (p2 - p0)).Normalize();
  // The offset puts p0 on the plane, so normal · p0 + offset is 0. The order of the three points
  // fixes which side the normal faces.
  offset = -(normal * p0);
  if (invert) Invert();
}

KFrustum::KFrustum() {
  const KVector3 normals[6] = {KVector3(0, 0, -1), KVector3(0, 0, 1),  KVector3(-1, 0, 0),
                               KVector3(1, 0, 0),  KVector3(0, -1, 0), KVector3(0, 1, 0)};
  for (int i = 0; i < 6; ++i) planes[i].Create(normals[i], 1.0f);
}

KFrustum::KFrustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  // Corners 0–3 lie on the near face at z = −zNear and 4–7 on the far face at z = −zFar. Each face
  // runs left top, right top, right bottom, left bottom, which Create relies on.
  KVector3 c[8] = {KVector3(left, top, -zNear),  KVector3(right, top, -zNear),
                   KVector3(right, bottom, -zNear), KVector3(left, bottom, -zNear),
                   KVector3(left, top, -zFar),   KVector3(right, top, -zFar),
                   KVector3(right, bottom, -zFar), KVector3(left, bottom, -zFar)};
  Create(c);
}

void KFrustum::Create(KVector3* c) {
  planes[0].Create(c[0], c[2], c[1], 0);  // near
  planes[1].Create(c[4], c[5], c[6], 0);  // far
  planes[2].Create(c[0], c[4], c[7], 0);  // left
  planes[3].Create(c[1], c[2], c[6], 0);  // right
  planes[4].Create(c[2], c[3], c[7], 0);  // bottom
  planes[5].Create(c[0], c[1], c[5], 0);  // top
}

bool KFrustum::IsInside(const KVector3& p) const {
  // The test stops at the first plane that reports the point outside.
  for (const KClipPlane& plane : planes)
    if (plane.IsOutside(p)) return false;
  return true;
}
