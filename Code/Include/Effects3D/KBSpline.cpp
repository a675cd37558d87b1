/*
 * Evaluates B-splines with the Cox–de Boor recursion. KBSplineBasis keeps the knot vector and
 * triangular tables of basis values and derivatives, made on first need, and KBSpline sums its
 * control points against the entries that compute() leaves in the tables' last row. create() must
 * run before compute(). getLength integrates getSpeed by Romberg's method, and getTime inverts it
 * with guarded Newton steps, so both call get() many times.
 */
#include "Effects3D/KBSpline.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- KBSplineBasis

KBSplineBasis& KBSplineBasis::operator=(const KBSplineBasis& other) {
  // Self-assignment would otherwise destroy the knots before copying them. Only knots and flags
  // are copied; compute() remakes the derivative tables when it needs them.
  if (this == &other) return *this;
  destroy();
  // An empty source leaves this basis empty, with m_N at -1.
  if (other.m_N < 0) return *this;
  allocate(other.m_N, other.m_D);
  // n + d + 1 knots: for n = 5, d = 2 that is 8.
  std::memcpy(m_Knots, other.m_Knots, sizeof(float) * size_t(m_N + m_D + 1));
  m_Open = other.m_Open;
  m_Uniform = other.m_Uniform;
  return *this;
}

void KBSplineBasis::destroy() {
  delete[] m_Knots;
  m_Knots = nullptr;
  // freeTable skips null pointers, so derivative tables never made are passed over.
  for (float**& table : m_BD) freeTable(table);
  m_N = -1;
  m_D = 0;
  m_Open = m_Uniform = false;
}

float** KBSplineBasis::makeTable() const {
  const int rows = m_D + 1, cols = m_N + m_D;
  float** table = new float*[size_t(rows)];
  // The trailing () zero-fills the block. Every row points into it, so freeTable deletes row 0's
  // pointer and then the row array.
  table[0] = new float[size_t(rows) * size_t(cols)]();
  for (int r = 1; r < rows; ++r) table[r] = table[0] + size_t(r) * size_t(cols);
  return table;
}

void KBSplineBasis::freeTable(float**& table) {
  if (!table) return;
  delete[] table[0];
  delete[] table;
  table = nullptr;
}

void KBSplineBasis::allocate(int n, int d) {
  m_N = n;
  m_D = d;
  m_Knots = new float[size_t(n + d + 1)]();
  m_BD[0] = makeTable();
}

void KBSplineBasis::create(int n, int d, bool open) {
  destroy();
  if (!valid(n, d)) return;
  allocate(n, d);
  m_Open = open;
  m_Uniform = true;
  // Knot step 1 / (n − d). Open, n = 5, d = 2: knots 0, 0, 0, 1/3, 2/3, 1, 1, 1, so the curve
  // starts and ends at its end control points. Periodic: −2/3, −1/3, 0, 1/3, 2/3, 1, 4/3, 5/3, all
  // evenly spaced.
  const float f = 1.0f / float(n - d);
  for (int i = 0; i <= n + d; ++i) {
    if (!open) {
      m_Knots[i] = float(i - d) * f;
    } else if (i <= d) {
      m_Knots[i] = 0.0f;
    } else if (i < n) {
      m_Knots[i] = float(i - d) * f;
    } else {
      m_Knots[i] = 1.0f;
    }
  }
}

void KBSplineBasis::create(int n, int d, const float* knots) {
  destroy();
  if (!valid(n, d)) return;
  allocate(n, d);
  m_Open = true;
  m_Uniform = false;
  for (int i = 0; i <= n + d; ++i) {
    if (i <= d) {
      m_Knots[i] = 0.0f;
    } else if (i < n) {
      // knots[0] becomes knot d + 1; without knots the interior falls back to uniform spacing.
      m_Knots[i] = knots ? knots[i - d - 1] : float(i - d) / float(n - d);
    } else {
      m_Knots[i] = 1.0f;
    }
  }
}

