// Full calibration from points whose world and frame coordinates are known: a linear solution under
// the radial alignment constraint gives the rotation and Tx, Ty; a second linear solution the
// approximate focal length and depth; nonlinear fits refine them.
#include "CalibrationMain.h"

#include <cmath>
#include <vector>

#include "DynamicMatrix.h"
#include "LinearAlgebra.h"

namespace {

// Two numbers agree in sign when both are > 0 or both are <= 0.
bool SameSign(double a, double b) { return (a > 0.0) == (b > 0.0); }

// Ty squared from the first four entries of the coplanar solution (a, b, c, d = u0, u1, u3, u4).
double CoplanarTySquared(double a, double b, double c, double d) {
  const double eps = 1e-8;
  // The four near-zero cases avoid the general formula, whose denominator 2k² vanishes when a row
  // or column of [[a, b], [c, d]] is zero.
  if (std::fabs(a) < eps && std::fabs(b) < eps) return 1.0 / (c * c + d * d);
  if (std::fabs(c) < eps && std::fabs(d) < eps) return 1.0 / (a * a + b * b);
  if (std::fabs(a) < eps && std::fabs(c) < eps) return 1.0 / (b * b + d * d);
  if (std::fabs(b) < eps && std::fabs(d) < eps) return 1.0 / (a * a + c * c);
  // S is the sum of squares and k the determinant of [[a, b], [c, d]]. Example: a = d = 0.5 and b
  // = c = 0 fall through all four tests and give S = 0.5, k = 0.25, a root of 0 and Ty² =
  // 0.5/0.125 = 4.
  const double S = a * a + b * b + c * c + d * d;
  const double k = a * d - c * b;
  return (S - std::sqrt(S * S - 4.0 * k * k)) / (2.0 * k * k);
}

}  // namespace

// Least squares for rows x unknowns filled by row(i, a, &b); 0 on success with the solution in out.
template <typename RowFn>
static int SolveLeastSquares(int rows, int unknowns, RowFn row, double* out) {
  DMatrix a(rows, unknowns, true);
  DMatrix b(rows, 1, true);
  DMatrix x(unknowns, 1, true);
  for (int i = 0; i < rows; ++i) row(i, a.el[i], &b.el[i][0]);
  // Failure is 1 here, and each caller turns it into its own code, 110 or 102.
  if (a.SolveSystem(x, b) != 0) return 1;
  for (int j = 0; j < unknowns; ++j) out[j] = x.el[j][0];
  return 0;
}

// Reads rSquared, so XdYdRSquared must have run first. Picks the largest distorted sensor radius,
// keeping the first point on ties, and returns 0 when every radius is zero.
int Calibration::FarPoint() const {
  int far = 0;
  double largest = 0.0;
  for (int i = 0; i < Count(); ++i)
    if (rSquared[i] > largest) {
      largest = rSquared[i];
      far = i;
    }
  return far;
}

// rSquared always holds the distorted radius. A non-zero undistort stores
// DistortedToUndistortedSensor's output in Xd and Yd, while zero stores the distorted coordinates.
// Later steps read all three arrays, so this must rerun whenever Cx, Cy or sx change.
int Calibration::XdYdRSquared(int undistort) {
  for (int i = 0; i < Count(); ++i) {
    const double xd = camera.dpx * (points.Xf[i] - camera.Cx) / camera.sx;
    const double yd = camera.dpy * (points.Yf[i] - camera.Cy);
    rSquared[i] = xd * xd + yd * yd;
    if (undistort) {
      DistortedToUndistortedSensor(xd, yd, &Xd[i], &Yd[i]);
    } else {
      Xd[i] = xd;
      Yd[i] = yd;
    }
  }
  return 0;
}

// The radial alignment system of the extrinsic step, built on Xd and Yd; U is written only when
// the solve succeeds.
int Calibration::Coplanar_U() {
  const CalibrationData& p = points;
  double u[5];
  const int failed = SolveLeastSquares(
      Count(), 5,
      [&](int i, double* a, double* b) {
        a[0] = Yd[i] * p.xw[i];
        a[1] = Yd[i] * p.yw[i];
        a[2] = Yd[i];
        a[3] = -Xd[i] * p.xw[i];
        a[4] = -Xd[i] * p.yw[i];
        *b = Xd[i];
      },
      u);
  if (failed) return 110;
  for (int j = 0; j < 5; ++j) U[j] = u[j];
  return 0;
}

