// The camera model: rotation angles and matrix, lens distortion, and the conversions between world,
// camera, sensor and frame coordinates.
#include <cmath>
#include <cstdio>

#include "CalibrationMain.h"

// std::pow returns NaN for a negative base with exponent 1/3, so the sign is split off and only
// the magnitude is rooted: CBRT(-8) = -pow(8, 1/3) = -2.
double CBRT(double x) {
  if (x == 0.0) return 0.0;
  if (x > 0.0) return std::pow(x, 1.0 / 3.0);
  return -std::pow(-x, 1.0 / 3.0);
}

// Each sensor unit spans the whole frame, so dpx * width = 1; the centre uses integer division, so
// a width of 513 gives Cx = 256. sx is reset to 1.
void CameraParameters::SetFromImage(int width, int height) {
  dpx = 1.0 / width;
  dpy = 1.0 / height;
  Cx = width / 2;
  Cy = height / 2;
  sx = 1.0;
}

void CalibrationConstants::WorldToCamera(double xw, double yw, double zw, double* xc, double* yc,
                                         double* zc) const {
  *xc = r1 * xw + r2 * yw + r3 * zw + Tx;
  *yc = r4 * xw + r5 * yw + r6 * zw + Ty;
  *zc = r7 * xw + r8 * yw + r9 * zw + Tz;
}

void CalibrationConstants::CameraToWorld(double xc, double yc, double zc, double* xw, double* yw,
                                         double* zw) const {
  // For an exact rotation det is 1; a matrix with det 0, such as the all-zero default r1..r9,
  // gives infinite or NaN outputs.
  const double det = r1 * (r5 * r9 - r6 * r8) - r2 * (r4 * r9 - r6 * r7) + r3 * (r4 * r8 - r5 * r7);
  const double x = xc - Tx, y = yc - Ty, z = zc - Tz;
  *xw = ((r5 * r9 - r6 * r8) * x + (r3 * r8 - r2 * r9) * y + (r2 * r6 - r3 * r5) * z) / det;
  *yw = ((r6 * r7 - r4 * r9) * x + (r1 * r9 - r3 * r7) * y + (r3 * r4 - r1 * r6) * z) / det;
  *zw = ((r4 * r8 - r5 * r7) * x + (r2 * r7 - r1 * r8) * y + (r1 * r5 - r2 * r4) * z) / det;
}

// The matrix is Rz * Ry * Rx, written row by row into r[0..8]; all three angles at 0 give the
// identity.
void RotationFromRPY(double Rx, double Ry, double Rz, double r[9]) {
  const double sa = std::sin(Rx), ca = std::cos(Rx);
  const double sb = std::sin(Ry), cb = std::cos(Ry);
  const double sg = std::sin(Rz), cg = std::cos(Rz);
  r[0] = cb * cg;
  r[1] = cg * sa * sb - ca * sg;
  r[2] = sa * sg + ca * cg * sb;
  r[3] = cb * sg;
  r[4] = sa * sb * sg + ca * cg;
  r[5] = ca * sb * sg - cg * sa;
  r[6] = -sb;
  r[7] = cb * sa;
  r[8] = ca * cb;
}

// Must run after Rx, Ry or Rz change, since every transform reads only r1..r9.
void Calibration::ApplyRPYTransform() {
  CalibrationConstants& c = constants;
  double r[9];
  RotationFromRPY(c.Rx, c.Ry, c.Rz, r);
  double* out[9] = {&c.r1, &c.r2, &c.r3, &c.r4, &c.r5, &c.r6, &c.r7, &c.r8, &c.r9};
  for (int i = 0; i < 9; ++i) *out[i] = r[i];
}

// Inverts RotationFromRPY: r1 = cos(Ry)cos(Rz) and r4 = cos(Ry)sin(Rz) give Rz; -r7 = sin(Ry) over
// r1 cos(Rz) + r4 sin(Rz) = |cos(Ry)| gives Ry in -pi/2..pi/2; the last pair reduces to sin(Rx)
// and cos(Rx). Angles with cos(Ry) < 0 come back as another triple that gives the same matrix.
void Calibration::SolveRPYTransform() {
  CalibrationConstants& c = constants;
  c.Rz = std::atan2(c.r4, c.r1);
  const double sg = std::sin(c.Rz), cg = std::cos(c.Rz);
  c.Ry = std::atan2(-c.r7, c.r1 * cg + c.r4 * sg);
  c.Rx = std::atan2(c.r3 * sg - c.r6 * cg, c.r5 * cg - c.r2 * sg);
}

void Calibration::DistortedToUndistortedSensor(double xd, double yd, double* Xu, double* Yu) const {
  // The model is defined on distorted coordinates, so removal is closed form: with kappa1 = 0.01,
  // (1, 0) becomes (1.01, 0).
  const double g = 1.0 + constants.kappa1 * (xd * xd + yd * yd);
  *Xu = xd * g;
  *Yu = yd * g;
}

