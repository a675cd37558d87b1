/*
 * Exercises the dense numeric helpers. The least-squares solver LA_LMDif is driven by residual
 * callbacks that count their calls through the data pointer, and its tests check the stop code in
 * info, the evaluation count nfev against that count, and that an unknown the residuals ignore
 * keeps its value. DMatrix is checked for inversion, multiplication into an operand,
 * normal-equation solves and their error codes. KLinearSystem is checked for its square solve.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>

#include "DynamicMatrix.h"
#include "KLinearSystem.h"
#include "LinearAlgebra.h"

namespace {

// Passed as the opaque data pointer so each residual function can count its own evaluations for
// comparison with nfev.
struct Counter {
  int calls = 0;
};

// The residuals 10(x1 - x0^2) and 1 - x0 both vanish only at (1, 1), the minimum the solver must
// reach from (-1.2, 1).
void Rosenbrock(void* data, int, int, double* x, double* f) {
  ++static_cast<Counter*>(data)->calls;
  f[0] = 10.0 * (x[1] - x[0] * x[0]);
  f[1] = 1.0 - x[0];
}

// Every residual is zero whatever x is, so the starting point is already optimal.
void Zero(void* data, int m, int, double*, double* f) {
  ++static_cast<Counter*>(data)->calls;
  for (int i = 0; i < m; ++i) f[i] = 0.0;
}

// Residuals x0 + x1 t_i - y_i of a straight-line fit; x2 affects nothing.
const double kT[5] = {0, 1, 2, 3, 4};
const double kY[5] = {1.1, 2.9, 5.2, 6.8, 9.1};
void Line(void* data, int m, int, double* x, double* f) {
  ++static_cast<Counter*>(data)->calls;
  for (int i = 0; i < m; ++i) f[i] = x[0] + x[1] * kT[i] - kY[i];
}

}  // namespace

TEST(LA_LMDif, MachineParameters) {
  // Codes 1, 2 and 3 give the double epsilon, the smallest normal double and the largest double.
  EXPECT_EQ(DoublePrecisionMachineParameters(1), 2.220446049250313e-16);
  EXPECT_EQ(DoublePrecisionMachineParameters(2), 2.2250738585072014e-308);
  EXPECT_EQ(DoublePrecisionMachineParameters(3), DBL_MAX);
}

TEST(LA_LMDif, RefusesFewerResidualsThanUnknowns) {
  LA_LMDif solver(1, 2);
  Counter c;
  double x[2] = {3, 4};
  // One residual for two unknowns is refused before any callback, leaving x and nfev as they were.
  EXPECT_EQ(solver.Solve(Rosenbrock, &c, x), 0);
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(solver.nfev, 0);
}

TEST(LA_LMDif, AZeroResidualStopsAfterOneJacobian) {
  LA_LMDif solver(4, 3);
  Counter c;
  double x[3] = {1, 2, 3};
  solver.Solve(Zero, &c, x);
  EXPECT_EQ(solver.info, 4);
  // Four evaluations: one at the start plus one per unknown (3) for the Jacobian, after which info
  // 4 ends the solve without moving x.
  EXPECT_EQ(solver.nfev, 4);
  EXPECT_EQ(c.calls, 4);
  EXPECT_EQ(x[2], 3);
}

TEST(LA_LMDif, RosenbrockReachesItsMinimum) {
  LA_LMDif solver(2, 2);
  Counter c;
  double x[2] = {-1.2, 1.0};
  solver.Solve(Rosenbrock, &c, x);
  EXPECT_NEAR(x[0], 1.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
  EXPECT_GE(solver.info, 1);
  EXPECT_LE(solver.info, 4);
  EXPECT_EQ(solver.nfev, c.calls);
}

TEST(LA_LMDif, TheEvaluationLimitEndsWithOneMoreJacobian) {
  LA_LMDif solver(2, 2);
  solver.maxfev = 1;  // limit 2: reached by the first trial step
  Counter c;
  double x[2] = {-1.2, 1.0};
  solver.Solve(Rosenbrock, &c, x);
  EXPECT_EQ(solver.info, 5);
  // One evaluation at the start, two for the Jacobian, one trial step that reaches the limit, and
  // two for the closing Jacobian.
  EXPECT_EQ(solver.nfev, 1 + 2 + 1 + 2);
  EXPECT_EQ(c.calls, solver.nfev);

  // info is kept: a second solve stops after its first Jacobian with x unchanged.
  const double x0 = x[0];
  c.calls = 0;
  solver.Solve(Rosenbrock, &c, x);
  // The start plus a two-evaluation Jacobian, after which the kept info of 5 ends the solve.
  EXPECT_EQ(c.calls, 3);
  EXPECT_EQ(x[0], x0);
}

TEST(LA_LMDif, ALinearProblemMatchesTheNormalEquationsAndKeepsAnUnusedUnknown) {
  LA_LMDif solver(5, 3);
  Counter c;
  double x[3] = {0, 0, 7.5};
  solver.Solve(Line, &c, x);
  // Normal equations of the line fit.
  double n = 5, st = 0, stt = 0, sy = 0, sty = 0;
  for (int i = 0; i < 5; ++i) {
    st += kT[i];
    stt += kT[i] * kT[i];
    sy += kY[i];
    sty += kT[i] * kY[i];
  }
  // For t = 0..4 the sums are st = 10, stt = 30, sy = 25.1 and sty = 70.1. The slope is (350.5 -
  // 251) / (150 - 100) = 1.99, and the intercept is (25.1 - 19.9) / 5 = 1.04.
  const double slope = (n * sty - st * sy) / (n * stt - st * st);
  const double intercept = (sy - slope * st) / n;
  EXPECT_NEAR(x[0], intercept, 1e-6);
  EXPECT_NEAR(x[1], slope, 1e-6);
  // x2 appears in no residual, so its Jacobian column is zero and the test requires exactly 7.5
  // back.
  EXPECT_EQ(x[2], 7.5);
  EXPECT_GE(solver.info, 1);
  EXPECT_LE(solver.info, 4);
}

TEST(LA_LMDif, EuclideanNormHandlesTinyAndHugeComponents) {
  LA_LMDif solver(1, 1);
  const double plain[2] = {3, 4};
  EXPECT_DOUBLE_EQ(solver.EuclideanNorm(2, plain), 5.0);
  // Squaring 3e200 would overflow and squaring 3e-200 would underflow to 0, so exact answers
  // require the norm not to sum raw squares.
  const double huge[2] = {3e200, 4e200};
  EXPECT_DOUBLE_EQ(solver.EuclideanNorm(2, huge), 5e200);
  const double tiny[2] = {3e-200, 4e-200};
  EXPECT_DOUBLE_EQ(solver.EuclideanNorm(2, tiny), 5e-200);
  EXPECT_EQ(solver.EuclideanNorm(0, plain), 0.0);
}

TEST(DMatrix, InvertExamples) {
  DMatrix swap(2, 2, true);
  swap.el[0][1] = swap.el[1][0] = 1;
  // Invert returns the determinant. The swap matrix has determinant -1 and is its own inverse.
  EXPECT_EQ(swap.Invert(), -1.0);
  EXPECT_EQ(swap.el[0][1], 1.0);
  EXPECT_EQ(swap.el[1][0], 1.0);
  EXPECT_EQ(swap.el[0][0], 0.0);

  DMatrix diag(2, 2, true);
  diag.el[0][0] = 2;
  diag.el[1][1] = 3;
  // diag(2, 3) has determinant 6 and inverts to the reciprocals 0.5 and 1/3.
  EXPECT_DOUBLE_EQ(diag.Invert(), 6.0);
  EXPECT_DOUBLE_EQ(diag.el[0][0], 0.5);
  EXPECT_DOUBLE_EQ(diag.el[1][1], 1.0 / 3);

  DMatrix singular(2, 2, true);
  singular.el[0][0] = singular.el[0][1] = singular.el[1][0] = singular.el[1][1] = 1;
  // A singular matrix returns a determinant of 0.
  EXPECT_EQ(singular.Invert(), 0.0);

  DMatrix rect(2, 3, true);
  errno = 0;
  // A non-square matrix returns 0 and sets errno to EDOM.
  EXPECT_EQ(rect.Invert(), 0.0);
  EXPECT_EQ(errno, EDOM);
}

TEST(DMatrix, MultiplyIntoAnOperandAndShapeErrors) {
  DMatrix a(2, 2, false), b(2, 2, false), c(2, 2, false);
  const double va[4] = {1, 2, 3, 4}, vb[4] = {5, 6, 7, 8};
  for (int i = 0; i < 4; ++i) {
    a.data[i] = va[i];
    b.data[i] = vb[i];
  }
  ASSERT_EQ(c.Multiply(a, b), 0);
  // a is both the result and the left operand, yet it must end equal to c = a b.
  ASSERT_EQ(a.Multiply(a, b), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.data[i], c.data[i]);
  DMatrix wrong(3, 1, true);
  errno = 0;
  // A 3 x 1 result cannot hold a 2 x 2 product: the call returns -1 with errno EDOM.
  EXPECT_EQ(wrong.Multiply(b, c), -1);
  EXPECT_EQ(errno, EDOM);
}

TEST(DMatrix, SolveSystemCodes) {
  DMatrix a(3, 2, true), x(2, 1, true), b(3, 1, true);
  // x + y = 3, x - y = 1, 2x = 4: exactly x = 2, y = 1.
  const double rows[3][3] = {{1, 1, 3}, {1, -1, 1}, {2, 0, 4}};
  for (int i = 0; i < 3; ++i) {
    a.el[i][0] = rows[i][0];
    a.el[i][1] = rows[i][1];
    b.el[i][0] = rows[i][2];
  }
  // Three equations in two unknowns, all met exactly by (2, 1), so the least-squares answer is
  // exact.
  ASSERT_EQ(a.SolveSystem(x, b), 0);
  EXPECT_NEAR(x.el[0][0], 2.0, 1e-12);
  EXPECT_NEAR(x.el[1][0], 1.0, 1e-12);

  DMatrix wide(1, 2, true);
  // Code 200 means a shape mismatch: A wider than tall, or an x of the wrong size. badX is left at
  // zero.
  EXPECT_EQ(wide.SolveSystem(x, b), 200);
  DMatrix badX(3, 1, true);
  EXPECT_EQ(a.SolveSystem(badX, b), 200);
  EXPECT_EQ(badX.el[0][0], 0.0);

  // A^T A = diag(0.0005, 1): determinant 0.0005, below the bound.
  DMatrix s(2, 2, true), sx(2, 1, true), sb(2, 1, true);
  s.el[0][0] = std::sqrt(0.0005);
  s.el[1][1] = 1.0;
  // sqrt(0.0005) squared puts 0.0005 on the diagonal of A^T A, so its determinant is 0.0005 and
  // the call returns 201.
  EXPECT_EQ(s.SolveSystem(sx, sb), 201);

  DMatrix w(3, 3, true);
  for (int i = 0; i < 3; ++i) w.el[i][i] = 1.0;
  DMatrix wx(2, 1, true);
  // Identity weights reduce the weighted solve to the plain one, giving the same x = 2.
  ASSERT_EQ(a.SolveWeightedSystem(wx, b, w), 0);
  EXPECT_NEAR(wx.el[0][0], 2.0, 1e-12);
}

TEST(KLinearSystem, SolvesAndFailsCleanly) {
  KLinearSystem swap(2);
  *swap.GetA(0, 1) = 1;
  *swap.GetA(1, 0) = 1;
  *swap.GetB(0) = 2;
  *swap.GetB(1) = 3;
  float x[2] = {0, 0};
  // Row 0 says x1 = 2 and row 1 says x0 = 3. Solve returns 1 on success.
  ASSERT_EQ(swap.Solve(x, 2), 1);
  EXPECT_FLOAT_EQ(x[0], 3);
  EXPECT_FLOAT_EQ(x[1], 2);
  // A size of 1 for this two-unknown system returns 0.
  EXPECT_EQ(swap.Solve(x, 1), 0);

  // Singular, with no zero row: no infinities passed off as a solution.
  KLinearSystem ones(2);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) *ones.GetA(i, j) = 1;
    *ones.GetB(i) = 2;
  }
  // Equal rows make the matrix singular, so Solve returns 0.
  EXPECT_EQ(ones.Solve(x, 2), 0);

  KLinearSystem zeroRow(2);
  *zeroRow.GetA(0, 0) = 1;
  // A second row of all zeros also returns 0.
  EXPECT_EQ(zeroRow.Solve(x, 2), 0);
}
