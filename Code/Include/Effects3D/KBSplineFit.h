#pragma once
// Least-squares fit of an open uniform B-spline curve to a row of samples: a long, noisy polyline
// becomes a smooth curve of few control points that still starts at the first sample and ends
// at the last.
//
// A fit that cannot be made (fewer than 2 samples, no usable counts, a failed factorisation or
// solve, samples that are not numbers) has no control points: getControlQuantity() is 0 and
// getControlData() null. fitBSpline then returns an empty spline.
#include <cstddef>
#include <vector>

#include "Effects3D/KBSpline.h"
#include "KVector.h"

// The non-zero basis values of an open uniform B-spline on [0, 1], in scaled time.
template <class T>
class KBSplineFitBasis {
 public:
  // Needs 1 <= D < Q; other counts make an empty basis whose compute gives nothing.
  KBSplineFitBasis(int Q, int D);

  int getQuantity() const { return m_Quantity; }
  int getDegree() const { return m_Degree; }
  // The values of control points min..max at t (0..1).
  void compute(T t, int& min, int& max);
  // Value of control point min + i after compute (0 <= i <= degree).
  T getValue(int i) const { return m_Value[size_t(i)]; }

 private:
  int m_Quantity;
  int m_Degree;
  std::vector<T> m_Value;
  std::vector<T> m_Knot;
};

template <class T>
class KBSplineFit {
 public:
  KBSplineFit(int dimension, int sampleCount, const T* samples, int degree, int controlCount);
  KBSplineFit(const KBSplineFit&) = delete;
  KBSplineFit& operator=(const KBSplineFit&) = delete;

  int getDimension() const { return m_Dimension; }
  int getSampleQuantity() const { return m_SampleCount; }
  const T* getSampleData() const { return m_Samples; }
  int getDegree() const { return m_Degree; }
  // The control points used for the fit, after clamping the requested count; 0 without a result.
  int getControlQuantity() const { return m_ControlCount; }
  const T* getControlData() const { return m_Control.empty() ? nullptr : m_Control.data(); }
  // Made with the counts the fit used, so that it matches the control data.
  const KBSplineFitBasis<T>& getBasis() const { return m_Basis; }
  // The curve at t (dimension values); zeros when the fit has no result.
  void getPosition(T t, T* position) const;

 private:
  bool fit();

  int m_Dimension;
  int m_SampleCount;
  const T* m_Samples;  // not owned
  int m_Degree;
  int m_ControlCount;
  std::vector<T> m_Control;
  mutable KBSplineFitBasis<T> m_Basis;
};

// A new spline (owned by the caller) fitted to the points with the given degree and number of
// control points; empty (getNumControlPoints() == -1) when the fit has no result.
template <class V>
KBSpline<V>* fitBSpline(const std::vector<V>& points, int degree, int controlCount);

extern template class KBSplineFitBasis<float>;
extern template class KBSplineFitBasis<double>;
extern template class KBSplineFit<float>;
extern template class KBSplineFit<double>;
extern template KBSpline<KVector2>* fitBSpline(const std::vector<KVector2>&, int, int);
extern template KBSpline<KVector3>* fitBSpline(const std::vector<KVector3>&, int, int);
extern template KBSpline<KVector4>* fitBSpline(const std::vector<KVector4>&, int, int);
