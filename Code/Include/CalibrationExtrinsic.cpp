// Pose of a camera whose inner constants (pixel pitch, centre, sx, f, kappa1) are known: the known
// lens distortion is removed from the measured points first.
#include <cmath>

#include "CalibrationMain.h"
#include "DynamicMatrix.h"
#include "LinearAlgebra.h"

namespace {

// Zero counts as not positive, so a zero coordinate agrees in sign with a negative offset.
bool SameSign(double a, double b) { return (a > 0.0) == (b > 0.0); }

// Builds the least-squares system one row at a time: row(i, a, b) fills row i of the coefficients
// through a and the right side through b. It returns 110 when SolveSystem reports failure and
// leaves out untouched; otherwise it returns 0 with the unknowns in out.
template <typename RowFn>
int Solve(int rows, int unknowns, RowFn row, double* out) {
  DMatrix a(rows, unknowns, true);
  DMatrix b(rows, 1, true);
  DMatrix x(unknowns, 1, true);
  for (int i = 0; i < rows; ++i) row(i, a.el[i], &b.el[i][0]);
  if (a.SolveSystem(x, b) != 0) return 110;
  for (int j = 0; j < unknowns; ++j) out[j] = x.el[j][0];
  return 0;
}

// The point farthest from the image centre in frame pixels.
int ExcentricFarPoint(const Calibration& cal) {
  // Ties keep the earlier point, and if every point sits on the centre, point 0 is returned.
  int far = 0;
  double largest = 0.0;
  for (int i = 0; i < cal.Count(); ++i) {
    const double dx = cal.points.Xf[i] - cal.camera.Cx, dy = cal.points.Yf[i] - cal.camera.Cy;
    if (dx * dx + dy * dy > largest) {
      largest = dx * dx + dy * dy;
      far = i;
    }
  }
  return far;
}

}  // namespace

// Radial alignment with zw = 0 gives Xu(r4·xw + r5·yw + Ty) = Yu(r1·xw + r2·yw + Tx). Divided by
// Ty, this is linear in u = (r1, r2, Tx, r4, r5)/Ty, and each point gives one row.
int Calibration::CoplanarExcentric_U(double* u) {
  const CalibrationData& p = points;
  return Solve(
      Count(), 5,
      [&](int i, double* a, double* b) {
        double Xu, Yu;
        MeasuredUndistorted(i, &Xu, &Yu);
        a[0] = Yu * p.xw[i];
        a[1] = Yu * p.yw[i];
        a[2] = Yu;
        a[3] = -Xu * p.xw[i];
        a[4] = -Xu * p.yw[i];
        *b = Xu;
      },
      u);
}

// The same constraint with zw included gives u = (r1, r2, r3, Tx, r4, r5, r6)/Ty;
// MeasuredUndistorted has already divided sx out of Xu.
int Calibration::NonCoplanarExcentric_U(double* u) {
  const CalibrationData& p = points;
  return Solve(
      Count(), 7,
      [&](int i, double* a, double* b) {
        double Xu, Yu;
        MeasuredUndistorted(i, &Xu, &Yu);
        a[0] = Yu * p.xw[i];
        a[1] = Yu * p.yw[i];
        a[2] = Yu * p.zw[i];
        a[3] = Yu;
        a[4] = -Xu * p.xw[i];
        a[5] = -Xu * p.yw[i];
        a[6] = -Xu * p.zw[i];
        *b = Xu;
      },
      u);
}

int Calibration::CoplanarExcentric_TxTy(double* u) {
  const double eps = 1e-8;
  const double a = u[0], b = u[1], c = u[3], d = u[4];
  double ty2;
  // Ty² follows from [[u0, u1], [u3, u4]] being the top-left block of a rotation divided by Ty.
  // When a row or column of that block is near zero, k² ≈ 0 would sit in the general denominator,
  // so the short form is used. Example: u0 = u1 = 0, u3 = 0.5 and u4 = 0 give Ty² = 1/0.25 = 4.
  if (std::fabs(a) < eps && std::fabs(b) < eps) ty2 = 1.0 / (c * c + d * d);
  else if (std::fabs(c) < eps && std::fabs(d) < eps) ty2 = 1.0 / (a * a + b * b);
  else if (std::fabs(a) < eps && std::fabs(c) < eps) ty2 = 1.0 / (b * b + d * d);
  else if (std::fabs(b) < eps && std::fabs(d) < eps) ty2 = 1.0 / (a * a + c * c);
  else {
    const double S = a * a + b * b + c * c + d * d;
    const double k = a * d - c * b;
    ty2 = (S - std::sqrt(S * S - 4.0 * k * k)) / (2.0 * k * k);
  }
  // The root leaves the sign of Ty open. The point farthest from the centre is projected with +Ty,
  // and if its x or y disagrees in sign with that point's offset from Cx, Cy, Ty is negated.
  double Ty = std::sqrt(ty2);
  const int i = ExcentricFarPoint(*this);
  const double x = u[0] * Ty * points.xw[i] + u[1] * Ty * points.yw[i] + u[2] * Ty;
  const double y = u[3] * Ty * points.xw[i] + u[4] * Ty * points.yw[i] + Ty;
  if (!(SameSign(x, points.Xf[i] - camera.Cx) && SameSign(y, points.Yf[i] - camera.Cy))) Ty = -Ty;
  // Tx = u2·Ty uses the final sign, so Tx flips together with Ty.
  constants.Tx = u[2] * Ty;
  constants.Ty = Ty;
  return 0;
}

