/*
 * Implements the float rotation quaternion: building one from an axis and an angle, the Hamilton
 * product, in-place conjugation, rotation by the p q p~ sandwich, a 4 x 4 matrix, and the axis
 * with the cosine and sine of the full angle.
 */
#include "KQuat.h"

#include <cmath>

Quat::Quat(KVector3& axis, float angle) {
  // The half angle is used here. A rotation of pi/2 gives s = cos = sqrt(0.5), so a unit axis
  // yields a unit quaternion.
  const float s = std::sin(angle / 2.0f);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  w = std::cos(angle / 2.0f);
}

// Unlike Conjugate, this changes the quaternion itself and returns it, so it cannot be applied to
// a const one.
Quat& Quat::operator~() {
  x = -x;
  y = -y;
  z = -z;
  return *this;
}

Quat Quat::operator*(const Quat& q) const {
  return Quat(w * q.x + x * q.w + y * q.z - z * q.y,
              w * q.y - x * q.z + y * q.w + z * q.x,
              w * q.z + x * q.y - y * q.x + z * q.w,
              w * q.w - x * q.x - y * q.y - z * q.z);
}

Quat& Quat::operator*=(const Quat& q) {
  *this = *this * q;
  return *this;
}

Quat Quat::operator^(const Quat& q) {
  // Computes q p~ first and then p (q p~). Conjugate works on a copy, so p is left unchanged.
  const Quat qp = q * Conjugate();
  return *this * qp;
}

Quat& Quat::operator^=(const Quat& q) {
  *this = *this ^ q;
  return *this;
}

void Quat::RotationMatrix(float* m) const {
  const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
  m[0] = ww + xx - yy - zz;
  m[1] = 2 * x * y + 2 * w * z;
  m[2] = 2 * x * z - 2 * w * y;
  m[3] = 0;
  m[4] = 2 * x * y - 2 * w * z;
  m[5] = ww - xx + yy - zz;
  m[6] = 2 * y * z + 2 * w * x;
  m[7] = 0;
  m[8] = 2 * x * z + 2 * w * y;
  m[9] = 2 * y * z - 2 * w * x;
  m[10] = ww - xx - yy + zz;
  m[11] = 0;
  m[12] = 0;
  m[13] = 0;
  m[14] = 0;
  m[15] = xx + yy + zz + ww;
}

float Quat::Axis(KVector3& axis, float& c, float& s) const {
  axis = KVector3(x, y, z);
  const float len = axis.Length();
  if (len > 0.0f) axis = axis / len;
  // Double-angle forms from the half-angle values: for a unit quaternion, w = cos(a/2) and len =
  // sin(a/2), so c = cos a and s = sin a.
  c = w * w - len * len;
  s = 2.0f * w * len;
  return len;
}

float Quat::Normalize() {
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  // Written with ! so that a NaN length also returns 0 and leaves the quaternion unchanged.
  if (!(len > 1e-6f)) return 0.0f;
  const float inv = 1.0f / len;
  x *= inv;
  y *= inv;
  z *= inv;
  w *= inv;
  return len;
}