void Calibration::UndistortedToDistortedSensor(double Xu, double Yu, double* xd, double* yd) const {
  const double kappa1 = constants.kappa1;
  // The origin and zero distortion map to themselves, which also keeps Ru and kappa1 out of the
  // divisions below.
  if ((Xu == 0.0 && Yu == 0.0) || kappa1 == 0.0) {
    *xd = Xu;
    *yd = Yu;
    return;
  }
  // The distorted radius solves kappa1 Rd^3 + Rd = Ru.
  const double Ru = std::hypot(Xu, Yu);
  // Cardano's form of Rd^3 + c Rd - c Ru = 0 with c = 1 / kappa1: kappa1 = 1, Ru = 2 gives Q =
  // 1/3, R = 1, D ≈ 1.037 and Rd = 1.2637 - 0.2637 = 1.
  const double c = 1.0 / kappa1;
  const double Q = c / 3.0;
  const double R = c * Ru / 2.0;
  const double D = Q * Q * Q + R * R;
  double Rd;
  bool limited = false;
  if (D >= 0.0) {
    const double s = std::sqrt(D);
    Rd = CBRT(R + s) + CBRT(R - s);
    if (Rd < 0.0) {
      // Strong barrel distortion: no distorted point maps this far out.
      Rd = std::sqrt(std::fabs(-1.0 / (3.0 * kappa1)));
      limited = true;
    }
  } else {
    // D < 0 needs Q < 0, so only negative kappa1 lands here; of the three real roots this takes 2
    // S cos(T - 2 pi / 3).
    const double s = std::sqrt(-D);
    const double S = CBRT(std::hypot(R, s));
    const double T = std::atan2(s, R) / 3.0;
    Rd = -S * std::cos(T) + std::sqrt(3.0) * S * std::sin(T);
  }
  // Scaling both components by one factor keeps the direction from the centre.
  const double lambda = Rd / Ru;
  *xd = Xu * lambda;
  *yd = Yu * lambda;
  if (limited) {
    std::fprintf(stderr, "\nWarning: undistorted image point to distorted image point mapping limited by\n");
    std::fprintf(stderr, "         maximum barrel distortion radius of %lf\n", Rd);
    std::fprintf(stderr, "         (Xu = %lf, Yu = %lf) -> (Xd = %lf, Yd = %lf)\n\n", Xu, Yu, *xd, *yd);
  }
}

void Calibration::DistortedToUndistortedImage(double Xfd, double Yfd, double* Xfu, double* Yfu) const {
  // Frame pixels to sensor: the offset from the centre times the pixel size, with the grabber
  // scale sx on x only; the last two lines undo it.
  const double xd = camera.dpx * (Xfd - camera.Cx) / camera.sx;
  const double yd = camera.dpy * (Yfd - camera.Cy);
  double xu, yu;
  DistortedToUndistortedSensor(xd, yd, &xu, &yu);
  *Xfu = xu * camera.sx / camera.dpx + camera.Cx;
  *Yfu = yu / camera.dpy + camera.Cy;
}

void Calibration::UndistortedToDistortedImage(double Xfu, double Yfu, double* Xfd, double* Yfd) const {
  const double xu = camera.dpx * (Xfu - camera.Cx) / camera.sx;
  const double yu = camera.dpy * (Yfu - camera.Cy);
  double xd, yd;
  UndistortedToDistortedSensor(xu, yu, &xd, &yd);
  *Xfd = xd * camera.sx / camera.dpx + camera.Cx;
  *Yfd = yd / camera.dpy + camera.Cy;
}

void Calibration::WorldToImage(double xw, double yw, double zw, double* Xf, double* Yf) const {
  double xc, yc, zc;
  constants.WorldToCamera(xw, yw, zw, &xc, &yc, &zc);
  // Perspective projection; a point with zc = 0 gives infinite or NaN values.
  const double Xu = constants.f * xc / zc;
  const double Yu = constants.f * yc / zc;
  double xd, yd;
  UndistortedToDistortedSensor(Xu, Yu, &xd, &yd);
  *Xf = xd * camera.sx / camera.dpx + camera.Cx;
  *Yf = yd / camera.dpy + camera.Cy;
}

// Intersects the viewing ray of the pixel with the plane z = zw by solving Xu zc = f xc and Yu zc
// = f yc for xw and yw; den = 0 gives non-finite results.
void Calibration::ImageToWorld(double Xf, double Yf, double zw, double* xw, double* yw) const {
  const double xd = camera.dpx * (Xf - camera.Cx) / camera.sx;
  const double yd = camera.dpy * (Yf - camera.Cy);
  double Xu, Yu;
  DistortedToUndistortedSensor(xd, yd, &Xu, &Yu);
  const CalibrationConstants& c = constants;
  const double f = c.f;
  const double den = (c.r1 * c.r8 - c.r2 * c.r7) * Yu + (c.r5 * c.r7 - c.r4 * c.r8) * Xu - f * c.r1 * c.r5 +
                     f * c.r2 * c.r4;
  *xw = (((c.r2 * c.r9 - c.r3 * c.r8) * Yu + (c.r6 * c.r8 - c.r5 * c.r9) * Xu - f * c.r2 * c.r6 +
          f * c.r3 * c.r5) * zw +
         (c.r2 * c.Tz - c.r8 * c.Tx) * Yu + (c.r8 * c.Ty - c.r5 * c.Tz) * Xu - f * c.r2 * c.Ty + f * c.r5 * c.Tx) /
        den;
  *yw = -(((c.r1 * c.r9 - c.r3 * c.r7) * Yu + (c.r6 * c.r7 - c.r4 * c.r9) * Xu - f * c.r1 * c.r6 +
           f * c.r3 * c.r4) * zw +
          (c.r1 * c.Tz - c.r7 * c.Tx) * Yu + (c.r7 * c.Ty - c.r4 * c.Tz) * Xu - f * c.r1 * c.Ty +
          f * c.r4 * c.Tx) /
        den;
}
