#pragma once
// The 2-D float vector of the scattered-data interpolation library. Comparisons honour the
// tolerance FUZZ (0 unless someone sets it): equality within FUZZ, and an ordering by y, then x,
// on the IEEE bit patterns.
namespace Mgc {

class KVector2 {
 public:
  float x = 0.0f, y = 0.0f;

  KVector2() = default;
  KVector2(float X, float Y) : x(X), y(Y) {}
  explicit KVector2(const float* tuple) : x(tuple[0]), y(tuple[1]) {}
  KVector2(const KVector2&) = default;
  KVector2& operator=(const KVector2&) = default;

  bool operator==(const KVector2& v) const;
  bool operator!=(const KVector2& v) const;
  bool operator<(const KVector2& v) const;
  bool operator<=(const KVector2& v) const;
  bool operator>(const KVector2& v) const;
  bool operator>=(const KVector2& v) const;

  KVector2 operator+(const KVector2& v) const { return KVector2(x + v.x, y + v.y); }
  KVector2 operator-(const KVector2& v) const { return KVector2(x - v.x, y - v.y); }
  KVector2 operator-() const { return KVector2(-x, -y); }
  KVector2 operator*(float s) const { return KVector2(s * x, s * y); }
  // By the reciprocal; a divisor of 0 gives the largest float in both components.
  KVector2 operator/(float s) const;
  KVector2& operator+=(const KVector2& v);
  KVector2& operator-=(const KVector2& v);
  KVector2& operator*=(float s);
  KVector2& operator/=(float s);

  float Length() const;
  float Dot(const KVector2& v) const { return x * v.x + y * v.y; }
  // (y, -x); the unit form is normalised when longer than 1e-6.
  KVector2 Cross() const { return KVector2(y, -x); }
  KVector2 UnitCross() const;
  // Divides by the length and returns it when the length exceeds tolerance; else returns 0.
  float Unitize(float tolerance = 1e-6f);
  // Gram-Schmidt on pair[0], pair[1].
  static void Orthonormalize(KVector2* pair);

  static const KVector2 ZERO;
  static const KVector2 UNIT_X;
  static const KVector2 UNIT_Y;
  static float FUZZ;

 private:
  // Compares by y, then x, as unsigned bit patterns: -1, 0 or 1.
  int Compare(const KVector2& v) const;
};

inline KVector2 operator*(float s, const KVector2& v) { return v * s; }

}  // namespace Mgc
