#pragma once
// A square matrix that stores its diagonal and a number of bands below and above it, with the
// banded Cholesky factorisation and triangular solves that the least-squares B-spline fit uses.
// Elements outside the bands (or outside the matrix) read as 0; writing them has no effect.
#include <cstddef>
#include <vector>

template <class T>
class BandedMatrix {
 public:
  BandedMatrix(int size, int lbands, int ubands);

  int getSize() const { return m_Size; }
  int getLBands() const { return m_LBands; }
  int getUBands() const { return m_UBands; }
  T* getDBand() { return m_DBand.data(); }
  const T* getDBand() const { return m_DBand.data(); }
  // Band i + 1 below or above the diagonal: element (col + i + 1, col) or (row, row + i + 1) at
  // index col or row; null when there is no such band.
  T* getLBand(int i) { return (i >= 0 && i < m_LBands) ? m_LBand[size_t(i)].data() : nullptr; }
  T* getUBand(int i) { return (i >= 0 && i < m_UBands) ? m_UBand[size_t(i)].data() : nullptr; }
  int getLBandMax(int i) const { return m_Size - 1 - i; }
  int getUBandMax(int i) const { return m_Size - 1 - i; }

  T& operator()(int row, int col);
  T operator()(int row, int col) const;

  void setZero();
  void setIdentity();

 private:
  int m_Size;
  int m_LBands;
  int m_UBands;
  std::vector<T> m_DBand;
  std::vector<std::vector<T>> m_LBand;
  std::vector<std::vector<T>> m_UBand;
  T m_Outside = T(0);  // target of reads and writes outside the bands
};

// N = L·Lᵀ in place for a symmetric positive definite N: the lower triangle then holds L and the
// upper triangle Lᵀ. False when a pivot is not positive (or not a number).
template <class T>
bool choleskyFactor(BandedMatrix<T>& N);

// Forward and back substitution with the factor, on B of size rows of dimension values each.
// False when a diagonal element is below 4.37114e-5 in magnitude.
template <class T>
bool solveLower(const BandedMatrix<T>& N, T* B, int dimension);
template <class T>
bool solveUpper(const BandedMatrix<T>& N, T* B, int dimension);

extern template class BandedMatrix<float>;
extern template class BandedMatrix<double>;
