#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CalibrationFixture.h"
#include "CalibrationMain.h"

using namespace calibration_fixture;

namespace {

void ExpectRelative(double actual, double expected, double tol, const char* what) {
  EXPECT_NEAR(actual, expected, tol * std::fabs(expected)) << what;
}

void ExpectCamera(const Calibration& c, const TrueCamera& t, double tol) {
  ExpectRelative(c.constants.f, t.f, tol, "f");
  ExpectRelative(c.constants.kappa1, t.kappa1, tol, "kappa1");
  ExpectRelative(c.constants.Rx, t.Rx, tol, "Rx");
  ExpectRelative(c.constants.Ry, t.Ry, tol, "Ry");
  ExpectRelative(c.constants.Rz, t.Rz, tol, "Rz");
  ExpectRelative(c.constants.Tx, t.Tx, tol, "Tx");
  ExpectRelative(c.constants.Ty, t.Ty, tol, "Ty");
  ExpectRelative(c.constants.Tz, t.Tz, tol, "Tz");
  ExpectRelative(c.camera.Cx, t.Cx, tol, "Cx");
  ExpectRelative(c.camera.Cy, t.Cy, tol, "Cy");
  ExpectRelative(c.camera.sx, t.sx, tol, "sx");
}

TrueCamera NonCoplanarCamera() {
  TrueCamera t;
  t.sx = 1.02;
  return t;
}

}  // namespace

TEST(CalibrationModel, DistortionRoundTripsAndLimitsBarrelDistortion) {
  Calibration c;
  for (double kappa : {4e-4, -4e-4}) {
    c.constants.kappa1 = kappa;
    double xd, yd, xu, yu;
    c.UndistortedToDistortedSensor(3.0, -2.0, &xd, &yd);
    c.DistortedToUndistortedSensor(xd, yd, &xu, &yu);
    EXPECT_NEAR(xu, 3.0, 1e-12);
    EXPECT_NEAR(yu, -2.0, 1e-12);
  }
  c.constants.kappa1 = 0.0;  // no distortion, and the origin, pass unchanged
  double xd, yd;
  c.UndistortedToDistortedSensor(3.0, -2.0, &xd, &yd);
  EXPECT_EQ(xd, 3.0);
  c.constants.kappa1 = 0.01;
  c.UndistortedToDistortedSensor(0.0, 0.0, &xd, &yd);
  EXPECT_EQ(xd, 0.0);
  EXPECT_EQ(yd, 0.0);

  c.constants.kappa1 = -0.01;  // reach sqrt(1/0.03) = 5.77: a radius of 30 lies beyond it
  testing::internal::CaptureStderr();
  c.UndistortedToDistortedSensor(18.0, 24.0, &xd, &yd);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NEAR(std::hypot(xd, yd), std::sqrt(1.0 / 0.03), 1e-12);
  EXPECT_NEAR(yd / xd, 24.0 / 18.0, 1e-12);
  EXPECT_NE(err.find("maximum barrel distortion radius"), std::string::npos);
}

