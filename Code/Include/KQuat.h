#pragma once
// A rotation quaternion of floats: Hamilton product, conjugation, rotation of one quaternion by
// another, a 4 x 4 rotation matrix and the axis and angle.
#include "KVector.h"

class Quat {
 public:
  float x, y, z;  // vector part
  float w;        // scalar part

  Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}
  // Rotation by angle radians about the axis as given (not normalised).
  Quat(KVector3& axis, float angle);

  // Conjugates in place.
  Quat& operator~();
  Quat operator*(const Quat& q) const;
  Quat& operator*=(const Quat& q);
  // q rotated by this quaternion: p q p~; this quaternion is unchanged.
  Quat operator^(const Quat& q);
  Quat& operator^=(const Quat& q);
  // 16 floats; scaled by the squared length for a quaternion not of unit length (m[15] carries it).
  void RotationMatrix(float* m) const;
  // Unit axis, cosine and sine of the full angle; returns the length of the vector part.
  float Axis(KVector3& axis, float& c, float& s) const;
  // Scales to unit length and returns the former length; 0 (unchanged) at or below 1e-6.
  float Normalize();

 private:
  Quat Conjugate() const { return Quat(-x, -y, -z, w); }
};