int Calibration::Coplanar_TxTy() {
  // Ty is the positive root at first. Its sign is set by the far point: x and y projected with +Ty
  // must agree in sign with that point's Xd and Yd.
  double Ty = std::sqrt(CoplanarTySquared(U[0], U[1], U[3], U[4]));
  const double r1 = U[0] * Ty, r2 = U[1] * Ty, Tx = U[2] * Ty, r4 = U[3] * Ty, r5 = U[4] * Ty;
  const int i = FarPoint();
  const double x = r1 * points.xw[i] + r2 * points.yw[i] + Tx;
  const double y = r4 * points.xw[i] + r5 * points.yw[i] + Ty;
  if (!(SameSign(x, Xd[i]) && SameSign(y, Yd[i]))) Ty = -Ty;
  constants.Tx = U[2] * Ty;
  constants.Ty = Ty;
  return 0;
}

int Calibration::Coplanar_R() {
  CalibrationConstants& c = constants;
  const double Ty = c.Ty;
  // r3 and r6 come from unit row length, and r6 is negated when r1r4 + r2r5 > 0 so that rows one
  // and two can be orthogonal. The third row is their cross product.
  c.r1 = U[0] * Ty;
  c.r2 = U[1] * Ty;
  c.r3 = std::sqrt(1.0 - c.r1 * c.r1 - c.r2 * c.r2);
  c.r4 = U[3] * Ty;
  c.r5 = U[4] * Ty;
  c.r6 = std::sqrt(1.0 - c.r4 * c.r4 - c.r5 * c.r5);
  if (c.r1 * c.r4 + c.r2 * c.r5 > 0.0) c.r6 = -c.r6;
  c.r7 = c.r2 * c.r6 - c.r3 * c.r5;
  c.r8 = c.r3 * c.r4 - c.r1 * c.r6;
  c.r9 = c.r1 * c.r5 - c.r2 * c.r4;
  SolveRPYTransform();
  return 0;
}

int Calibration::Coplanar_ApproximateFTz() {
  const CalibrationData& p = points;
  CalibrationConstants& c = constants;
  double ftz[2];
  const int failed = SolveLeastSquares(
      Count(), 2,
      [&](int i, double* a, double* b) {
        // Linear fit of f and Tz from the y relation, one row per point.
        a[0] = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.Ty;
        a[1] = -Yd[i];
        *b = (c.r7 * p.xw[i] + c.r8 * p.yw[i]) * Yd[i];
      },
      ftz);
  if (failed) return 110;
  c.f = ftz[0];
  c.Tz = ftz[1];
  // kappa1 is reset so the exact fit starts from no distortion.
  c.kappa1 = 0.0;
  return 0;
}

// The other solution for the orthonormal matrix.
void Calibration::CoplanarFlip() {
  // Negating r3, r6, r7 and r8 gives the other completion of the same r1, r2, r4 and r5. The first
  // two rows keep unit length and orthogonality; r7 and r8 change sign exactly as the cross
  // product of the new rows would, and r9 is unchanged.
  CalibrationConstants& c = constants;
  c.r3 = -c.r3;
  c.r6 = -c.r6;
  c.r7 = -c.r7;
  c.r8 = -c.r8;
  SolveRPYTransform();
}

void Calibration::Coplanar_Error_ExactFTz(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  const CalibrationConstants& c = cal.constants;
  const CalibrationData& p = cal.points;
  for (int i = 0; i < m; ++i) {
    const double xc = c.r1 * p.xw[i] + c.r2 * p.yw[i] + c.Tx;
    const double yc = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.Ty;
    const double zc = c.r7 * p.xw[i] + c.r8 * p.yw[i] + x[1];
    // x = (f, Tz, kappa1) with the rotation, Tx and Ty fixed. Distortion is applied to the
    // measured point through g, and zw is not read because this path requires it to be zero.
    const double g = 1.0 + x[2] * (cal.Xd[i] * cal.Xd[i] + cal.Yd[i] * cal.Yd[i]);
    residuals[i] = std::hypot(x[0] * xc / zc - cal.Xd[i] * g, x[0] * yc / zc - cal.Yd[i] * g);
  }
}

