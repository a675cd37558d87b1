/*
 * Renders a camera's view of a dome, the upper half of a unit sphere, textured by a cube map of
 * face images. GetSource turns an output pixel into a ray, meets the sphere and picks the cube
 * face and face coordinates. Trace samples that face image and, when combining, samples the
 * combined image through the per-face mapping Init builds and blends it over. Init must run before
 * F or FFlt, since it sets K, K2, combining and the face maps.
 */
#include "KEffectProject.h"

#include <cmath>

#include "KImage.h"
#include "KMath.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;
constexpr float kPi = 3.14159265358979f;

// How each cube face turns and mirrors the combined image (angles in radians, order XYZ).
struct FaceTurn {
  float ax, ay, az, sx, sy;
};
// Indexed by Face, so entry 1 belongs to kUnused, which gets no image input.
constexpr FaceTurn kFaceTurns[KEffectProject::kFaces] = {
    {0, 0, 0, 1, 1},
    {kPi, 0, 0, 1, 1},
    {0, kPi / 2, -kPi / 2, 1, 1},
    {0, -kPi / 2, -kPi / 2, -1, -1},
    {kPi / 2, 0, 0, -1, 1},
    {-kPi / 2, 0, 0, 1, -1},
};

}  // namespace

KEffectProject::KEffectProject() {
  parameters.AddChapter("Project");
  struct FaceInput {
    int face;
    const char* label;
    uint32_t id;
    const char* partLabel;
    uint32_t partId;
  };
  const FaceInput faces[] = {{kTop, "Top", KId("ImS0"), "Part To Use - Top", KId("ImP0")},
                             {kFront, "Front", KId("ImaJ"), "Part To Use - Front", KId("ImP4")},
                             {kBack, "Back", KId("ImaG"), "Part To Use - Back", KId("ImP5")},
                             {kLeft, "Left", KId("ImaN"), "Part To Use - Left", KId("ImP2")},
                             {kRight, "Right", KId("ImaU"), "Part To Use - Right", KId("ImP3")}};
  for (const FaceInput& f : faces) {
    parameters.AddImage(reinterpret_cast<void**>(&faceImages[f.face]), f.label, f.id, KPFL_Viewer);
    parameters.AddButtons(&topHalf[f.face], 0, f.partLabel, f.partId, 0, "Use full", "Use top half only", "[end]");
  }
  // The 1 to 179 degree limit keeps the tangent in Init finite and non-zero.
  parameters.AddSlider(&cameraAngle, 60.0f, "Camera Angle", KId("CaAn"), 0, 1.0, 179.0);

  parameters.AddChapter("Merge");
  parameters.AddImage(reinterpret_cast<void**>(&combined), "Image to be combined", 2, KPFL_MainInput);
  parameters.AddButtons(&rotationOrder, 0, "Rotation Order", KId("ScRo"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX",
                        "[end]");
  parameters.AddAngle(&angleX, 0.0f, "Angle X", KId("ScAX"), 0, KAT_Radians);
  parameters.AddAngle(&angleY, 0.0f, "Angle Y", KId("ScAY"), 0, KAT_Radians);
  parameters.AddAngle(&angleZ, 0.0f, "Angle Z", KId("ScAZ"), 0, KAT_Radians);
  parameters.AddScrew(&positionX, 0.0f, "Position X", KId("MePX"), kSoftLimits, -1.0, 1.0);
  parameters.AddScrew(&positionY, 0.0f, "Position Y", KId("MePY"), kSoftLimits, -1.0, 1.0);
  parameters.AddScrew(&positionZ, 0.0f, "Position Z", KId("MePZ"), kSoftLimits, -1.0, 1.0);
  parameters.GroupStart("Local transformatons", KId("Loca"), 0);
  parameters.AddButtons(&localRotationOrder, 0, "Local Rotation Order", KId("MeRo"), 0, "XYZ", "XZY", "YXZ", "YZX",
                        "ZXY", "ZYX", "[end]");
  parameters.AddAngle(&localAngleX, 0.0f, "Local Angle X", KId("MeAX"), 0, KAT_Radians);
  parameters.AddAngle(&localAngleY, 0.0f, "Local Angle Y", KId("MeAY"), 0, KAT_Radians);
  parameters.AddAngle(&localAngleZ, 0.0f, "Local Angle Z", KId("MeAZ"), 0, KAT_Radians);
  parameters.AddSlider(&sizeX, 1.0f, "Size X", KId("MeSX"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&sizeY, 1.0f, "Size Y", KId("MeSY"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&blend, 1.0f, "Blend", KId("MeBl"), 0, 0.0, 1.0);
  parameters.GroupEnd();
  parameters.AddStandard(&filtering, 1, KPS_Filtering, 0);
  parameters.AddStandard(&edges, 0, KPS_Edges, 0);
}

const char* KEffectProject::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectProject::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pjt";
    default: return "Projection";
  }
}

bool KEffectProject::Init(KImage* source) {
  KEffectImage::Init(source);
  filtering = settings.filtering;
  edges = settings.edges;
  cubeDistance = 2.0f;
  // The camera sits at z = K and looks through the image plane at z = 0; 60 degrees gives K ≈
  // -1.732 and K2 = 3.
  K = float(-1.0 / std::tan((double(cameraAngle) * 0.5 * 3.14159265358979323846) / 180.0));
  K2 = K * K;
  mergeClipDepth = -0.5f;
  // Without a non-empty combined image and a positive blend, the face maps are not built and Trace
  // skips the merge.
  combining = combined && combined->width > 0 && combined->height > 0 && blend > 0.0f;
  if (!combining) return true;
  if (filtering == 2) combined->PrepareAreaSampling();
  const float W = float(width), A = frameAspect;
  const float Wm = float(combined->width), Hm = float(combined->height), Am = combined->FrameAspect();
  // r keeps the combined image's width relative to the output: a 1000-pixel image over a
  // 2000-pixel output gives r = 0.5.
  const float r = Wm / W;
  const float D = cubeDistance;
  for (int f = 0; f < kFaces; ++f) {
    const FaceTurn& t = kFaceTurns[f];
    // Steps in call order: centre the image on the origin, size, local rotation, position, push
    // out to the cube distance, global rotation, the face's own turn, back again, the face's
    // mirror, perspective, and finally the frame centre as origin.
    KMatrix4 M;
    M.Move(-0.5f, -0.5f / Am, 0.0f);
    M.Scale(sizeX * r, r * sizeY, 1.0f);
    M.Rotate(localAngleX, localAngleY, localAngleZ, localRotationOrder);
    M.Move(positionX, positionY, positionZ);
    M.Move(0.0f, 0.0f, 1.0f / D);
    M.Rotate(angleX, angleY, angleZ, rotationOrder);
    M.Rotate(t.ax, t.ay, t.az, 0);
    M.Move(0.0f, 0.0f, -1.0f / D);
    M.Scale(t.sx, t.sy, 1.0f);
    M.Project(D);
    M.Move(0.5f, 0.5f / A, 0.0f);
    KMatrix3 placed;
    placed = M;
    // A face on which the combined image flattens to nothing (a size of 0) shows none of it.
    faceDrawable[f] = KPlanePlacement::Invertible(placed);
    // An undrawable face keeps an identity map, which is never used because CombinedSample clears
    // its samples first.
    faceMaps[f] = faceDrawable[f] ? placed.Inverse() : KMatrix3();
    faceMaps[f].Scale(Wm, Am * Hm);
    if (f >= 1) {
      KMatrix3 halve;
      halve.Scale(1.0f, 0.5f);
      faceMaps[f] = halve * faceMaps[f];
    }
    // Kept so CombinedSample can test the depth of each sampled point.
    faceMatrices[f] = M;
  }
  return true;
}

bool KEffectProject::GetSource(int x, int y, int& face, KVector2& uv) const {
  // The ray P = (rX, rY, K(1 - r)) runs from the camera at r = 0 through the image plane at r = 1,
  // and putting it on the unit sphere gives this quadratic.
  const float X = 2.0f * float(x) / float(width) - 1.0f;
  const float Y = 2.0f * float(y) / float(height) - 1.0f;
  float r1 = 0.0f, r2 = 0.0f;
  if (!SolveQuadratic(X * X + Y * Y + K2, -2.0f * K2, K2 - 1.0f, r1, r2)) return false;
  const KVector3 P1(r1 * X, r1 * Y, K - r1 * K);
  const KVector3 P2(r2 * X, r2 * Y, K - r2 * K);
  KVector3 P;
  // The root with z ≥ 0 is taken, r2 first. At the centre pixel with K2 = 3 the roots are about
  // 0.42 and 1.58, giving z = -1 and z = 1, so the hit is (0, 0, 1) on the top face.
  if (P2.z >= 0.0f) P = P2;
  else if (P1.z >= 0.0f) P = P1;
  else return false;
  const float ax = std::fabs(P.x), ay = std::fabs(P.y), az = std::fabs(P.z);
  float u, v;
  // The largest absolute coordinate picks the face, with ties going to the top and then to front
  // or back. On the sides, v runs from 1 at the horizon (z = 0) to 0 where z equals the side
  // coordinate.
  if (ax <= az && ay <= az) {
    face = kTop;
    u = (P.x / P.z) * 0.5f + 0.5f;
    v = (P.y / P.z) * 0.5f + 0.5f;
  } else if (ax <= ay) {
    face = P.y >= 0.0f ? kFront : kBack;
    u = (P.x / P.y) * 0.5f + 0.5f;
    v = 1.0f - P.z / ay;
  } else {
    face = P.x >= 0.0f ? kRight : kLeft;
    u = (P.y / -P.x) * 0.5f + 0.5f;
    v = 1.0f - P.z / ax;
  }
  if (face != kTop) {
    // The side images are seen from inside the dome.
    if (face == kFront) face = kBack;
    else if (face == kBack) face = kFront;
    u = 1.0f - u;
    v = 1.0f - v;
  }
  // This uses the face after the swap and moves v into 0.5 to 1, so v = 0.2 becomes 0.6.
  if (topHalf[face] == 1) v = v * 0.5f + 0.5f;
  uv = KVector2(u, v);
  return true;
}

template <class P>
void KEffectProject::CombinedSample(const KVector2& uv, int face, P& p) const {
  if (!faceDrawable[face]) {
    p.Clear();
    return;
  }
  KVector2 s;
  SampleMapped(*combined, faceMaps[face], uv.x, uv.y, filtering, edges, p, s);
  // A sample whose point the face's 4x4 placement sends to z ≤ -0.5 is cleared.
  if ((faceMatrices[face] * KVector3(s.x, s.y, 0.0f)).z <= mergeClipDepth) p.Clear();
}

template <class P>
void KEffectProject::Trace(int x, int y, P& o) const {
  int face = 0;
  KVector2 uv;
  // A missed dome leaves o as the caller set it. A missing or empty face image also leaves it as
  // set, and the combined image is still blended over.
  if (!GetSource(x, y, face, uv)) return;
  if (const KImage* image = faceImages[face])
    if (image->width > 0 && image->height > 0)
      image->SamplePixelD(uv.x * float(image->width), uv.y * float(image->height), o);
  if (!combining) return;
  P s;
  CombinedSample(uv, face, s);
  BlendOver(o, s, blend);
}

Dovado::Pixel KEffectProject::F(int x, int y, KImage* in) {
  // Integer pixels keep the main input wherever the dome or its face gives nothing.
  Dovado::Pixel o;
  if (in) in->GetPixelB(x, y, o);
  Trace(x, y, o);
  return o;
}

Dovado::FltPixel KEffectProject::FFlt(int x, int y, KImage*) {
  // Float pixels start transparent instead.
  Dovado::FltPixel o;
  Trace(x, y, o);
  return o;
}
