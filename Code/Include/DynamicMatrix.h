#pragma once
// A dense matrix of doubles stored row after row, with product, transpose, in-place inversion and
// least-squares solving through the normal equations. The camera calibration solves all its linear
// systems with it.

class DMatrix {
 public:
  int rows;
  int cols;
  double* data;
  double** el;  // el[i] points at row i inside data

  DMatrix(int rows, int cols, bool zero);
  ~DMatrix();
  DMatrix(const DMatrix&) = delete;
  DMatrix& operator=(const DMatrix&) = delete;

  // this = a * b; -1 with errno EDOM (this unchanged) when the shapes do not fit.
  int Multiply(DMatrix& a, DMatrix& b);
  // Copies the overlapping top-left block.
  int CopyFrom(DMatrix& src);
  // A new cols x rows matrix, owned by the caller.
  DMatrix* Transpose();
  // Inverts in place and returns the determinant; 0.0 (errno EDOM) when not square, 0.0 when singular.
  double Invert();
  // this is A (m x n): x = (A^T A)^-1 A^T b. 200 for too few rows or x, b of the wrong shape,
  // 201 when the normal matrix counts as singular (|det| < 0.001).
  int SolveSystem(DMatrix& x, DMatrix& b);
  // x = (A^T w A)^-1 A^T (w b), w an m x m weight matrix; codes as SolveSystem.
  int SolveWeightedSystem(DMatrix& x, DMatrix& b, DMatrix& w);

 private:
  bool SharesData(const DMatrix& m) const { return m.data == data; }
};