int Calibration::Coplanar_ExactFTz() {
  double x[3] = {constants.f, constants.Tz, constants.kappa1};
  LA_LMDif solver(Count(), 3);
  // The solver's outcome is not read, and x is written back as it is left.
  solver.Solve(Coplanar_Error_ExactFTz, this, x);
  constants.f = x[0];
  constants.Tz = x[1];
  constants.kappa1 = x[2];
  return 0;
}

int Calibration::Coplanar_ThreeParameterOptimization() {
  if (!PointCountValid()) return 110;
  for (int i = 0; i < Count(); ++i)
    if (!(points.zw[i] == 0.0)) return 100;
  XdYdRSquared(0);
  const int code = Coplanar_U();
  if (code != 0) return code;
  Coplanar_TxTy();
  Coplanar_R();
  // Without a focal length the sign test below has nothing to read.
  if (Coplanar_ApproximateFTz() != 0) return 110;
  if (constants.f < 0.0) {
    CoplanarFlip();
    if (Coplanar_ApproximateFTz() != 0) return 110;
    if (constants.f < 0.0) return 101;
  }
  Coplanar_ExactFTz();
  return 0;
}

// Pose from the current image centre and distortion, as the three-parameter stage derives it.
static void CoplanarPoseSteps(Calibration& cal, int undistort) {
  // The three-parameter chain from the current Cx, Cy and sx, with the flip written out inline. It
  // ends with the linear f and Tz and with kappa1 set to 0, and it reports no result.
  cal.XdYdRSquared(undistort);
  cal.Coplanar_U();
  cal.Coplanar_TxTy();
  cal.Coplanar_R();
  cal.Coplanar_ApproximateFTz();
  if (cal.constants.f < 0.0) {
    CalibrationConstants& c = cal.constants;
    c.r3 = -c.r3;
    c.r6 = -c.r6;
    c.r7 = -c.r7;
    c.r8 = -c.r8;
    cal.SolveRPYTransform();
    cal.Coplanar_ApproximateFTz();
  }
}

void Calibration::Coplanar_five_parm_optimization_with_late_distortion_removal_error(void* data, int m, int,
                                                                                    double* x,
                                                                                    double* residuals) {
  // Each evaluation writes Cx and Cy into camera and reruns the pose steps, so the calibration
  // changes during the fit; the rotation, Tx and Ty stay as the last evaluation left them.
  Calibration& cal = *static_cast<Calibration*>(data);
  cal.camera.Cx = x[3];
  cal.camera.Cy = x[4];
  CoplanarPoseSteps(cal, 0);
  const CalibrationConstants& c = cal.constants;
  const CalibrationData& p = cal.points;
  for (int i = 0; i < m; ++i) {
    const double xc = c.r1 * p.xw[i] + c.r2 * p.yw[i] + c.Tx;
    const double yc = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.Ty;
    const double zc = c.r7 * p.xw[i] + c.r8 * p.yw[i] + x[1];
    // Late removal: the pose comes from distorted coordinates, and the trial kappa1 in x[2] is
    // applied only to the measured point through rSquared.
    const double g = 1.0 + x[2] * cal.rSquared[i];
    residuals[i] = std::hypot(x[0] * xc / zc - cal.Xd[i] * g, x[0] * yc / zc - cal.Yd[i] * g);
  }
}