void KBSplineBasis::setKnot(int i, float value) {
  // Interior knots are d + 1 .. n − 1, the only ones not pinned to 0 or 1.
  const int j = i + m_D + 1;
  if (!m_Uniform && m_N >= 0 && i >= 0 && j <= m_N - 1) m_Knots[j] = value;
}

float KBSplineBasis::getKnot(int i) const {
  const int j = i + m_D + 1;
  if (!m_Uniform && m_N >= 0 && i >= 0 && j <= m_N - 1) return m_Knots[j];
  return FLT_MAX;
}

int KBSplineBasis::getKey(float& t) const {
  if (!(t == t)) t = 0.0f;  // a NaN parameter would index outside the tables
  if (m_Open) {
    if (t <= 0.0f) {
      t = 0.0f;
      return m_D;
    }
    if (t >= 1.0f) {
      t = 1.0f;
      return m_N - 1;
    }
  } else if (t < 0.0f || t >= 1.0f) {
    // Periodic wrap: t = 1.25 becomes 0.25 and t = −0.25 becomes 0.75.
    t -= std::floor(t);
  }
  if (m_Uniform) {
    // Rounding can bring a wrapped t up to 1 itself; that still belongs to the last interval.
    const int key = m_D + int(float(m_N - m_D) * t);
    // Example n = 5, d = 2, t = 0.5: key 2 + int(3 × 0.5) = 3, the interval from 1/3 to 2/3.
    return key < m_N - 1 ? key : m_N - 1;
  }
  // Non-uniform knots: a linear search for the first interval whose upper knot exceeds t.
  for (int i = m_D; i <= m_N - 1; ++i)
    if (m_Knots[i + 1] > t) return i;
  return m_N - 1;
}

void KBSplineBasis::compute(float t, int order, int& min, int& max) {
  // Only three derivative tables exist.
  if (order > 3) order = 3;
  const int i = getKey(t);
  for (int o = 1; o <= order; ++o)
    if (!m_BD[o]) m_BD[o] = makeTable();
  float** B0 = m_BD[0];
  float** B1 = m_BD[1];
  float** B2 = m_BD[2];
  float** B3 = m_BD[3];
  const float* k = m_Knots;

  // Row j holds the degree-j basis functions that are non-zero on interval i, entries i − j .. i;
  // row 0 is the single 1 at i.
  B0[0][i] = 1.0f;
  if (order >= 1) B1[0][i] = 0.0f;
  if (order >= 2) B2[0][i] = 0.0f;
  if (order >= 3) B3[0][i] = 0.0f;

  // The two end entries of each row depend only on the end entries of the row above.
  for (int j = 1; j <= m_D; ++j) {
    // The derivative rows come from differentiating the value recursion. Each adds order × the
    // next lower derivative's entry times the same a or b, which is where the 2 and 3 factors come
    // from.
    const float e0 = t - k[i], e1 = k[i + 1] - t;
    const float a = 1.0f / (k[i + j] - k[i]);
    const float b = 1.0f / (k[i + 1] - k[i - j + 1]);
    const int l = i - j;
    B0[j][i] = e0 * B0[j - 1][i] * a;
    B0[j][l] = e1 * B0[j - 1][l + 1] * b;
    if (order >= 1) {
      B1[j][i] = (e0 * B1[j - 1][i] + B0[j - 1][i]) * a;
      B1[j][l] = (e1 * B1[j - 1][l + 1] - B0[j - 1][l + 1]) * b;
    }
    if (order >= 2) {
      B2[j][i] = (e0 * B2[j - 1][i] + 2.0f * B1[j - 1][i]) * a;
      B2[j][l] = (e1 * B2[j - 1][l + 1] - 2.0f * B1[j - 1][l + 1]) * b;
    }
    if (order >= 3) {
      B3[j][i] = (e0 * B3[j - 1][i] + 3.0f * B2[j - 1][i]) * a;
      B3[j][l] = (e1 * B3[j - 1][l + 1] - 3.0f * B2[j - 1][l + 1]) * b;
    }
  }
  // Each row reads only entries i − j + 1 .. i of the row above, all written in this call, so
  // values left by an earlier t never reach the result.
  for (int j = 2; j <= m_D; ++j) {
    for (int c = i - j + 1; c <= i - 1; ++c) {
      const float e0 = t - k[c], e1 = k[c + j + 1] - t;
      const float a = 1.0f / (k[c + j] - k[c]);
      const float b = 1.0f / (k[c + j + 1] - k[c + 1]);
      B0[j][c] = e0 * B0[j - 1][c] * a + e1 * B0[j - 1][c + 1] * b;
      if (order >= 1)
        B1[j][c] = (e0 * B1[j - 1][c] + B0[j - 1][c]) * a + (e1 * B1[j - 1][c + 1] - B0[j - 1][c + 1]) * b;
      if (order >= 2)
        B2[j][c] = (e0 * B2[j - 1][c] + 2.0f * B1[j - 1][c]) * a +
                   (e1 * B2[j - 1][c + 1] - 2.0f * B1[j - 1][c + 1]) * b;
      if (order >= 3)
        B3[j][c] = (e0 * B3[j - 1][c] + 3.0f * B2[j - 1][c]) * a +
                   (e1 * B3[j - 1][c + 1] - 3.0f * B2[j - 1][c + 1]) * b;
    }
  }
  // Row d now holds the d + 1 non-zero basis values i − d .. i, read back through getD0 to getD3.
  min = i - m_D;
  max = i;
}

