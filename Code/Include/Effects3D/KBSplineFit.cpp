/*
 * Least-squares fitting of a uniform open B-spline to evenly parameterised samples.
 * KBSplineFitBasis evaluates the basis in knot units, and KBSplineFit builds and solves the banded
 * normal equations in double precision. fitBSpline flattens 2-D to 4-D vectors to floats, fits
 * them and wraps the control points in a KBSpline. The fit runs once, in the constructor, and a
 * failed fit leaves no control points.
 */
#include "Effects3D/KBSplineFit.h"

#include <algorithm>
#include <cmath>

#include "Effects3D/BandedMatrix.h"

// ---------------------------------------------------------------- KBSplineFitBasis

template <class T>
KBSplineFitBasis<T>::KBSplineFitBasis(int Q, int D) : m_Quantity(Q), m_Degree(D) {
  // An invalid pair makes an empty basis whose compute() returns 0..0 without touching the values.
  if (D < 1 || D >= Q) {
    m_Quantity = 0;
    m_Degree = 0;
  }
  m_Value.assign(size_t(m_Degree) + 1, T(0));
  m_Knot.assign(size_t(2 * m_Degree), T(0));
}

template <class T>
void KBSplineFitBasis<T>::compute(T t, int& min, int& max) {
  const int D = m_Degree, Q = m_Quantity;
  min = max = 0;
  if (D < 1) return;
  // s is t in knot units, 0 .. Q − D, so the integer knots need no division.
  const T q = T(Q - D);
  T s;
  if (!(t > T(0))) {  // also a NaN parameter
    s = T(0);
    min = 0;
    max = D;
  } else if (t >= T(1)) {
    s = q;
    max = Q - 1;
    min = max - D;
  } else {
    // Q = 5, D = 2, t = 0.5: s = 1.5, min = 1, max = 3.
    s = q * t;
    min = int(s);
    max = min + D;
  }
  // These are the 2D knots around the span, clamped to 0 and Q − D at the ends; in the example
  // above they are 0, 1, 2, 3.
  for (int i = 0; i < 2 * D; ++i) {
    const int k = max + 1 - D + i;
    m_Knot[size_t(i)] = k <= D ? T(0) : (k >= Q ? q : T(k - D));
  }
  const T* knot = m_Knot.data();
  T* value = m_Value.data();
  value[D] = T(1);
  // de Boor's triangle, worked in place: value[D] starts at 1 and each pass raises the degree by
  // one, ending with D + 1 values for controls min .. max.
  for (int row = D - 1; row >= 0; --row) {
    int k0 = D, k1 = row;
    T inv = T(1) / (knot[k0] - knot[k1]);
    value[row] = (knot[k0] - s) * inv * value[row + 1];
    for (int col = row + 1; col < D; ++col) {
      value[col] = value[col] * (s - knot[k1]) * inv;
      ++k0;
      ++k1;
      inv = T(1) / (knot[k0] - knot[k1]);
      value[col] = value[col] + (knot[k0] - s) * inv * value[col + 1];
    }
    value[D] = value[D] * (s - knot[k1]) * inv;
  }
}

// ---------------------------------------------------------------- KBSplineFit

namespace {

// The control count the fit uses: at least degree + 2, at most one per sample.
int UsedControlCount(int degree, int controlCount, int sampleCount) {
  // long long keeps degree + 2 from overflowing. With degree 3, controlCount 2 and 100 samples the
  // fit uses 5 controls; with only 3 samples it uses 3.
  const long long wanted = (long long)degree + 1 < controlCount ? controlCount : (long long)degree + 2;
  return int(std::min(wanted, (long long)sampleCount));
}

int UsedDegree(int degree, int controlCount, int sampleCount) {
  const int C = UsedControlCount(degree, controlCount, sampleCount);
  const int D = std::max(degree, 1);
  // With 3 samples and degree 3, C = 3, so the degree drops to 2.
  return D < C ? D : C - 1;
}

}  // namespace

template <class T>
KBSplineFit<T>::KBSplineFit(int dimension, int sampleCount, const T* samples, int degree, int controlCount)
    : m_Dimension(dimension),
      m_SampleCount(sampleCount),
      m_Samples(samples),
      m_Degree(UsedDegree(degree, controlCount, sampleCount)),
      m_ControlCount(UsedControlCount(degree, controlCount, sampleCount)),
      m_Basis(m_ControlCount, m_Degree) {
  if (!fit()) {
    m_Control.clear();
    m_ControlCount = 0;
  }
}