void Calibration::Coplanar_five_parm_optimization_with_early_distortion_removal_error(void* data, int m, int,
                                                                                     double* x,
                                                                                     double* residuals) {
  Calibration& cal = *static_cast<Calibration*>(data);
  // kappa1 goes into constants before the pose steps, whose XdYdRSquared(1) call undistorts Xd and
  // Yd. Coplanar_ApproximateFTz then sets constants.kappa1 back to 0, and RunFiveParameterStage
  // writes the fitted value after the solve.
  cal.constants.kappa1 = x[2];
  cal.camera.Cx = x[3];
  cal.camera.Cy = x[4];
  CoplanarPoseSteps(cal, 1);
  const CalibrationConstants& c = cal.constants;
  const CalibrationData& p = cal.points;
  for (int i = 0; i < m; ++i) {
    const double xc = c.r1 * p.xw[i] + c.r2 * p.yw[i] + c.Tx;
    const double yc = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.Ty;
    const double zc = c.r7 * p.xw[i] + c.r8 * p.yw[i] + x[1];
    residuals[i] = std::hypot(x[0] * xc / zc - cal.Xd[i], x[0] * yc / zc - cal.Yd[i]);
  }
}

static void RunFiveParameterStage(Calibration& cal, LA_LMDif::Function fcn) {
  // x holds f, Tz, kappa1, Cx and Cy in that order, and each is written back after the solve
  // whatever the solver's outcome.
  double x[5] = {cal.constants.f, cal.constants.Tz, cal.constants.kappa1, cal.camera.Cx, cal.camera.Cy};
  LA_LMDif solver(cal.Count(), 5);
  solver.Solve(fcn, &cal, x);
  cal.constants.f = x[0];
  cal.constants.Tz = x[1];
  cal.constants.kappa1 = x[2];
  cal.camera.Cx = x[3];
  cal.camera.Cy = x[4];
}

int Calibration::Coplanar_FiveParameterOptimizationWithLateDistortionRemoval() {
  if (!PointCountValid()) return 110;
  RunFiveParameterStage(*this, Coplanar_five_parm_optimization_with_late_distortion_removal_error);
  return 0;
}

int Calibration::Coplanar_FiveParameterOptimizationWithEarlyDistortionRemoval() {
  if (!PointCountValid()) return 110;
  RunFiveParameterStage(*this, Coplanar_five_parm_optimization_with_early_distortion_removal_error);
  return 0;
}

// Residuals of the coplanar fits over (Rx, Ry, Rz, Tx, Ty, Tz, kappa1, f) and the image centre cx, cy.
static void CoplanarPoseResiduals(const Calibration& cal, int m, const double* x, double cx, double cy,
                                  double* residuals) {
  double r[9];
  // Only xw and yw enter, since the coplanar fits treat every zw as 0; the third column of r is
  // not read.
  RotationFromRPY(x[0], x[1], x[2], r);
  const CalibrationData& p = cal.points;
  const CameraParameters& cam = cal.camera;
  for (int i = 0; i < m; ++i) {
    const double xc = r[0] * p.xw[i] + r[1] * p.yw[i] + x[3];
    const double yc = r[3] * p.xw[i] + r[4] * p.yw[i] + x[4];
    const double zc = r[6] * p.xw[i] + r[7] * p.yw[i] + x[5];
    // cx and cy are the stored centre for the nic fit and the fitted x[8] and x[9] for the full
    // fit.
    const double xd = cam.dpx * (p.Xf[i] - cx) / cam.sx;
    const double yd = cam.dpy * (p.Yf[i] - cy);
    const double g = 1.0 + x[6] * (xd * xd + yd * yd);
    residuals[i] = std::hypot(x[7] * xc / zc - xd * g, x[7] * yc / zc - yd * g);
  }
}

void Calibration::Coplanar_nic_optimization_error(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  CoplanarPoseResiduals(cal, m, x, cal.camera.Cx, cal.camera.Cy, residuals);
}

void Calibration::Coplanar_full_optimization_error(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  CoplanarPoseResiduals(cal, m, x, x[8], x[9], residuals);
}

// Pose, distortion and focal length (and optionally more) fitted together; x in the order
// Rx, Ry, Rz, Tx, Ty, Tz, kappa1, f, then the extras.
static void LoadPose(const CalibrationConstants& c, double* x) {
  // Fills x[0..7] in the layout both coplanar and non-coplanar fits share; callers append their
  // extra unknowns from x[8] on.
  const double v[8] = {c.Rx, c.Ry, c.Rz, c.Tx, c.Ty, c.Tz, c.kappa1, c.f};
  for (int i = 0; i < 8; ++i) x[i] = v[i];
}

