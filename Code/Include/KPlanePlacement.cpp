/*
 * Declares the scene page's inputs and turns a plane's and the scene's settings into the matrices
 * a plane is sampled through. SceneMatrix composes the placement, Invertible screens it, and Build
 * inverts its 3 x 3 reading into the output-to-image map and keeps a normalised copy for the depth
 * test.
 */
#include "KPlanePlacement.h"

#include <cmath>

#include "KParameterList.h"

void AddSceneInputs(KParameterList& parameters, KSceneCamera& scene, int filteringDefault, int& filtering,
                    int& edges) {
  // Offset Z and Center Z share these soft limits; Perspective has only a soft maximum.
  constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddPoint(&scene.offset, KVector2(0.5f, 0.5f), "Offset", KId("Offs"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddScrew(&scene.offsetZ, 0.0f, "Offset Z", KId("OffZ"), kSoftLimits, -1.0, 1.0);
  parameters.AddButtons(&scene.rotationOrder, 0, "Rotation Order", KId("RotO"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY",
                        "ZYX", "[end]");
  parameters.AddAngle(&scene.angleX, 0.0f, "Angle X", KId("AngX"), 0, KAT_Radians);
  parameters.AddAngle(&scene.angleY, 0.0f, "Angle Y", KId("AngY"), 0, KAT_Radians);
  parameters.AddAngle(&scene.angleZ, 0.0f, "Angle Z", KId("AngZ"), 0, KAT_Radians);
  parameters.AddPoint(&scene.centre, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddScrew(&scene.centreZ, 0.0f, "Center Z", KId("CenZ"), kSoftLimits, -1.0, 1.0);
  parameters.AddSlider(&scene.zoom, 1.0f, "Zoom", KId("Zoom"), 0, 0.0, 5.0);
  parameters.AddSlider(&scene.perspective, 1.0f, "Perspective", KId("Pers"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddCheckbox(&scene.clip, true, "Clip behind camera", KId("Clip"), 0, 1);
  parameters.AddStandard(&filtering, filteringDefault, KPS_Filtering, 0);
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

KMatrix4 KPlanePlacement::SceneMatrix(const KPlaneSettings& plane, const KSceneCamera& scene, float planeWidth,
                                      float planeAspect, float W, float A) {
  // r is the plane's width as a fraction of the output's: a 960-wide plane in a 1920-wide output
  // gives 0.5, before the plane's own size applies.
  const float r = planeWidth / W;
  KMatrix4 M;
  // Moves the plane's centre to the origin, its width counted as 1 and so its height as 1 /
  // planeAspect.
  M.Move(-0.5f, -0.5f / planeAspect, 0.0f);
  M.Scale(plane.sizeX * r, r * plane.sizeY, 1.0f);
  M.Rotate(plane.angleX, plane.angleY, plane.angleZ, plane.rotationOrder);
  M.Move(plane.position.x - 0.5f, plane.position.y - 0.5f / A, plane.positionZ);
  M.Move(scene.offset.x - 0.5f, scene.offset.y - 0.5f / A, scene.offsetZ);
  M.Rotate(scene.angleX, scene.angleY, scene.angleZ, scene.rotationOrder);
  M.Move(scene.centre.x - 0.5f, scene.centre.y - 0.5f / A, scene.centreZ);
  M.Scale(scene.zoom, scene.zoom, 1.0f);
  M.Project(scene.perspective);
  M.Move(0.5f, 0.5f / A, 0.0f);
  return M;
}

bool KPlanePlacement::Invertible(const KMatrix3& m) {
  const double det = double(m.Determinant());
  // NaN and infinite determinants are rejected along with tiny ones.
  return std::isfinite(det) && std::fabs(det) >= 1e-8;
}

bool KPlanePlacement::Build(const KMatrix4& M, float W, float H, float A, float Wi, float Hi, float Ai) {
  KMatrix3 placed;
  // Assigning the 4 x 4 matrix takes its 3 x 3 reading, the one Invertible tests.
  placed = M;
  drawable = Invertible(placed);
  if (!drawable) {
    // map becomes the identity; depth keeps whatever it held before.
    map.Identity();
    return false;
  }
  KMatrix3 N3;
  // x is divided by W and y by H * A: W 1920, H 1080 and A 16/9 give H * A = 1920, so both divide
  // by 1920.
  N3.Scale(1.0f / W, 1.0f / (H * A));
  map = N3 * placed.Inverse();
  map.Scale(Wi, Ai * Hi);
  KMatrix4 N4;
  N4.Scale(1.0f / W, 1.0f / (H * A), 1.0f);
  // The same normalisation as map's, applied to the whole 4 x 4 placement so that z remains for
  // the depth test.
  depth = N4 * M;
  return true;
}