int Calibration::NonCoplanarExcentric_TxTy(double* u) {
  // (r4, r5, r6) is a unit row, so 1/Ty² = u4² + u5² + u6². The far point then fixes the sign, as
  // in the coplanar case.
  double Ty = std::sqrt(1.0 / (u[4] * u[4] + u[5] * u[5] + u[6] * u[6]));
  const int i = ExcentricFarPoint(*this);
  const double x = (u[0] * points.xw[i] + u[1] * points.yw[i] + u[2] * points.zw[i] + u[3]) * Ty;
  const double y = (u[4] * points.xw[i] + u[5] * points.yw[i] + u[6] * points.zw[i] + 1.0) * Ty;
  if (!(SameSign(x, points.Xf[i] - camera.Cx) && SameSign(y, points.Yf[i] - camera.Cy))) Ty = -Ty;
  constants.Tx = u[3] * Ty;
  constants.Ty = Ty;
  return 0;
}

int Calibration::CoplanarExcentric_R(double* u) {
  CalibrationConstants& c = constants;
  // r3 and r6 come from each row having unit length and are both non-negative at first. r6 is
  // negated when r1r4 + r2r5 > 0, so that r1r4 + r2r5 + r3r6 can reach zero. The third row is the
  // cross product of the first two.
  c.r1 = u[0] * c.Ty;
  c.r2 = u[1] * c.Ty;
  c.r3 = std::sqrt(1.0 - c.r1 * c.r1 - c.r2 * c.r2);
  c.r4 = u[3] * c.Ty;
  c.r5 = u[4] * c.Ty;
  c.r6 = std::sqrt(1.0 - c.r4 * c.r4 - c.r5 * c.r5);
  if (c.r1 * c.r4 + c.r2 * c.r5 > 0.0) c.r6 = -c.r6;
  c.r7 = c.r2 * c.r6 - c.r3 * c.r5;
  c.r8 = c.r3 * c.r4 - c.r1 * c.r6;
  c.r9 = c.r1 * c.r5 - c.r2 * c.r4;
  SolveRPYTransform();
  return 0;
}

int Calibration::NonCoplanarExcentric_R(double* u) {
  CalibrationConstants& c = constants;
  // All six entries come straight from u times Ty, because sx is already out of Xu; the third row
  // is again the cross product.
  c.r1 = u[0] * c.Ty;
  c.r2 = u[1] * c.Ty;
  c.r3 = u[2] * c.Ty;
  c.r4 = u[4] * c.Ty;
  c.r5 = u[5] * c.Ty;
  c.r6 = u[6] * c.Ty;
  c.r7 = c.r2 * c.r6 - c.r3 * c.r5;
  c.r8 = c.r3 * c.r4 - c.r1 * c.r6;
  c.r9 = c.r1 * c.r5 - c.r2 * c.r4;
  SolveRPYTransform();
  return 0;
}

// Solves the y relation yd(r7·xw + r8·yw + Tz) = f(r4·xw + r5·yw + Ty), which is linear in f and
// Tz. yd is the measured y without distortion removal. Only f is kept, since Excentric_TxTyTz
// solves Tz again; *f is written only on success.
int Calibration::CoplanarExcentric_ApproximateF(double* f) {
  const CalibrationData& p = points;
  const CalibrationConstants& c = constants;
  double ftz[2];
  const int code = Solve(
      Count(), 2,
      [&](int i, double* a, double* b) {
        const double yd = camera.dpy * (p.Yf[i] - camera.Cy);
        a[0] = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.Ty;
        a[1] = -yd;
        *b = (c.r7 * p.xw[i] + c.r8 * p.yw[i]) * yd;
      },
      ftz);
  if (code == 0) *f = ftz[0];
  return code;
}