static void StorePose(Calibration& cal, const double* x) {
  CalibrationConstants& c = cal.constants;
  c.Rx = x[0];
  c.Ry = x[1];
  c.Rz = x[2];
  // ApplyRPYTransform runs once the fitted angles are stored and before the translation, kappa1
  // and f.
  cal.ApplyRPYTransform();
  c.Tx = x[3];
  c.Ty = x[4];
  c.Tz = x[5];
  c.kappa1 = x[6];
  c.f = x[7];
}

int Calibration::Coplanar_NicOptimization() {
  if (!PointCountValid()) return 110;
  double x[8];
  LoadPose(constants, x);
  LA_LMDif solver(Count(), 8);
  solver.Solve(Coplanar_nic_optimization_error, this, x);
  StorePose(*this, x);
  return 0;
}

int Calibration::Coplanar_FullOptimization() {
  if (!PointCountValid()) return 110;
  double x[10];
  LoadPose(constants, x);
  x[8] = camera.Cx;
  x[9] = camera.Cy;
  LA_LMDif solver(Count(), 10);
  solver.Solve(Coplanar_full_optimization_error, this, x);
  StorePose(*this, x);
  camera.Cx = x[8];
  camera.Cy = x[9];
  return 0;
}

int Calibration::CalibrationCoplanar(int full) {
  // The returned code is that of the three-parameter stage only. The full stages run whenever the
  // point count is valid, even if that code is non-zero, in the order late, early, nic, full, each
  // starting from the constants the previous stage left.
  const int code = Coplanar_ThreeParameterOptimization();
  if (full && PointCountValid()) {
    Coplanar_FiveParameterOptimizationWithLateDistortionRemoval();
    Coplanar_FiveParameterOptimizationWithEarlyDistortionRemoval();
    Coplanar_NicOptimization();
    Coplanar_FullOptimization();
  }
  return code;
}

// Non-coplanar steps.

int Calibration::NonCoplanar_U() {
  const CalibrationData& p = points;
  double u[7];
  const int failed = SolveLeastSquares(
      Count(), 7,
      [&](int i, double* a, double* b) {
        a[0] = Yd[i] * p.xw[i];
        a[1] = Yd[i] * p.yw[i];
        a[2] = Yd[i] * p.zw[i];
        a[3] = Yd[i];
        a[4] = -Xd[i] * p.xw[i];
        a[5] = -Xd[i] * p.yw[i];
        a[6] = -Xd[i] * p.zw[i];
        *b = Xd[i];
      },
      u);
  // Failure here is reported as 102, unlike the 110 of the coplanar U step.
  if (failed) return 102;
  for (int j = 0; j < 7; ++j) U[j] = u[j];
  return 0;
}

int Calibration::NonCoplanar_TxTy() {
  // (r4, r5, r6) is a unit row, so 1/Ty² = u4² + u5² + u6². Example: (0, 0.5, 0) gives Ty = 2,
  // before the far point's sign test.
  double Ty = std::sqrt(1.0 / (U[4] * U[4] + U[5] * U[5] + U[6] * U[6]));
  const double r1 = U[0] * Ty, r2 = U[1] * Ty, r3 = U[2] * Ty, Tx = U[3] * Ty;
  const double r4 = U[4] * Ty, r5 = U[5] * Ty, r6 = U[6] * Ty;
  const int i = FarPoint();
  const double x = r1 * points.xw[i] + r2 * points.yw[i] + r3 * points.zw[i] + Tx;
  const double y = r4 * points.xw[i] + r5 * points.yw[i] + r6 * points.zw[i] + Ty;
  if (!(SameSign(x, Xd[i]) && SameSign(y, Yd[i]))) Ty = -Ty;
  constants.Tx = U[3] * Ty;
  constants.Ty = Ty;
  return 0;
}

int Calibration::NonCoplanar_Sx() {
  // The first row comes out of U scaled by sx/Ty, so sx is the length of (u0, u1, u2) times |Ty|.
  camera.sx = std::sqrt(U[0] * U[0] + U[1] * U[1] + U[2] * U[2]) * std::fabs(constants.Ty);
  return 0;
}

