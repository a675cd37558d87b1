/*
 * Each DMatrix owns one contiguous buffer plus a table of row pointers into it. The solvers form a
 * transpose, multiply it into the normal matrix, invert that in place by Gauss-Jordan elimination
 * and multiply out x. Temporaries are freed by unique_ptr or their destructors, so the early
 * returns leak nothing.
 */
#include "DynamicMatrix.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// The normal matrix counts as singular below this determinant, whatever the scale of the data.
constexpr double kSingularDeterminant = 0.001;
}  // namespace

// Negative sizes become 0, and an empty matrix still gets one element, so data and el are never
// null.
DMatrix::DMatrix(int r, int c, bool zero) : rows(r < 0 ? 0 : r), cols(c < 0 ? 0 : c) {
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  data = new double[count > 0 ? count : 1];
  el = new double*[rows > 0 ? rows : 1];
  for (int i = 0; i < rows; ++i) el[i] = data + static_cast<size_t>(i) * cols;
  if (zero) std::memset(data, 0, sizeof(double) * (count > 0 ? count : 1));
}

DMatrix::~DMatrix() {
  delete[] el;
  delete[] data;
}

int DMatrix::Multiply(DMatrix& a, DMatrix& b) {
  // The shapes are checked before any write, which is what leaves this unchanged on failure.
  if (a.cols != b.rows || rows != a.rows || cols != b.cols) {
    errno = EDOM;
    return -1;
  }
  // Writing into an operand would read half-updated values: go through a temporary then.
  const bool aliased = SharesData(a) || SharesData(b);
  std::unique_ptr<DMatrix> temp(aliased ? new DMatrix(rows, cols, false) : nullptr);
  DMatrix& out = aliased ? *temp : *this;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      double sum = 0.0;
      for (int k = 0; k < a.cols; ++k) sum += a.el[i][k] * b.el[k][j];
      out.el[i][j] = sum;
    }
  if (aliased) CopyFrom(*temp);
  return 0;
}

// Needs no matching shapes: only the common top-left block is copied, and the rest keeps its
// values.
int DMatrix::CopyFrom(DMatrix& src) {
  const int r = rows < src.rows ? rows : src.rows;
  const int c = cols < src.cols ? cols : src.cols;
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) el[i][j] = src.el[i][j];
  return 0;
}

DMatrix* DMatrix::Transpose() {
  DMatrix* t = new DMatrix(cols, rows, false);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) t->el[j][i] = el[i][j];
  return t;
}

double DMatrix::Invert() {
  if (rows != cols) {
    errno = EDOM;
    return 0.0;
  }
  const int n = rows;
  std::vector<int> l(n), m(n);
  double det = 1.0;
  // Swapping two rows or columns flips the determinant's sign and negating one flips it back, so
  // the product of the pivots is the determinant of the input.
  for (int k = 0; k < n; ++k) {
    // Full pivoting: the largest magnitude of the remaining block, the first of equal values.
    l[k] = k;
    m[k] = k;
    double big = el[k][k];
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(big) < std::fabs(el[i][j])) {
          big = el[i][j];
          l[k] = i;
          m[k] = j;
        }
    if (l[k] > k)
      for (int j = 0; j < n; ++j) {
        const double hold = -el[k][j];
        el[k][j] = el[l[k]][j];
        el[l[k]][j] = hold;
      }
    if (m[k] > k)
      for (int i = 0; i < n; ++i) {
        const double hold = -el[i][k];
        el[i][k] = el[i][m[k]];
        el[i][m[k]] = hold;
      }
    // A zero pivot means the remaining block is all zero; the matrix is then left partly
    // eliminated.
    if (big == 0.0) return 0.0;
    for (int i = 0; i < n; ++i)
      if (i != k) el[i][k] /= -big;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != k && j != k) el[i][j] += el[i][k] * el[k][j];
    for (int j = 0; j < n; ++j)
      if (j != k) el[k][j] /= big;
    det *= big;
    el[k][k] = 1.0 / big;
  }
  // The swaps are undone in reverse order with rows and columns exchanged, since a row swap of the
  // input is a column swap of its inverse.
  for (int k = n - 2; k >= 0; --k) {
    if (l[k] > k)
      for (int j = 0; j < n; ++j) {
        const double hold = el[j][k];
        el[j][k] = -el[j][l[k]];
        el[j][l[k]] = hold;
      }
    if (m[k] > k)
      for (int i = 0; i < n; ++i) {
        const double hold = el[k][i];
        el[k][i] = -el[m[k]][i];
        el[m[k]][i] = hold;
      }
  }
  return det;
}

int DMatrix::SolveSystem(DMatrix& x, DMatrix& b) {
  if (rows < cols) return 200;
  // A solution that could not be written must not pass for one.
  if (x.rows != cols || b.rows != rows || x.cols != b.cols) return 200;
  std::unique_ptr<DMatrix> at(Transpose());
  DMatrix normal(cols, cols, false);
  normal.Multiply(*at, *this);
  const double det = normal.Invert();
  // The bound is absolute: multiplying every entry of a three-column A by 0.1 multiplies det(A^T
  // A) by 1e-6.
  if (std::fabs(det) < kSingularDeterminant) return 201;
  // p = (A^T A)^-1 A^T, so x = p b.
  DMatrix p(cols, rows, false);
  p.Multiply(normal, *at);
  x.Multiply(p, b);
  return 0;
}

int DMatrix::SolveWeightedSystem(DMatrix& x, DMatrix& b, DMatrix& w) {
  if (rows < cols) return 200;
  if (x.rows != cols || b.rows != rows || b.cols != 1 || x.cols != 1 || w.rows != rows || w.cols != rows)
    return 200;
  std::unique_ptr<DMatrix> at(Transpose());
  DMatrix wa(rows, cols, false);
  wa.Multiply(w, *this);
  DMatrix wb(rows, 1, false);
  wb.Multiply(w, b);
  DMatrix normal(cols, cols, false);
  normal.Multiply(*at, wa);
  const double det = normal.Invert();
  if (std::fabs(det) < kSingularDeterminant) return 201;
  DMatrix p(cols, rows, false);
  p.Multiply(normal, *at);
  x.Multiply(p, wb);
  return 0;
}
