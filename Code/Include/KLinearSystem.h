#pragma once
// A square system a x = b of floats, solved by Crout LU decomposition with implicit partial pivoting.

class KLinearSystem {
 public:
  int n;
  float* a;  // n x n, row-major
  float* b;  // n

  explicit KLinearSystem(int n);
  ~KLinearSystem();
  KLinearSystem(const KLinearSystem&) = delete;
  KLinearSystem& operator=(const KLinearSystem&) = delete;

  float* GetA(int row, int col) { return a + row * n + col; }
  float* GetB(int i) { return b + i; }
  float* GetLU(float* lu, int row, int col) const { return lu + row * n + col; }
  // Solves into x (size >= n): 1 on success, 0 for a short x, a zero row or a singular matrix.
  int Solve(float* x, int size);
};
