/*
 * Holds control points and a sample buffer that is sized once in the constructor. Sample fills the
 * buffer with a Catmull-Rom polyline, and Samples and ReSample read it back per segment or as y at
 * given x. Setting points does not resample, so Sample must run after the points change and before
 * the samples are read.
 */
#include "KSpline.h"

#include <memory>

// Negative counts are taken as 0.
KSpline::KSpline(int count, int perSegment)
    : m_Count(count > 0 ? count : 0), m_PerSegment(perSegment > 0 ? perSegment : 0) {
  // Held until both arrays are made: memory running out on the second must not lose the first.
  std::unique_ptr<KVector2[]> points(new KVector2[size_t(m_Count)]);
  // Room for count · perSegment samples, and at least for the lone last point.
  const size_t room = size_t(m_Count) * size_t(m_PerSegment);
  m_Samples = new KVector2[room > 0 ? room : 1];
  m_CtrlPoints = points.release();
}

KSpline::~KSpline() {
  delete[] m_Samples;
  delete[] m_CtrlPoints;
}

void KSpline::SetCtrlPoint(int i, float x, float y) {
  if (i >= 0 && i < m_Count) m_CtrlPoints[i].Set(x, y);
}

void KSpline::SetCtrlPoints(const float* xs, const float* ys, float scaleX, float scaleY) {
  for (int i = 0; i < m_Count; ++i) m_CtrlPoints[i].Set(xs[i] * scaleX, ys[i] * scaleY);
}

int KSpline::GetCtrlPoints(float* xs, float* ys) const {
  GetCtrlPointSX(xs);
  GetCtrlPointSY(ys);
  return m_Count;
}

void KSpline::GetCtrlPointSX(float* xs) const {
  for (int i = 0; i < m_Count; ++i) xs[i] = m_CtrlPoints[i].x;
}

void KSpline::GetCtrlPointSY(float* ys) const {
  for (int i = 0; i < m_Count; ++i) ys[i] = m_CtrlPoints[i].y;
}

void KSpline::PeekCtrlPoints(KVector2*& points, int* count) const {
  points = m_CtrlPoints;
  if (count) *count = m_Count;
}

void KSpline::Sample() {
  m_SampleCount = 0;
  const int n = m_Count;
  if (n == 0) return;
  const KVector2* p = m_CtrlPoints;
  if (n >= 2 && m_PerSegment > 0) {
    // Phantom points beyond the ends; two points continue as a straight line.
    const KVector2 before = n >= 3 ? (5.0f * p[0] - 4.0f * p[1] + p[2]) * 0.5f : 2.0f * p[0] - p[1];
    const KVector2 after =
        n >= 3 ? (5.0f * p[n - 1] - 4.0f * p[n - 2] + p[n - 3]) * 0.5f : 2.0f * p[n - 1] - p[n - 2];
    const float dt = 1.0f / float(m_PerSegment);
    const int room = n * m_PerSegment;
    for (int k = 0; k + 1 < n; ++k) {
      const KVector2& q0 = k > 0 ? p[k - 1] : before;
      const KVector2& q1 = p[k];
      const KVector2& q2 = p[k + 1];
      const KVector2& q3 = k + 2 < n ? p[k + 2] : after;
      // These are the cubic's coefficients in Horner form. At t = 0 the sample is q1, so each
      // segment starts on its control point, and its end is the next segment's first sample.
      const KVector2 A = 2.0f * q1;
      const KVector2 B = q2 - q0;
      const KVector2 C = 2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3;
      const KVector2 D = -q0 + 3.0f * q1 - 3.0f * q2 + q3;
      float t = 0.0f;
      for (int s = 0; s < m_PerSegment && m_SampleCount < room; ++s, t += dt)
        m_Samples[m_SampleCount++] = 0.5f * (A + t * (B + t * (C + t * D)));
    }
  }
  // Closes the polyline with the last control point. This is the only sample when there is a
  // single point or perSegment is 0.
  m_Samples[m_SampleCount++] = p[n - 1];
}

void KSpline::Samples(int segment, KVector2*& points, int& n) const {
  points = m_Samples + size_t(segment > 0 ? segment : 0) * size_t(m_PerSegment);
  n = segment < m_Count - 1 ? m_PerSegment + 1 : m_PerSegment;
}

void KSpline::ReSample(const float* xs, float* ys, int m) const {
  const int count = m_SampleCount;
  if (count == 0) return;
  if (count == 1) {
    for (int i = 0; i < m; ++i) ys[i] = m_Samples[0].y;
    return;
  }
  int c = 0;  // the cursor's segment runs from sample c to sample c + 1
  for (int i = 0; i < m; ++i) {
    const float x = xs[i];
    while (c + 1 < count && x > m_Samples[c + 1].x) ++c;
    if (c + 1 >= count) c = count - 2;
    const KVector2& a = m_Samples[c];
    const KVector2& b = m_Samples[c + 1];
    // A vertical step takes the mean of its two ys. For example, with samples (0, 0) and (1, 2), x
    // = 0.5 gives 1, and x = 2, past the end, gives 4.
    ys[i] = a.x == b.x ? (a.y + b.y) / 2.0f : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
}
