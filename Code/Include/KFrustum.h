#pragma once
// A convex volume bounded by six planes (near, far, left, right, bottom, top), the argument of the
// controls' frustum selection. A point lies outside a plane when normal . p + offset >= 0.
#include "KVector.h"

struct KClipPlane {
  KVector3 normal;
  float offset = 0.0f;

  void Create(const KVector3& n, float o) {
    normal = n;
    offset = o;
  }
  // The plane through three points, counter-clockwise seen from the side the normal points to;
  // inverted when invert is not 0. Collinear points leave the zero normal as computed.
  void Create(const KVector3& p0, const KVector3& p1, const KVector3& p2, int invert);
  void Invert() {
    normal = -normal;
    offset = -offset;
  }
  float Distance(const KVector3& p) const { return normal * p + offset; }
  bool IsOutside(const KVector3& p) const { return Distance(p) >= 0.0f; }
};

class KFrustum {
 public:
  KClipPlane planes[6];

  // Axis-aligned planes with offset +1: no point lies inside a default frustum.
  KFrustum();
  // A camera at the origin looking along -z.
  KFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
  // Corners 0-3 on the near face (left-top, right-top, right-bottom, left-bottom), 4-7 on the far.
  void Create(KVector3* corners);

  // Inside only when every plane reports the point strictly on its inner side.
  bool IsInside(const KVector3& p) const;
  bool IsInside(const KVector3& p, const KVector3& q) const { return IsInside(p) && IsInside(q); }
};
