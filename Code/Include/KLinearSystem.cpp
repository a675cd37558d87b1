/*
 * Solves the system on a copy of a, so a and b stay as they were. Crout's method turns the copy
 * into L below the diagonal (unit diagonal implied) and U on and above it. index records the row
 * swap made at each column. Forward and back substitution then turn the copy of b in x into the
 * solution.
 */
#include "KLinearSystem.h"

#include <cmath>
#include <vector>

KLinearSystem::KLinearSystem(int size) : n(size < 0 ? 0 : size) {
  // The extra element keeps the allocations non-empty when n is 0; the () zero-fills both arrays.
  a = new float[static_cast<size_t>(n) * n + 1]();
  b = new float[static_cast<size_t>(n) + 1]();
}

KLinearSystem::~KLinearSystem() {
  delete[] a;
  delete[] b;
}

int KLinearSystem::Solve(float* x, int size) {
  if (size < n) return 0;
  std::vector<float> lu(a, a + static_cast<size_t>(n) * n);
  std::vector<float> scale(n);
  std::vector<int> index(n);
  for (int i = 0; i < n; ++i) x[i] = b[i];
  // Each row's scale is the reciprocal of its largest magnitude, so that pivots are compared
  // relative to their rows; a row of zeros fails at once.
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(*GetLU(lu.data(), i, j)));
    if (big == 0.0f) return 0;
    scale[i] = 1.0f / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      float sum = *GetLU(lu.data(), i, j);
      for (int k = 0; k < i; ++k) sum -= *GetLU(lu.data(), i, k) * *GetLU(lu.data(), k, j);
      *GetLU(lu.data(), i, j) = sum;
    }
    float big = 0.0f;
    int imax = j;
    for (int i = j; i < n; ++i) {
      float sum = *GetLU(lu.data(), i, j);
      for (int k = 0; k < j; ++k) sum -= *GetLU(lu.data(), i, k) * *GetLU(lu.data(), k, j);
      *GetLU(lu.data(), i, j) = sum;
      // A 2 in a row whose largest entry is 10 scores 0.2, while a 1 in a row whose largest is 1
      // scores 1, so the second row is chosen; with >= the later of two equal rows wins.
      const float merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 0; k < n; ++k) std::swap(*GetLU(lu.data(), imax, k), *GetLU(lu.data(), j, k));
      // Row j's scale moves with its row to imax; the scale for row j itself is not read again.
      scale[imax] = scale[j];
    }
    index[j] = imax;
    // A zero pivot that the row test let through has no solution to offer: fail rather than
    // hand back infinities.
    const float pivot = *GetLU(lu.data(), j, j);
    if (pivot == 0.0f || !std::isfinite(pivot)) return 0;
    if (j < n - 1) {
      const float inv = 1.0f / pivot;
      for (int i = j + 1; i < n; ++i) *GetLU(lu.data(), i, j) *= inv;
    }
  }
  // The swaps recorded in index are applied to x in order, while forward substitution runs. first
  // marks the first nonzero entry, so the sums before it are skipped.
  int first = -1;
  for (int i = 0; i < n; ++i) {
    std::swap(x[index[i]], x[i]);
    if (first >= 0) {
      for (int j = first; j < i; ++j) x[i] -= *GetLU(lu.data(), i, j) * x[j];
    } else if (x[i] != 0.0f) {
      first = i;
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int j = i + 1; j < n; ++j) x[i] -= *GetLU(lu.data(), i, j) * x[j];
    // Each U diagonal was checked to be finite and nonzero during the decomposition.
    x[i] /= *GetLU(lu.data(), i, i);
  }
  // Overflow in the substitutions shows up as a non-finite entry and fails the solve.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return 0;
  return 1;
}
