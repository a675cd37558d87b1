#pragma once
// Levenberg-Marquardt minimisation of a sum of m squared residuals in n unknowns (m >= n) when only
// the residuals can be evaluated, with a forward-difference Jacobian. One member per step of the
// classic lmdif scheme.

// 1 the machine precision of double, 2 the smallest positive normal double, 3 the largest double.
double DoublePrecisionMachineParameters(int i);

class LA_LMDif {
 public:
  using Function = void (*)(void* data, int m, int n, double* x, double* fvec);

  int m;
  int n;
  double ftol = 1e-5;    // relative reduction of the sum of squares
  double xtol = 1e-7;    // relative change of the scaled unknowns
  double gtol = 0.0;     // orthogonality of residuals and Jacobian columns
  int maxfev = 1000;     // the evaluation limit is n * maxfev
  double epsfcn = 1e-16; // relative error of the residuals (sets the difference step)
  int mode = 1;          // 1 scales the unknowns internally, 2 uses diag as given
  double factor = 100.0; // initial step bound factor
  int* ipvt;
  double* diag;
  double* qtf;
  double* fvec;
  double* fjac;  // m x n, column-major: (i, j) at i + j * m
  double* wa1;
  double* wa2;
  double* wa3;
  double* wa4;
  int info = 0;  // termination code; kept between solves
  int nfev = 0;

  LA_LMDif(int m, int n);
  ~LA_LMDif();
  LA_LMDif(const LA_LMDif&) = delete;
  LA_LMDif& operator=(const LA_LMDif&) = delete;

  // x holds the start point and receives the solution; the outcome is in info and nfev. Returns 0.
  int Solve(Function fcn, void* data, double* x);

  double EuclideanNorm(int count, const double* v) const;
  int ForwardDifferenceApproximation(Function fcn, void* data, double* x, double* fv, double* jac,
                                     double eps, double* wa);
  int QRFactorization(double* a, int pivot, double* rdiag, double* acnorm, double* wa);
  int LMPar(double* r, double* dg, double* qtb, double delta, double* par, double* x, double* sdiag,
            double* w1, double* w2);
  int QRSolve(double* r, double* dg, double* qtb, double* x, double* sdiag, double* wa);

 private:
  double& At(double* a, int i, int j) const { return a[i + static_cast<long>(j) * m]; }
};
