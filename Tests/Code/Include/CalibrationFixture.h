#pragma once
// A synthetic camera for the calibration library: known focal length, distortion, pose, image centre
// and scale factor, with a coplanar 10 x 10 grid at z = 0 and a non-coplanar set (the grid at several
// depths) projected through it. World lengths share the unit of the pixel pitch 0.023; the target
// stands some 600 units from the camera.
#include <random>

#include "CalibrationMain.h"

namespace calibration_fixture {

struct TrueCamera {
  double f = 16.0;
  double kappa1 = 4e-4;
  double Rx = 0.35, Ry = -0.25, Rz = 0.12;
  double Tx = -12.0, Ty = 18.0, Tz = 600.0;
  double Cx = 262.5, Cy = 199.5;
  double sx = 1.0;
  double scale = 1.0;  // 0.001 turns the scene into metres
};

// A calibration holding the true constants (the reference the tests compare with).
inline Calibration TrueCalibration(const TrueCamera& t) {
  Calibration c;
  c.camera.dpx = c.camera.dpy = 0.023 * t.scale;
  c.camera.Cx = t.Cx;
  c.camera.Cy = t.Cy;
  c.camera.sx = t.sx;
  c.constants.f = t.f * t.scale;
  c.constants.kappa1 = t.kappa1 / (t.scale * t.scale);
  c.constants.Rx = t.Rx;
  c.constants.Ry = t.Ry;
  c.constants.Rz = t.Rz;
  c.ApplyRPYTransform();
  c.constants.Tx = t.Tx * t.scale;
  c.constants.Ty = t.Ty * t.scale;
  c.constants.Tz = t.Tz * t.scale;
  return c;
}

// depths = 1 gives the coplanar grid; more layers step the grid by 60 units in z. With a noise
// sigma above 0 every frame coordinate gets Gaussian noise from a fixed seed.
inline Calibration Points(const TrueCamera& t, int depths, double noiseSigma = 0.0, int copies = 1) {
  Calibration c = TrueCalibration(t);
  std::mt19937 rng(12345);
  std::normal_distribution<double> noise(0.0, noiseSigma > 0.0 ? noiseSigma : 1.0);
  int n = 0;
  for (int copy = 0; copy < copies; ++copy)
    for (int layer = 0; layer < depths; ++layer)
      for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
          if (n >= kCalibrationMaxPoints) break;
          const double xw = (-135.0 + 30.0 * i + 3.0 * copy) * t.scale;
          const double yw = (-135.0 + 30.0 * j + 2.0 * copy) * t.scale;
          const double zw = -60.0 * layer * t.scale;
          double Xf, Yf;
          c.WorldToImage(xw, yw, zw, &Xf, &Yf);
          if (noiseSigma > 0.0) {
            Xf += noise(rng);
            Yf += noise(rng);
          }
          c.points.xw[n] = xw;
          c.points.yw[n] = yw;
          c.points.zw[n] = zw;
          c.points.Xf[n] = Xf;
          c.points.Yf[n] = Yf;
          ++n;
        }
  c.points.pointCount = n;
  return c;
}

// The same points with the constants forgotten: what a calibration starts from. The non-coplanar
// calibration estimates sx and expects 1 at the start.
inline Calibration Unknown(const Calibration& withTruth, bool resetSx) {
  Calibration c;
  c.camera = withTruth.camera;
  if (resetSx) c.camera.sx = 1.0;
  c.points = withTruth.points;
  return c;
}

}  // namespace calibration_fixture