// ---------------------------------------------------------------- KBSpline

template <class T>
KBSpline<T>::KBSpline(const std::vector<T>& points, int degree, bool loop, bool open) {
  const int count = int(points.size());
  if (count < 2 || degree < 1 || degree > count - 1) return;
  m_Count = count;
  m_Loop = loop;
  // Periodic loop with 4 points and degree 3: 3 replicas give 7 basis control points and 4 spans
  // over 0..1. An open loop repeats only the first point, so the clamped curve ends where it
  // starts.
  m_Replicate = !loop ? 0 : (open ? 1 : degree);
  m_Points = points;
  for (int i = 0; i < m_Replicate; ++i) m_Points.push_back(points[size_t(i)]);
  m_Basis.create(count + m_Replicate, degree, open);
}

template <class T>
KBSpline<T>::KBSpline(int n, const T* points, int degree, bool loop, const float* knots) {
  // Invalid arguments leave m_Count at -1, the empty spline.
  if (!points || n < 2 || degree < 1 || degree > n - 1) return;
  m_Count = n;
  m_Loop = loop;
  m_Replicate = loop ? 1 : 0;
  m_Points.assign(points, points + n);
  if (loop) m_Points.push_back(points[0]);
  m_Basis.create(n + m_Replicate, degree, knots);
}

template <class T>
void KBSpline<T>::setControlPoint(int i, const T& p) {
  // Indices outside the caller's points are ignored; replicas cannot be set directly.
  if (i < 0 || i >= m_Count) return;
  m_Points[size_t(i)] = p;
  // The replica at m_Count + i mirrors point i, so a loop stays closed after edits.
  if (i < m_Replicate) m_Points[size_t(m_Count + i)] = p;
}

template <class T>
T KBSpline<T>::getControlPoint(int i) const {
  if (i < 0 || i >= m_Count) return T();
  return m_Points[size_t(i)];
}

template <class T>
void KBSpline<T>::get(float t, T* position, T* d1, T* d2, T* d3) const {
  T* results[4] = {position, d1, d2, d3};
  // Results start at T() because the loop below accumulates into them.
  for (T* r : results)
    if (r) *r = T();
  if (m_Count < 0) return;
  // Only the highest requested derivative decides how many tables compute fills, so asking for d2
  // alone still fills d1.
  const int order = d3 ? 3 : (d2 ? 2 : (d1 ? 1 : 0));
  int min = 0, max = 0;
  m_Basis.compute(t, order, min, max);
  for (int i = min; i <= max; ++i) {
    const T& p = m_Points[size_t(i)];
    if (position) *position += m_Basis.getD0(i) * p;
    if (d1) *d1 += m_Basis.getD1(i) * p;
    if (d2) *d2 += m_Basis.getD2(i) * p;
    if (d3) *d3 += m_Basis.getD3(i) * p;
  }
}