// Holds the rotation and f fixed and solves Tx, Ty and Tz together. Rows 0..count−1 hold each
// point's x relation f(xr + Tx) = Xu(zr + Tz) and rows count..2·count−1 hold its y relation, so i
// maps a row back to its point. constants changes only when the solve succeeds.
int Calibration::Excentric_TxTyTz() {
  const CalibrationData& p = points;
  const CalibrationConstants& c = constants;
  const int count = Count();
  double t[3];
  const int code = Solve(
      2 * count, 3,
      [&](int row, double* a, double* b) {
        const int i = row < count ? row : row - count;
        double Xu, Yu;
        MeasuredUndistorted(i, &Xu, &Yu);
        const double xr = c.r1 * p.xw[i] + c.r2 * p.yw[i] + c.r3 * p.zw[i];
        const double yr = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.r6 * p.zw[i];
        const double zr = c.r7 * p.xw[i] + c.r8 * p.yw[i] + c.r9 * p.zw[i];
        if (row < count) {
          a[0] = c.f;
          a[1] = 0.0;
          a[2] = -Xu;
          *b = Xu * zr - c.f * xr;
        } else {
          a[0] = 0.0;
          a[1] = c.f;
          a[2] = -Yu;
          *b = Yu * zr - c.f * yr;
        }
      },
      t);
  if (code != 0) return code;
  constants.Tx = t[0];
  constants.Ty = t[1];
  constants.Tz = t[2];
  return 0;
}

// For x = (Rx, Ry, Rz, Tx, Ty, Tz), point i's residual is its distance on the undistorted sensor
// plane between the projection with the fixed f and the measured point. m is the point count
// passed to LA_LMDif.
void Calibration::epe_optimize_error(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  double rm[9];
  RotationFromRPY(x[0], x[1], x[2], rm);
  const struct { double r1, r2, r3, r4, r5, r6, r7, r8, r9; } r = {rm[0], rm[1], rm[2], rm[3], rm[4],
                                                                   rm[5], rm[6], rm[7], rm[8]};
  const CalibrationData& p = cal.points;
  const double f = cal.constants.f;
  for (int i = 0; i < m; ++i) {
    const double xc = r.r1 * p.xw[i] + r.r2 * p.yw[i] + r.r3 * p.zw[i] + x[3];
    const double yc = r.r4 * p.xw[i] + r.r5 * p.yw[i] + r.r6 * p.zw[i] + x[4];
    const double zc = r.r7 * p.xw[i] + r.r8 * p.yw[i] + r.r9 * p.zw[i] + x[5];
    double Xu, Yu;
    cal.MeasuredUndistorted(i, &Xu, &Yu);
    residuals[i] = std::hypot(f * xc / zc - Xu, f * yc / zc - Yu);
  }
}

int Calibration::Excentric_Optimize() {
  CalibrationConstants& c = constants;
  double x[6] = {c.Rx, c.Ry, c.Rz, c.Tx, c.Ty, c.Tz};
  // The solver's outcome is not read and whatever x it leaves is written back. The angles go in
  // first, so ApplyRPYTransform runs on the fitted angles before the translation is stored.
  LA_LMDif solver(Count(), 6);
  solver.Solve(epe_optimize_error, this, x);
  c.Rx = x[0];
  c.Ry = x[1];
  c.Rz = x[2];
  ApplyRPYTransform();
  c.Tx = x[3];
  c.Ty = x[4];
  c.Tz = x[5];
  return 0;
}

// Returns 110 for too few points or an unsolvable linear step, 101 when f is still negative after
// CoplanarFlip, and 0 otherwise. The steps depend on each other in order: the sign of Ty comes
// before R, R before f, and any flipped rotation before the translation solve.
int Calibration::Coplanar_ExtrinsicParameterEstimation() {
  if (!PointCountValid()) return 110;
  double u[5];
  const int code = CoplanarExcentric_U(u);
  if (code != 0) return code;
  CoplanarExcentric_TxTy(u);
  CoplanarExcentric_R(u);
  // A focal estimate that could not be solved has no sign to test.
  double f = 0.0;
  if (CoplanarExcentric_ApproximateF(&f) != 0) return 110;
  if (f < 0.0) {
    CoplanarFlip();
    if (CoplanarExcentric_ApproximateF(&f) != 0) return 110;
    if (f < 0.0) return 101;
  }
  // The fit must not start from a translation that was never solved.
  if (Excentric_TxTyTz() != 0) return 110;
  Excentric_Optimize();
  return 0;
}

// The same chain without the focal sign test; it fails with 110 or with the code of the U step.
int Calibration::NonCoplanar_ExtrinsicParameterEstimation() {
  if (!PointCountValid()) return 110;
  double u[7];
  const int code = NonCoplanarExcentric_U(u);
  if (code != 0) return code;
  NonCoplanarExcentric_TxTy(u);
  NonCoplanarExcentric_R(u);
  if (Excentric_TxTyTz() != 0) return 110;
  Excentric_Optimize();
  return 0;
}
