#pragma once
// Camera calibration in two stages: a pinhole camera with one coefficient of radial lens distortion,
// a rigid transform from world to camera coordinates and the sensor-to-image scale of a frame
// grabber. Full calibration from points (coplanar and non-coplanar), pose-only estimation for a camera
// whose inner constants are known, and error statistics. Status codes: 0 done, 100 coplanar
// calibration with a point off z = 0, 101 the focal length stays negative after the other rotation
// solution, 102 the first non-coplanar system is unsolvable, 110 another system is unsolvable or
// the point count is outside 0..500.

constexpr int kCalibrationMaxPoints = 500;

// Real cube root.
double CBRT(double x);
// Rotation matrix r1..r9 (row by row) of the roll, pitch and yaw angles: about x first, then y, then z.
void RotationFromRPY(double Rx, double Ry, double Rz, double r[9]);

struct CameraParameters {
  double dpx = 0.023;  // effective width of one frame pixel on the sensor
  double dpy = 0.023;  // effective height
  double Cx = 258;     // image centre in frame pixels
  double Cy = 204;
  double sx = 1.0;     // horizontal scale factor of the frame grabber
  char cameraName[256] = "Photometrics Star I";

  // A frame of width x height pixels as a unit sensor; the centre in integer division.
  void SetFromImage(int width, int height);
};

struct CalibrationData {
  int pointCount = 0;
  double xw[kCalibrationMaxPoints] = {};
  double yw[kCalibrationMaxPoints] = {};
  double zw[kCalibrationMaxPoints] = {};
  double Xf[kCalibrationMaxPoints] = {};
  double Yf[kCalibrationMaxPoints] = {};
};

struct CalibrationConstants {
  double f = 0;
  double kappa1 = 0;
  double p1 = 0, p2 = 0;  // carried in the layout, unused
  double Tx = 0, Ty = 0, Tz = 0;
  double Rx = 0, Ry = 0, Rz = 0;  // roll, pitch, yaw
  double r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0, r8 = 0, r9 = 0;

  void WorldToCamera(double xw, double yw, double zw, double* xc, double* yc, double* zc) const;
  // The inverse transform, the rotation inverted through its adjugate (exact for a matrix that is
  // not quite orthonormal).
  void CameraToWorld(double xc, double yc, double zc, double* xw, double* yw, double* zw) const;
};

class Calibration {
 public:
  CameraParameters camera;
  CalibrationData points;
  CalibrationConstants constants;
  double Xd[kCalibrationMaxPoints] = {};
  double Yd[kCalibrationMaxPoints] = {};
  double rSquared[kCalibrationMaxPoints] = {};
  double U[7] = {};

  // Camera model and conversions.
  void ApplyRPYTransform();
  void SolveRPYTransform();
  void DistortedToUndistortedSensor(double Xd, double Yd, double* Xu, double* Yu) const;
  void UndistortedToDistortedSensor(double Xu, double Yu, double* Xd, double* Yd) const;
  void DistortedToUndistortedImage(double Xfd, double Yfd, double* Xfu, double* Yfu) const;
  void UndistortedToDistortedImage(double Xfu, double Yfu, double* Xfd, double* Yfd) const;
  void WorldToImage(double xw, double yw, double zw, double* Xf, double* Yf) const;
  void ImageToWorld(double Xf, double Yf, double zw, double* xw, double* yw) const;

  // Full calibration.
  int CalibrationCoplanar(int full);
  int CalibrationNonCoplanar(int full);
  int XdYdRSquared(int undistort);
  int Coplanar_U();
  int Coplanar_TxTy();
  int Coplanar_R();
  int Coplanar_ApproximateFTz();
  int Coplanar_ExactFTz();
  int Coplanar_ThreeParameterOptimization();
  int Coplanar_FiveParameterOptimizationWithLateDistortionRemoval();
  int Coplanar_FiveParameterOptimizationWithEarlyDistortionRemoval();
  int Coplanar_NicOptimization();
  int Coplanar_FullOptimization();
  int NonCoplanar_U();
  int NonCoplanar_TxTy();
  int NonCoplanar_Sx();
  int NonCoplanar_R();
  int NonCoplanar_BetterR();
  int NonCoplanar_ApproximateFTz();
  int NonCoplanar_ExactFTz();
  int NonCoplanar_ThreeParameterOptimization();
  int NonCoplanar_NicOptimization();
  int NonCoplanar_FullOptimization();

  // Residual functions of the nonlinear stages; data is the Calibration.
  static void Coplanar_Error_ExactFTz(void* data, int m, int n, double* x, double* residuals);
  static void Coplanar_five_parm_optimization_with_late_distortion_removal_error(void* data, int m, int n,
                                                                                double* x, double* residuals);
  static void Coplanar_five_parm_optimization_with_early_distortion_removal_error(void* data, int m, int n,
                                                                                 double* x, double* residuals);
  static void Coplanar_nic_optimization_error(void* data, int m, int n, double* x, double* residuals);
  static void Coplanar_full_optimization_error(void* data, int m, int n, double* x, double* residuals);
  static void NonCoplanar_compute_exact_f_and_Tz_error(void* data, int m, int n, double* x, double* residuals);
  static void NonCoplanar_Error_NicOptimization(void* data, int m, int n, double* x, double* residuals);
  static void NonCoplanar_Error_FullOptimization(void* data, int m, int n, double* x, double* residuals);

  // Error statistics; with no usable points (count below 1 or above 500) every output is 0.
  void ErrorStatistics_DistortedImagePlane(double* mean, double* stddev, double* max, double* sse) const;
  void ErrorStatistics_UndistortedImagePlane(double* mean, double* stddev, double* max, double* sse) const;
  void ErrorStatistics_ObjectSpace(double* mean, double* stddev, double* max, double* sse) const;
  void ErrorStatistics_NormalizedCalibration(double* mean, double* stddev) const;

  // Pose of a camera whose inner constants are known.
  int Coplanar_ExtrinsicParameterEstimation();
  int NonCoplanar_ExtrinsicParameterEstimation();
  int CoplanarExcentric_U(double* u);
  int NonCoplanarExcentric_U(double* u);
  int CoplanarExcentric_TxTy(double* u);
  int NonCoplanarExcentric_TxTy(double* u);
  int CoplanarExcentric_R(double* u);
  int NonCoplanarExcentric_R(double* u);
  int CoplanarExcentric_ApproximateF(double* f);
  int Excentric_TxTyTz();
  int Excentric_Optimize();
  static void epe_optimize_error(void* data, int m, int n, double* x, double* residuals);

  // True when pointCount lies in 0..500, so that the arrays can hold the points.
  bool PointCountValid() const { return points.pointCount >= 0 && points.pointCount <= kCalibrationMaxPoints; }
  // The number of points the steps work on: pointCount held to 0..500 so that no step reads or
  // writes past the arrays.
  int Count() const { return PointCountValid() ? points.pointCount : 0; }

 private:
  int FarPoint() const;
  void CoplanarFlip();
  // Measured sensor point of point i with the known distortion removed.
  void MeasuredUndistorted(int i, double* Xu, double* Yu) const;
};