template <class T>
T KBSpline<T>::getPosition(float t) const {
  T p;
  get(t, &p, nullptr, nullptr, nullptr);
  return p;
}

template <class T>
T KBSpline<T>::getDerivative(float t) const {
  T d;
  get(t, nullptr, &d, nullptr, nullptr);
  return d;
}

template <class T>
T KBSpline<T>::getSecondDerivative(float t) const {
  T d;
  get(t, nullptr, nullptr, &d, nullptr);
  return d;
}

template <class T>
T KBSpline<T>::getThirdDerivative(float t) const {
  T d;
  get(t, nullptr, nullptr, nullptr, &d);
  return d;
}

template <class T>
float KBSpline<T>::getSpeed(float t) const {
  return getDerivative(t).Length();
}

template <class T>
float KBSpline<T>::getLength(float t0, float t1) const {
  if (!(t0 < t1)) return 0.0f;
  // Ten Romberg levels: level k adds 2^(k − 2) midpoints at spacing h, so the last trapezoid uses
  // 512 intervals and 513 speed evaluations in all.
  constexpr int kOrder = 10;
  float R[2][kOrder];
  const float a = t0, b = t1;
  float h = b - a;
  R[0][0] = h / 2.0f * (getSpeed(a) + getSpeed(b));
  for (int k = 2; k <= kOrder; ++k) {
    float s = 0.0f;
    const int steps = 1 << (k - 2);
    for (int m = 1; m <= steps; ++m) s += getSpeed(a + h * (float(m) - 0.5f));
    // Trapezoid refinement: the new estimate reuses the previous one and adds only the new
    // midpoints.
    R[1][0] = (R[0][0] + h * s) / 2.0f;
    float power = 1.0f;
    for (int m = 1; m <= k - 1; ++m) {
      power *= 4.0f;
      // Richardson extrapolation: column m cancels the next even power of h in the error, with 4^m
      // as the factor.
      R[1][m] = (power * R[1][m - 1] - R[0][m - 1]) / (power - 1.0f);
    }
    // Only two rows are kept; the new row becomes the old one for the next level.
    for (int m = 0; m <= k - 1; ++m) R[0][m] = R[1][m];
    h /= 2.0f;
  }
  return R[0][kOrder - 1];
}

template <class T>
float KBSpline<T>::getTime(float length) const {
  // Every step also calls getLength, so one call costs up to 33 Romberg integrations.
  const float total = getLength(0.0f, 1.0f);
  if (length >= total) return 1.0f;
  if (!(length > 0.0f)) return 0.0f;
  // The first guess assumes constant speed.
  float t = length / total;
  float lower = 0.0f, upper = 1.0f;
  for (int step = 0; step < 32; ++step) {
    const float diff = getLength(0.0f, t) - length;
    if (std::fabs(diff) < 0.001f) return t;
    if (diff < 0.0f) {
      lower = t;
    } else {
      upper = t;
    }
    const float s = getSpeed(t);
    // Bisect when the Newton step would leave the bracket (a zero speed always does).
    if ((double((t - lower) * s - diff) * double((t - upper) * s - diff)) > -1e-13) {
      t = (lower + upper) / 2.0f;
    } else {
      t -= diff / s;
    }
  }
  // After 32 steps the last estimate is returned, even if the 0.001 tolerance was not met.
  return t;
}

// Instantiated here for the three vector types that the header declares extern.
template class KBSpline<KVector2>;
template class KBSpline<KVector3>;
template class KBSpline<KVector4>;
