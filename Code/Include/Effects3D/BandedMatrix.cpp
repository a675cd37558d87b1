/*
 * Each band is its own vector, sized to the elements it holds, and operator() maps a (row, col)
 * pair into them. choleskyFactor works through operator() in place. Calling solveLower and then
 * solveUpper on its result solves N X = B for each of dimension right-hand sides held in a
 * row-major B.
 */
#include "Effects3D/BandedMatrix.h"

#include <algorithm>
#include <cmath>

template <class T>
BandedMatrix<T>::BandedMatrix(int size, int lbands, int ubands)
    : m_Size(size > 0 ? size : 0), m_LBands(lbands > 0 ? lbands : 0), m_UBands(ubands > 0 ? ubands : 0) {
  m_DBand.assign(size_t(m_Size), T(0));
  // A band as wide as the matrix has no elements; it is kept so that the counts stay as asked.
  m_LBand.resize(size_t(m_LBands));
  // Band b + 1 off the diagonal has size - 1 - b elements: size 4 gives 3, 2 and 1.
  for (int b = 0; b < m_LBands; ++b) m_LBand[size_t(b)].assign(size_t(std::max(m_Size - 1 - b, 0)), T(0));
  m_UBand.resize(size_t(m_UBands));
  for (int b = 0; b < m_UBands; ++b) m_UBand[size_t(b)].assign(size_t(std::max(m_Size - 1 - b, 0)), T(0));
}

template <class T>
T& BandedMatrix<T>::operator()(int row, int col) {
  if (row >= 0 && col >= 0 && row < m_Size && col < m_Size) {
    // Upper bands are indexed by row and lower bands by col: in a 4 x 4 matrix, (3, 1) has band -2
    // and lives at m_LBand[1][1].
    const int band = col - row;
    if (band == 0) return m_DBand[size_t(row)];
    if (band > 0 && band <= m_UBands) return m_UBand[size_t(band - 1)][size_t(row)];
    if (band < 0 && -band <= m_LBands) return m_LBand[size_t(-band - 1)][size_t(col)];
  }
  // Reset on each such access, so a value written out of band is never read back.
  m_Outside = T(0);
  return m_Outside;
}

template <class T>
T BandedMatrix<T>::operator()(int row, int col) const {
  if (row >= 0 && col >= 0 && row < m_Size && col < m_Size) {
    const int band = col - row;
    if (band == 0) return m_DBand[size_t(row)];
    if (band > 0 && band <= m_UBands) return m_UBand[size_t(band - 1)][size_t(row)];
    if (band < 0 && -band <= m_LBands) return m_LBand[size_t(-band - 1)][size_t(col)];
  }
  return T(0);
}

template <class T>
void BandedMatrix<T>::setZero() {
  std::fill(m_DBand.begin(), m_DBand.end(), T(0));
  for (auto& band : m_LBand) std::fill(band.begin(), band.end(), T(0));
  for (auto& band : m_UBand) std::fill(band.begin(), band.end(), T(0));
}

template <class T>
void BandedMatrix<T>::setIdentity() {
  setZero();
  std::fill(m_DBand.begin(), m_DBand.end(), T(1));
}

template <class T>
bool choleskyFactor(BandedMatrix<T>& N) {
  const int size = N.getSize();
  const int b = N.getLBands();
  for (int i = 0; i < size; ++i) {
    // Left-looking: column i loses the products with each earlier column j in the band, only down
    // to row j + b, where column j's band ends.
    for (int j = std::max(i - b, 0); j < i; ++j) {
      const int kMax = std::min(j + b, size - 1);
      for (int k = i; k <= kMax; ++k) N(k, i) -= N(i, j) * N(k, j);
    }
    // Mirrors row i of L into column i so the upper triangle holds L^T; writes beyond the upper
    // bands are dropped.
    for (int k = 0; k < i; ++k) N(k, i) = N(i, k);
    if (!(N(i, i) > T(0))) return false;
    // Scales column i so that its diagonal becomes the square root of the pivot.
    const T inv = T(1) / std::sqrt(N(i, i));
    const int kMax = std::min(i + b, size - 1);
    for (int k = i; k <= kMax; ++k) N(k, i) *= inv;
  }
  return true;
}

namespace {

template <class T>
bool PivotUsable(T v) {
  return std::fabs(v) >= T(4.37114e-5);
}

}  // namespace

template <class T>
bool solveLower(const BandedMatrix<T>& N, T* B, int dimension) {
  const int size = N.getSize();
  const int b = N.getLBands();
  for (int i = 0; i < size; ++i) {
    const T pivot = N(i, i);
    // A failed pivot returns false with B partly overwritten.
    if (!PivotUsable(pivot)) return false;
    // Row i of B starts at i * dimension.
    T* Bi = B + size_t(i) * size_t(dimension);
    for (int j = std::max(i - b, 0); j < i; ++j) {
      const T l = N(i, j);
      const T* Bj = B + size_t(j) * size_t(dimension);
      for (int c = 0; c < dimension; ++c) Bi[c] -= l * Bj[c];
    }
    for (int c = 0; c < dimension; ++c) Bi[c] /= pivot;
  }
  return true;
}

template <class T>
bool solveUpper(const BandedMatrix<T>& N, T* B, int dimension) {
  const int size = N.getSize();
  const int b = N.getUBands();
  // Back substitution from the last row, reading the factor's transpose through the upper bands.
  for (int i = size - 1; i >= 0; --i) {
    const T pivot = N(i, i);
    if (!PivotUsable(pivot)) return false;
    T* Bi = B + size_t(i) * size_t(dimension);
    for (int j = i + 1; j <= std::min(i + b, size - 1); ++j) {
      const T u = N(i, j);
      const T* Bj = B + size_t(j) * size_t(dimension);
      for (int c = 0; c < dimension; ++c) Bi[c] -= u * Bj[c];
    }
    for (int c = 0; c < dimension; ++c) Bi[c] /= pivot;
  }
  return true;
}

// Only float and double are instantiated here, so other element types do not link.
template class BandedMatrix<float>;
template class BandedMatrix<double>;
template bool choleskyFactor(BandedMatrix<float>&);
template bool choleskyFactor(BandedMatrix<double>&);
template bool solveLower(const BandedMatrix<float>&, float*, int);
template bool solveLower(const BandedMatrix<double>&, double*, int);
template bool solveUpper(const BandedMatrix<float>&, float*, int);
template bool solveUpper(const BandedMatrix<double>&, double*, int);