TEST(CalibrationModel, ProjectionRotationAndFrameConversionsInvert) {
  const Calibration c = Points(TrueCamera(), 1);
  double xw, yw;
  c.ImageToWorld(c.points.Xf[37], c.points.Yf[37], 0.0, &xw, &yw);
  EXPECT_NEAR(xw, c.points.xw[37], 1e-9);
  EXPECT_NEAR(yw, c.points.yw[37], 1e-9);

  Calibration r = c;
  r.SolveRPYTransform();
  EXPECT_NEAR(r.constants.Rx, 0.35, 1e-12);
  EXPECT_NEAR(r.constants.Ry, -0.25, 1e-12);
  EXPECT_NEAR(r.constants.Rz, 0.12, 1e-12);

  double xc, yc, zc, x, y, z;
  c.constants.WorldToCamera(1, 2, 3, &xc, &yc, &zc);
  c.constants.CameraToWorld(xc, yc, zc, &x, &y, &z);
  EXPECT_NEAR(x, 1, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  EXPECT_NEAR(z, 3, 1e-9);

  double Xfd, Yfd, Xfu, Yfu;
  c.UndistortedToDistortedImage(100.0, 50.0, &Xfd, &Yfd);
  c.DistortedToUndistortedImage(Xfd, Yfd, &Xfu, &Yfu);
  EXPECT_NEAR(Xfu, 100.0, 1e-9);
  EXPECT_NEAR(Yfu, 50.0, 1e-9);

  CameraParameters cam;
  EXPECT_STREQ(cam.cameraName, "Photometrics Star I");
  cam.SetFromImage(720, 575);
  EXPECT_EQ(cam.Cx, 360);
  EXPECT_EQ(cam.Cy, 287);
  EXPECT_DOUBLE_EQ(cam.dpx, 1.0 / 720);
}

TEST(CalibrationModel, ConstructorLeavesNothingUnset) {
  const Calibration c;
  EXPECT_EQ(c.constants.f, 0.0);
  EXPECT_EQ(c.points.pointCount, 0);
  EXPECT_EQ(c.U[6], 0.0);
  EXPECT_EQ(c.camera.Cx, 258);
}

TEST(CalibrationCalibrate, RecoversTheFixtureCameraWithoutNoise) {
  const TrueCamera t;
  Calibration coplanar = Unknown(Points(t, 1), false);
  EXPECT_EQ(coplanar.CalibrationCoplanar(1), 0);
  ExpectCamera(coplanar, t, 1e-6);

  const TrueCamera tn = NonCoplanarCamera();
  Calibration nonCoplanar = Unknown(Points(tn, 3), true);
  EXPECT_EQ(nonCoplanar.CalibrationNonCoplanar(1), 0);
  ExpectCamera(nonCoplanar, tn, 1e-6);

  double mean, stddev, max, sse;
  nonCoplanar.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_LT(max, 1e-4);
}

TEST(CalibrationCalibrate, RecoversTheCameraThroughPixelNoise) {
  // 0.1-pixel noise: f, distance and pose within 1 %, the distortion within 20 %, the statistics near
  // the noise (the mean of a 2-D error of sigma 0.1 per axis is about 0.125 pixel).
  const TrueCamera tn = NonCoplanarCamera();
  Calibration c = Unknown(Points(tn, 3, 0.1), true);
  EXPECT_EQ(c.CalibrationNonCoplanar(1), 0);
  ExpectRelative(c.constants.f, tn.f, 0.01, "f");
  ExpectRelative(c.constants.Tz, tn.Tz, 0.01, "Tz");
  ExpectRelative(c.constants.Rx, tn.Rx, 0.01, "Rx");
  ExpectRelative(c.camera.sx, tn.sx, 0.01, "sx");
  ExpectRelative(c.constants.kappa1, tn.kappa1, 0.2, "kappa1");
  double mean, stddev, max, sse;
  c.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_GT(mean, 0.05);
  EXPECT_LT(mean, 0.2);
  EXPECT_LT(max, 0.6);

  const TrueCamera t;
  Calibration coplanar = Unknown(Points(t, 1, 0.1), false);
  EXPECT_EQ(coplanar.CalibrationCoplanar(1), 0);
  ExpectRelative(coplanar.constants.f, t.f, 0.02, "coplanar f");
  ExpectRelative(coplanar.constants.Tz, t.Tz, 0.02, "coplanar Tz");
}

TEST(CalibrationCalibrate, ReportsItsFailureCodes) {
  const TrueCamera t;
  // A point off the plane: 100, and nothing changes.
  Calibration off = Unknown(Points(t, 1), false);
  off.points.zw[5] = 0.5;
  const Calibration before = off;
  EXPECT_EQ(off.CalibrationCoplanar(0), 100);
  EXPECT_EQ(std::memcmp(&off, &before, sizeof(Calibration)), 0);

  // Three points for five unknowns: 110; a non-coplanar run: 102.
  Calibration few = Unknown(Points(t, 1), false);
  few.points.pointCount = 3;
  EXPECT_EQ(few.CalibrationCoplanar(0), 110);
  few.points.pointCount = 5;
  EXPECT_EQ(few.CalibrationNonCoplanar(0), 102);

  // A point count outside 0..500 would reach past the arrays: 110 and nothing changes.
  for (int count : {501, -1}) {
    Calibration bad = Unknown(Points(t, 1), false);
    bad.points.pointCount = count;
    const Calibration kept = bad;
    EXPECT_EQ(bad.CalibrationCoplanar(1), 110);
    EXPECT_EQ(bad.CalibrationNonCoplanar(1), 110);
    EXPECT_EQ(bad.Coplanar_ExtrinsicParameterEstimation(), 110);
    EXPECT_EQ(bad.NonCoplanar_ExtrinsicParameterEstimation(), 110);
    EXPECT_EQ(std::memcmp(&bad, &kept, sizeof(Calibration)), 0);
    double mean = 1, stddev = 1, max = 1, sse = 1;
    bad.ErrorStatistics_ObjectSpace(&mean, &stddev, &max, &sse);
    EXPECT_EQ(mean + stddev + max + sse, 0.0);
  }

  // The same scene in metres: the normal matrix of the first system has a determinant far below
  // the absolute singularity bound, so it counts as unsolvable.
  TrueCamera metres;
  metres.scale = 0.001;
  Calibration m = Unknown(Points(metres, 1), false);
  EXPECT_EQ(m.CalibrationCoplanar(0), 110);
}

TEST(CalibrationCalibrate, AFailedFocalSolveEndsTheStageWith110) {
  // All points on the x axis of the world: the rows of the (f, Tz) system cannot be told apart once
  // y is constant... built directly: Coplanar_ApproximateFTz with a degenerate Yd fails.
  Calibration c = Unknown(Points(TrueCamera(), 1), false);
  c.XdYdRSquared(0);
  ASSERT_EQ(c.Coplanar_U(), 0);
  c.Coplanar_TxTy();
  c.Coplanar_R();
  for (int i = 0; i < c.points.pointCount; ++i) c.Yd[i] = 0.0;
  const double f = c.constants.f;
  EXPECT_EQ(c.Coplanar_ApproximateFTz(), 110);
  EXPECT_EQ(c.constants.f, f);
}

TEST(CalibrationCalibrate, TriesTheFlippedRotationWhenTheFocalLengthComesOutNegative) {
  // The fixture camera has r3 < 0: the first rotation solution (r3 by a positive square root) gives
  // a negative focal length, the flipped one the camera.
  const TrueCamera t;
  Calibration truth = Points(t, 1);
  Calibration c = Unknown(truth, false);
  Calibration first = c;  // the first solution alone comes out negative
  first.XdYdRSquared(0);
  ASSERT_EQ(first.Coplanar_U(), 0);
  first.Coplanar_TxTy();
  first.Coplanar_R();
  ASSERT_EQ(first.Coplanar_ApproximateFTz(), 0);
  EXPECT_LT(first.constants.f, 0.0);
  const int code = c.CalibrationCoplanar(0);
  EXPECT_EQ(code, 0);
  EXPECT_GT(c.constants.f, 0.0);
  EXPECT_NEAR(c.constants.f, t.f, 1e-3 * t.f);
}

TEST(CalibrationStatistics, WorkedExampleAndEqualErrors) {
  Calibration c = Points(TrueCamera(), 1);
  c.points.pointCount = 3;
  double mean, stddev, max, sse;
  c.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_NEAR(mean, 0.0, 1e-9);

  c.points.pointCount = 2;  // errors of 1 and 3 pixels
  c.points.Xf[0] += 1.0;
  c.points.Yf[1] -= 3.0;
  c.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_NEAR(mean, 2.0, 1e-9);
  EXPECT_NEAR(max, 3.0, 1e-9);
  EXPECT_NEAR(sse, 10.0, 1e-9);
  EXPECT_NEAR(stddev, std::sqrt(2.0), 1e-9);

  c.points.pointCount = 1;  // a single point: no spread
  c.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_EQ(stddev, 0.0);
  EXPECT_NEAR(mean, 1.0, 1e-9);

  // Three equal errors of exactly 0.1 (a camera on the axis through the world origin, centre 0):
  // the rounding would make the variance -1.7e-18.
  Calibration e = Points(TrueCamera(), 1);
  e.camera.Cx = e.camera.Cy = 0.0;
  e.constants.Tx = e.constants.Ty = 0.0;
  e.points.pointCount = 3;
  for (int i = 0; i < 3; ++i) {
    e.points.xw[i] = e.points.yw[i] = e.points.zw[i] = 0.0;
    e.points.Xf[i] = 0.1;
    e.points.Yf[i] = 0.0;
  }
  e.ErrorStatistics_DistortedImagePlane(&mean, &stddev, &max, &sse);
  EXPECT_EQ(stddev, 0.0);
  e.ErrorStatistics_NormalizedCalibration(&mean, &stddev);
  EXPECT_FALSE(std::isnan(stddev));

  const Calibration exact = Points(TrueCamera(), 1);
  for (auto stat : {&Calibration::ErrorStatistics_UndistortedImagePlane, &Calibration::ErrorStatistics_ObjectSpace}) {
    (exact.*stat)(&mean, &stddev, &max, &sse);
    EXPECT_NEAR(max, 0.0, 1e-9);
  }
  exact.ErrorStatistics_NormalizedCalibration(&mean, &stddev);
  EXPECT_NEAR(mean, 0.0, 1e-6);
}

TEST(CalibrationExtrinsic, ReturnsThePoseOfAKnownCamera) {
  for (int depths : {1, 3}) {
    TrueCamera t;
    const Calibration truth = Points(t, depths);
    Calibration c = Unknown(truth, false);
    c.constants.f = t.f;
    c.constants.kappa1 = t.kappa1;
    const int code = depths == 1 ? c.Coplanar_ExtrinsicParameterEstimation()
                                 : c.NonCoplanar_ExtrinsicParameterEstimation();
    EXPECT_EQ(code, 0) << depths;
    ExpectCamera(c, t, 1e-6);

    Calibration few = c;
    few.points.pointCount = depths == 1 ? 4 : 6;
    EXPECT_EQ(depths == 1 ? few.Coplanar_ExtrinsicParameterEstimation()
                          : few.NonCoplanar_ExtrinsicParameterEstimation(),
              110);
  }
}

TEST(CalibrationExtrinsic, AFailedTranslationSolveIsReported) {
  // A focal length of 0 zeroes two of the three columns of the translation system.
  Calibration c = Unknown(Points(TrueCamera(), 3), false);
  c.constants.kappa1 = TrueCamera().kappa1;
  c.constants.f = 0.0;
  EXPECT_EQ(c.NonCoplanar_ExtrinsicParameterEstimation(), 110);
}