int Calibration::NonCoplanar_R() {
  CalibrationConstants& c = constants;
  // k = Ty/sx undoes that scaling for the first row; the second row needs only Ty.
  const double k = c.Ty / camera.sx;
  c.r1 = U[0] * k;
  c.r2 = U[1] * k;
  c.r3 = U[2] * k;
  c.r4 = U[4] * c.Ty;
  c.r5 = U[5] * c.Ty;
  c.r6 = U[6] * c.Ty;
  c.r7 = c.r2 * c.r6 - c.r3 * c.r5;
  c.r8 = c.r3 * c.r4 - c.r1 * c.r6;
  c.r9 = c.r1 * c.r5 - c.r2 * c.r4;
  SolveRPYTransform();
  return 0;
}

// Derives the angles from the scaled rows rather than storing them, using Rz = atan2(r4, r1) and
// then Ry and Rx from r7 and the rotated entries. ApplyRPYTransform then runs on those angles. It
// reads the sx that NonCoplanar_Sx just set.
int Calibration::NonCoplanar_BetterR() {
  CalibrationConstants& c = constants;
  const double k = c.Ty / camera.sx;
  const double r1 = U[0] * k, r2 = U[1] * k, r3 = U[2] * k;
  const double r4 = U[4] * c.Ty, r5 = U[5] * c.Ty, r6 = U[6] * c.Ty;
  const double r7 = r2 * r6 - r3 * r5;
  c.Rz = std::atan2(r4, r1);
  const double sg = std::sin(c.Rz), cg = std::cos(c.Rz);
  c.Ry = std::atan2(-r7, r1 * cg + r4 * sg);
  c.Rx = std::atan2(r3 * sg - r6 * cg, r5 * cg - r2 * sg);
  ApplyRPYTransform();
  return 0;
}

int Calibration::NonCoplanar_ApproximateFTz() {
  const CalibrationData& p = points;
  CalibrationConstants& c = constants;
  double ftz[2];
  const int failed = SolveLeastSquares(
      Count(), 2,
      [&](int i, double* a, double* b) {
        // The linear f and Tz fit with zw now included, using the Yd recomputed after sx changed.
        a[0] = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.r6 * p.zw[i] + c.Ty;
        a[1] = -Yd[i];
        *b = (c.r7 * p.xw[i] + c.r8 * p.yw[i] + c.r9 * p.zw[i]) * Yd[i];
      },
      ftz);
  if (failed) return 110;
  c.f = ftz[0];
  c.Tz = ftz[1];
  c.kappa1 = 0.0;
  return 0;
}

void Calibration::NonCoplanar_compute_exact_f_and_Tz_error(void* data, int m, int, double* x,
                                                          double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  const CalibrationConstants& c = cal.constants;
  const CalibrationData& p = cal.points;
  for (int i = 0; i < m; ++i) {
    const double xc = c.r1 * p.xw[i] + c.r2 * p.yw[i] + c.r3 * p.zw[i] + c.Tx;
    const double yc = c.r4 * p.xw[i] + c.r5 * p.yw[i] + c.r6 * p.zw[i] + c.Ty;
    // x = (f, Tz, kappa1) with the rotation, Tx and Ty fixed, and the trial distortion applied
    // through rSquared.
    const double zc = c.r7 * p.xw[i] + c.r8 * p.yw[i] + c.r9 * p.zw[i] + x[1];
    const double g = 1.0 + x[2] * cal.rSquared[i];
    residuals[i] = std::hypot(x[0] * xc / zc - cal.Xd[i] * g, x[0] * yc / zc - cal.Yd[i] * g);
  }
}

int Calibration::NonCoplanar_ExactFTz() {
  double x[3] = {constants.f, constants.Tz, constants.kappa1};
  LA_LMDif solver(Count(), 3);
  solver.Solve(NonCoplanar_compute_exact_f_and_Tz_error, this, x);
  constants.f = x[0];
  constants.Tz = x[1];
  constants.kappa1 = x[2];
  return 0;
}

