/*
 * A two-component float vector whose comparisons all depend on the static tolerance FUZZ. Equality
 * tests each component within FUZZ. The four orderings share Compare, which first snaps near-equal
 * components together and then orders by bit patterns. Scalar division goes through the
 * reciprocal, and the unit-length helpers go through Unitize.
 */
#include "MgcVector2.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "MgcMath.h"

namespace Mgc {

const KVector2 KVector2::ZERO(0.0f, 0.0f);
const KVector2 KVector2::UNIT_X(1.0f, 0.0f);
const KVector2 KVector2::UNIT_Y(0.0f, 1.0f);
float KVector2::FUZZ = 0.0f;

namespace {
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
}  // namespace

bool KVector2::operator==(const KVector2& v) const {
  // With FUZZ 0 the test is exact. With FUZZ 0.01, (1, 2) equals (1.005, 2).
  if (FUZZ == 0.0f) return x == v.x && y == v.y;
  return std::fabs(x - v.x) <= FUZZ && std::fabs(y - v.y) <= FUZZ;
}

bool KVector2::operator!=(const KVector2& v) const { return !(*this == v); }

int KVector2::Compare(const KVector2& v) const {
  KVector2 other = v;
  if (FUZZ > 0.0f) {
    // Copying this vector's component into other's near-equal one makes that axis compare equal,
    // so the ordering agrees with operator== on it.
    if (std::fabs(x - other.x) <= FUZZ) other.x = x;
    if (std::fabs(y - other.y) <= FUZZ) other.y = y;
  }
  // For non-negative floats, unsigned bit order matches numeric order. A set sign bit puts any
  // negative value after every positive one.
  const uint32_t ty = Bits(y), oy = Bits(other.y);
  if (ty != oy) return ty < oy ? -1 : 1;
  const uint32_t tx = Bits(x), ox = Bits(other.x);
  if (tx != ox) return tx < ox ? -1 : 1;
  return 0;
}

bool KVector2::operator<(const KVector2& v) const { return Compare(v) < 0; }
bool KVector2::operator<=(const KVector2& v) const { return Compare(v) <= 0; }
bool KVector2::operator>(const KVector2& v) const { return Compare(v) > 0; }
bool KVector2::operator>=(const KVector2& v) const { return Compare(v) >= 0; }

KVector2 KVector2::operator/(float s) const {
  if (s == 0.0f) return KVector2(Math::MAX_REAL, Math::MAX_REAL);
  const float inverse = 1.0f / s;
  return KVector2(inverse * x, inverse * y);
}

KVector2& KVector2::operator+=(const KVector2& v) {
  x += v.x;
  y += v.y;
  return *this;
}

KVector2& KVector2::operator-=(const KVector2& v) {
  x -= v.x;
  y -= v.y;
  return *this;
}

KVector2& KVector2::operator*=(float s) {
  x *= s;
  y *= s;
  return *this;
}

KVector2& KVector2::operator/=(float s) {
  *this = *this / s;
  return *this;
}

float KVector2::Length() const { return std::sqrt(x * x + y * y); }

KVector2 KVector2::UnitCross() const {
  KVector2 cross(y, -x);
  cross.Unitize();
  return cross;
}

float KVector2::Unitize(float tolerance) {
  const float length = Length();
  // At or below the tolerance the vector is left unchanged.
  if (length > tolerance) {
    x /= length;
    y /= length;
    return length;
  }
  return 0.0f;
}

void KVector2::Orthonormalize(KVector2* pair) {
  pair[0].Unitize();
  // Subtracts the projection onto the now-unit pair[0], which leaves pair[1] perpendicular to it
  // before pair[1] is normalised.
  pair[1] -= pair[0] * pair[0].Dot(pair[1]);
  pair[1].Unitize();
}

}  // namespace Mgc