template <class T>
bool KBSplineFit<T>::fit() {
  const int m = m_SampleCount, C = m_ControlCount, D = m_Degree, dim = m_Dimension;
  // At least two samples are needed because each sample's parameter divides by m − 1.
  if (!m_Samples || dim < 1 || m < 2 || D < 1 || D >= C) return false;

  KBSplineFitBasis<double> W(C, D);
  // The normal matrix AᵀA over the C controls is banded because each sample touches only D + 1
  // consecutive controls.
  BandedMatrix<double> N(C, D + 1, D + 1);
  // B holds Aᵀ times the samples, one row of dim values per control.
  std::vector<double> B(size_t(C) * size_t(dim), 0.0);
  for (int s = 0; s < m; ++s) {
    int lo = 0, hi = 0;
    // Samples are spread evenly over 0..1 by index, not by distance.
    W.compute(double(s) / double(m - 1), lo, hi);
    const T* P = m_Samples + size_t(s) * size_t(dim);
    for (int i = lo; i <= hi; ++i) {
      const double vi = W.getValue(i - lo);
      // Only the upper triangle is summed; the loop after the samples mirrors it.
      for (int j = i; j <= hi; ++j) N(i, j) += vi * W.getValue(j - lo);
      double* Bi = &B[size_t(i) * size_t(dim)];
      for (int c = 0; c < dim; ++c) Bi[c] += vi * double(P[c]);
    }
  }
  for (int i = 0; i < C; ++i)
    for (int j = i + 1; j <= std::min(i + D, C - 1); ++j) N(j, i) = N(i, j);

  // Cholesky needs N to be positive definite; any failed step or non-finite result empties the
  // fit.
  if (!choleskyFactor(N) || !solveLower(N, B.data(), dim) || !solveUpper(N, B.data(), dim)) return false;
  for (const double v : B)
    if (!std::isfinite(v)) return false;

  m_Control.resize(B.size());
  for (size_t k = 0; k < B.size(); ++k) m_Control[k] = T(B[k]);
  // The curve is pinned to the first and last sample.
  const T* last = m_Samples + size_t(m - 1) * size_t(dim);
  for (int c = 0; c < dim; ++c) {
    // On an open basis, t = 0 and t = 1 evaluate to the first and last control exactly, so
    // overwriting them makes the curve pass through the end samples.
    m_Control[size_t(c)] = m_Samples[c];
    m_Control[size_t(C - 1) * size_t(dim) + size_t(c)] = last[c];
  }
  return true;
}

template <class T>
void KBSplineFit<T>::getPosition(T t, T* position) const {
  // position must hold m_Dimension values; an empty fit leaves them at 0.
  for (int c = 0; c < m_Dimension; ++c) position[c] = T(0);
  if (m_Control.empty()) return;
  int min = 0, max = 0;
  m_Basis.compute(t, min, max);
  for (int i = min; i <= max; ++i) {
    const T v = m_Basis.getValue(i - min);
    const T* P = &m_Control[size_t(i) * size_t(m_Dimension)];
    for (int c = 0; c < m_Dimension; ++c) position[c] += v * P[c];
  }
}

// ---------------------------------------------------------------- fitBSpline

namespace {

constexpr int Dimension(const KVector2*) { return 2; }
constexpr int Dimension(const KVector3*) { return 3; }
constexpr int Dimension(const KVector4*) { return 4; }

void ToFloats(const KVector2& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
}
void ToFloats(const KVector3& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
void ToFloats(const KVector4& v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = v.w;
}

void FromFloats(const float* in, KVector2& v) { v.Set(in[0], in[1]); }
void FromFloats(const float* in, KVector3& v) { v.Set(in[0], in[1], in[2]); }
void FromFloats(const float* in, KVector4& v) { v = KVector4(in); }

}  // namespace

template <class V>
KBSpline<V>* fitBSpline(const std::vector<V>& points, int degree, int controlCount) {
  // The nullptr argument only picks the overload at compile time.
  constexpr int dim = Dimension(static_cast<const V*>(nullptr));
  std::vector<float> samples(points.size() * dim);
  for (size_t i = 0; i < points.size(); ++i) ToFloats(points[i], &samples[i * dim]);
  const KBSplineFit<float> fit(dim, int(points.size()), samples.data(), degree, controlCount);
  // A failed fit returns an empty spline rather than null; the caller owns either one.
  if (fit.getControlQuantity() == 0) return new KBSpline<V>();
  std::vector<V> controls(size_t(fit.getControlQuantity()));
  for (size_t i = 0; i < controls.size(); ++i) FromFloats(fit.getControlData() + i * dim, controls[i]);
  // The fit's knots are KBSpline's open uniform knots scaled by Q − D, so the returned open,
  // non-loop spline traces the fitted curve.
  return new KBSpline<V>(controls, fit.getDegree(), false, true);
}

template class KBSplineFitBasis<float>;
template class KBSplineFitBasis<double>;
template class KBSplineFit<float>;
template class KBSplineFit<double>;
template KBSpline<KVector2>* fitBSpline(const std::vector<KVector2>&, int, int);
template KBSpline<KVector3>* fitBSpline(const std::vector<KVector3>&, int, int);
template KBSpline<KVector4>* fitBSpline(const std::vector<KVector4>&, int, int);
