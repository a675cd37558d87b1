// How well the calibration constants explain the calibration points, in four spaces.
#include <cmath>

#include "CalibrationMain.h"

namespace {

// Collects one error per point. Add takes the squared error, so sumSquares is exact and the error
// itself is its root. Example: Add(9) and Add(16) give n = 2, sum = 7, sumSquares = 25 and max =
// 4, so Mean is 3.5, the variance is (25 − 49/2)/1 = 0.5 and StdDev is about 0.707.
struct ErrorSums {
  int n = 0;
  double sum = 0, sumSquares = 0, max = 0;

  void Add(double squared) {
    const double e = std::sqrt(squared);
    ++n;
    sum += e;
    sumSquares += squared;
    if (e > max) max = e;
  }
  double Mean() const { return n > 0 ? sum / n : 0.0; }
  double StdDev() const {
    // With no points or one point there is no sample spread, so 0 is returned rather than dividing
    // by n − 1 = 0.
    if (n <= 1) return 0.0;
    // Equal errors can leave a tiny negative variance from rounding: there is no spread then.
    const double variance = (sumSquares - sum * sum / n) / (n - 1);
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
  }
};

// mean and stddev must be valid pointers; max and sse may be null, as the normalized statistic
// passes them. With no valid points all four come out 0.
void Report(const ErrorSums& s, double* mean, double* stddev, double* max, double* sse) {
  *mean = s.Mean();
  *stddev = s.StdDev();
  if (max) *max = s.max;
  if (sse) *sse = s.sumSquares;
}

}  // namespace

// Measured point of point i on the undistorted sensor plane.
void Calibration::MeasuredUndistorted(int i, double* Xu, double* Yu) const {
  // xd and yd are the frame offsets from the centre in sensor units, with x also divided by sx; g
  // = 1 + kappa1·r² removes the radial distortion. Example: dpx = 0.01, Xf − Cx = 100 and sx = 1
  // give xd = 1; with yd = 0 and kappa1 = 0.001, Xu = 1.001.
  const double xd = camera.dpx * (points.Xf[i] - camera.Cx) / camera.sx;
  const double yd = camera.dpy * (points.Yf[i] - camera.Cy);
  const double g = 1.0 + constants.kappa1 * (xd * xd + yd * yd);
  *Xu = xd * g;
  *Yu = yd * g;
}

// Pixel distance in the frame between each measured point and its world point as WorldToImage
// projects it.
void Calibration::ErrorStatistics_DistortedImagePlane(double* mean, double* stddev, double* max,
                                                      double* sse) const {
  ErrorSums s;
  if (PointCountValid())
    for (int i = 0; i < Count(); ++i) {
      double Xf, Yf;
      WorldToImage(points.xw[i], points.yw[i], points.zw[i], &Xf, &Yf);
      const double dx = Xf - points.Xf[i], dy = Yf - points.Yf[i];
      s.Add(dx * dx + dy * dy);
    }
  Report(s, mean, stddev, max, sse);
}

void Calibration::ErrorStatistics_UndistortedImagePlane(double* mean, double* stddev, double* max,
                                                        double* sse) const {
  ErrorSums s;
  if (PointCountValid())
    for (int i = 0; i < Count(); ++i) {
      double xc, yc, zc, Xu, Yu;
      constants.WorldToCamera(points.xw[i], points.yw[i], points.zw[i], &xc, &yc, &zc);
      MeasuredUndistorted(i, &Xu, &Yu);
      // The gap between the projected and measured points on the undistorted sensor plane is
      // turned back into pixels by sx/dpx in x and 1/dpy in y.
      const double dx = camera.sx * (constants.f * xc / zc - Xu) / camera.dpx;
      const double dy = (constants.f * yc / zc - Yu) / camera.dpy;
      s.Add(dx * dx + dy * dy);
    }
  Report(s, mean, stddev, max, sse);
}

void Calibration::ErrorStatistics_ObjectSpace(double* mean, double* stddev, double* max, double* sse) const {
  ErrorSums s;
  const double f = constants.f;
  if (PointCountValid())
    for (int i = 0; i < Count(); ++i) {
      double xc, yc, zc, Xu, Yu;
      constants.WorldToCamera(points.xw[i], points.yw[i], points.zw[i], &xc, &yc, &zc);
      MeasuredUndistorted(i, &Xu, &Yu);
      // Distance of the camera-space point from the line of sight through (Xu, Yu, f).
      const double t = (xc * Xu + yc * Yu + zc * f) / (Xu * Xu + Yu * Yu + f * f);
      // t projects the camera point onto the direction (Xu, Yu, f), so (dx, dy, dz) is
      // perpendicular to that line; a point lying on the line gives 0.
      const double dx = xc - Xu * t, dy = yc - Yu * t, dz = zc - f * t;
      s.Add(dx * dx + dy * dy + dz * dz);
    }
  Report(s, mean, stddev, max, sse);
}

void Calibration::ErrorStatistics_NormalizedCalibration(double* mean, double* stddev) const {
  ErrorSums s;
  const double f = constants.f;
  const double Fx = camera.sx * f / camera.dpx, Fy = f / camera.dpy;
  if (PointCountValid())
    for (int i = 0; i < Count(); ++i) {
      double xc, yc, zc, Xu, Yu;
      constants.WorldToCamera(points.xw[i], points.yw[i], points.zw[i], &xc, &yc, &zc);
      MeasuredUndistorted(i, &Xu, &Yu);
      // The measured point is back-projected to the point's own depth zc and compared with the
      // camera-space point.
      const double xe = zc * Xu / f, ye = zc * Yu / f;
      const double dx = xe - xc, dy = ye - yc;
      // The squared gap is divided by zc²(1/Fx² + 1/Fy²)/12. This is the variance that a uniform
      // one-pixel error, 1/12 per axis, has at depth zc when Fx and Fy are focal lengths in
      // pixels.
      s.Add((dx * dx + dy * dy) / (zc * zc * (1.0 / (Fx * Fx) + 1.0 / (Fy * Fy)) / 12.0));
    }
  Report(s, mean, stddev, nullptr, nullptr);
}
