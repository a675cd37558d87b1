#pragma once
// B-spline curves of any degree through 2-D, 3-D or 4-D control points: positions, derivatives,
// arc length and the parameter at an arc length. Parameters run from 0 to 1.
//
// Evaluation fills the basis tables, so one spline is evaluated by one thread at a time.
// Arguments that break the preconditions (fewer than 2 points, degree outside 1..count − 1)
// give an empty spline (getNumControlPoints() == -1) that evaluates to the zero vector.
#include <cstddef>
#include <vector>

#include "KVector.h"

class KBSplineBasis {
 public:
  KBSplineBasis() = default;
  // Uniform knots, open (clamped) or periodic.
  KBSplineBasis(int n, int d, bool open) { create(n, d, open); }
  // Open knots with the n − d − 1 given interior knots.
  KBSplineBasis(int n, int d, const float* knots) { create(n, d, knots); }
  KBSplineBasis(const KBSplineBasis& other) { *this = other; }
  KBSplineBasis& operator=(const KBSplineBasis& other);
  ~KBSplineBasis() { destroy(); }

  void create(int n, int d, bool open);
  void create(int n, int d, const float* knots);

  int getNumControlPoints() const { return m_N; }
  int getDegree() const { return m_D; }
  bool isOpen() const { return m_Open; }
  bool isUniform() const { return m_Uniform; }

  // Interior knot i (knot i + d + 1) of a non-uniform basis; a uniform basis or an index outside
  // the interior ignores setKnot and answers the largest float.
  void setKnot(int i, float value);
  float getKnot(int i) const;

  // The knot interval of t; clamps an open basis's t to 0..1 and wraps a periodic one's.
  int getKey(float& t) const;
  // Basis values and derivatives up to order (0..3) at t; the non-zero entries are min..max.
  void compute(float t, int order, int& min, int& max);
  float getD0(int i) const { return m_BD[0][m_D][i]; }
  float getD1(int i) const { return m_BD[1][m_D][i]; }
  float getD2(int i) const { return m_BD[2][m_D][i]; }
  float getD3(int i) const { return m_BD[3][m_D][i]; }

 private:
  bool valid(int n, int d) const { return n >= 2 && d >= 1 && d <= n - 1; }
  void destroy();
  void allocate(int n, int d);
  // A table of d + 1 rows by n + d columns in one block, with row pointers into it.
  float** makeTable() const;
  static void freeTable(float**& table);

  int m_N = -1;
  int m_D = 0;
  float* m_Knots = nullptr;
  bool m_Open = false;
  bool m_Uniform = false;
  // Basis values (0) and their first, second and third derivatives; 1..3 made on first need.
  float** m_BD[4] = {nullptr, nullptr, nullptr, nullptr};
};

template <class T>
class KBSpline {
 public:
  KBSpline() = default;
  // A loop repeats its first points at the end: one for an open basis, degree for a periodic one.
  KBSpline(const std::vector<T>& points, int degree, bool loop, bool open);
  // Open, non-uniform: the n − degree − 1 (plus one for a loop) interior knots are given.
  KBSpline(int n, const T* points, int degree, bool loop, const float* knots);

  int getNumControlPoints() const { return m_Count; }
  int getDegree() const { return m_Basis.getDegree(); }
  bool isOpen() const { return m_Basis.isOpen(); }
  bool isUniform() const { return m_Basis.isUniform(); }
  bool isLoop() const { return m_Loop; }
  const KBSplineBasis& getBasis() const { return m_Basis; }
  int getNumSpans() const { return m_Count - getDegree(); }

  void setControlPoint(int i, const T& p);
  T getControlPoint(int i) const;
  void setKnot(int i, float v) { m_Basis.setKnot(i, v); }
  float getKnot(int i) const { return m_Basis.getKnot(i); }

  // Any result whose pointer is not null.
  void get(float t, T* position, T* d1, T* d2, T* d3) const;
  T getPosition(float t) const;
  T getDerivative(float t) const;
  T getSecondDerivative(float t) const;
  T getThirdDerivative(float t) const;
  float getSpeed(float t) const;
  // Arc length from t0 to t1 (Romberg integration of the speed); 0 when t0 >= t1.
  float getLength(float t0, float t1) const;
  // The parameter at which the arc length from 0 reaches length.
  float getTime(float length) const;

 private:
  int m_Count = -1;
  std::vector<T> m_Points;  // the caller's points followed by the replicas
  bool m_Loop = false;
  mutable KBSplineBasis m_Basis;
  int m_Replicate = 0;
};

extern template class KBSpline<KVector2>;
extern template class KBSpline<KVector3>;
extern template class KBSpline<KVector4>;
