#pragma once
// A 2-D Catmull-Rom curve through a row of control points, sampled into a polyline with a fixed
// number of samples per segment; the mesh warp reads it back as a function y(x).
#include <cstddef>

#include "KVector.h"

class KSpline {
 public:
  KSpline() = default;
  KSpline(int count, int perSegment);
  KSpline(const KSpline&) = delete;
  KSpline& operator=(const KSpline&) = delete;
  ~KSpline();

  void SetCtrlPoint(int i, float x, float y);
  void SetCtrlPoints(const float* xs, const float* ys, float scaleX, float scaleY);
  int GetCtrlPoints(float* xs, float* ys) const;
  void GetCtrlPointSX(float* xs) const;
  void GetCtrlPointSY(float* ys) const;
  // The control-point array itself; the count too when the pointer is not null.
  void PeekCtrlPoints(KVector2*& points, int* count) const;

  // Replaces all samples: (count − 1) · perSegment + 1 of them, the last one the last control
  // point. The ends continue the curve through phantom points.
  void Sample();
  // One segment's samples and, when another segment follows, that segment's first sample.
  void Samples(int segment, KVector2*& points, int& n) const;
  void Samples(int segment, KVector2** points, int* n) const { Samples(segment, *points, *n); }
  // All samples of the last Sample().
  void Samples(KVector2** points, int* n) const {
    *points = m_Samples;
    *n = m_SampleCount;
  }
  // Reads the samples as a function y(x) at m positions that should not decrease; positions
  // outside the samples are extrapolated along the first or last segment.
  void ReSample(const float* xs, float* ys, int m) const;

 private:
  int m_SampleCount = 0;
  KVector2* m_Samples = nullptr;
  KVector2* m_CtrlPoints = nullptr;
  int m_Count = 0;
  int m_PerSegment = 0;
};