int Calibration::NonCoplanar_ThreeParameterOptimization() {
  // Returns 110 for too few points or an unsolvable f, Tz step, 102 from the U step, and 101 when
  // f stays negative after CoplanarFlip.
  if (!PointCountValid()) return 110;
  XdYdRSquared(0);
  const int code = NonCoplanar_U();
  if (code != 0) return code;
  NonCoplanar_TxTy();
  NonCoplanar_Sx();
  XdYdRSquared(0);  // the sensor x coordinates change with sx
  NonCoplanar_BetterR();
  if (NonCoplanar_ApproximateFTz() != 0) return 110;
  if (constants.f < 0.0) {
    CoplanarFlip();
    if (NonCoplanar_ApproximateFTz() != 0) return 110;
    if (constants.f < 0.0) return 101;
  }
  NonCoplanar_ExactFTz();
  return 0;
}

// Residuals of the non-coplanar fits over (Rx, Ry, Rz, Tx, Ty, Tz, kappa1, f, sx) and the centre.
static void NonCoplanarPoseResiduals(const Calibration& cal, int m, const double* x, double cx, double cy,
                                     double* residuals) {
  double r[9];
  RotationFromRPY(x[0], x[1], x[2], r);
  const CalibrationData& p = cal.points;
  const CameraParameters& cam = cal.camera;
  for (int i = 0; i < m; ++i) {
    const double xc = r[0] * p.xw[i] + r[1] * p.yw[i] + r[2] * p.zw[i] + x[3];
    const double yc = r[3] * p.xw[i] + r[4] * p.yw[i] + r[5] * p.zw[i] + x[4];
    const double zc = r[6] * p.xw[i] + r[7] * p.yw[i] + r[8] * p.zw[i] + x[5];
    // x[8] is the fitted sx, so the x sensor coordinate is recomputed on every evaluation.
    const double xd = cam.dpx * (p.Xf[i] - cx) / x[8];
    const double yd = cam.dpy * (p.Yf[i] - cy);
    const double g = 1.0 + x[6] * (xd * xd + yd * yd);
    residuals[i] = std::hypot(x[7] * xc / zc - xd * g, x[7] * yc / zc - yd * g);
  }
}

void Calibration::NonCoplanar_Error_NicOptimization(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  NonCoplanarPoseResiduals(cal, m, x, cal.camera.Cx, cal.camera.Cy, residuals);
}

void Calibration::NonCoplanar_Error_FullOptimization(void* data, int m, int, double* x, double* residuals) {
  const Calibration& cal = *static_cast<const Calibration*>(data);
  NonCoplanarPoseResiduals(cal, m, x, x[9], x[10], residuals);
}

int Calibration::NonCoplanar_NicOptimization() {
  if (!PointCountValid()) return 110;
  // x holds the pose, kappa1 and f, then sx in x[8]; sx is written back after the solve.
  double x[9];
  LoadPose(constants, x);
  x[8] = camera.sx;
  LA_LMDif solver(Count(), 9);
  solver.Solve(NonCoplanar_Error_NicOptimization, this, x);
  StorePose(*this, x);
  camera.sx = x[8];
  return 0;
}

int Calibration::NonCoplanar_FullOptimization() {
  if (!PointCountValid()) return 110;
  // As the nic fit, but with Cx and Cy in x[9] and x[10] as well.
  double x[11];
  LoadPose(constants, x);
  x[8] = camera.sx;
  x[9] = camera.Cx;
  x[10] = camera.Cy;
  LA_LMDif solver(Count(), 11);
  solver.Solve(NonCoplanar_Error_FullOptimization, this, x);
  StorePose(*this, x);
  camera.sx = x[8];
  camera.Cx = x[9];
  camera.Cy = x[10];
  return 0;
}

int Calibration::CalibrationNonCoplanar(int full) {
  // Returns the three-parameter code; the nic and full fits run whenever the point count is valid.
  const int code = NonCoplanar_ThreeParameterOptimization();
  if (full && PointCountValid()) {
    NonCoplanar_NicOptimization();
    NonCoplanar_FullOptimization();
  }
  return code;
}
