#pragma once
// What the tools that lay images into a small 3-D scene share: the placement of one plane (an
// output pixel to a pixel of the plane's image, plus the depth test against the camera), the
// plane sample with the three filterings, and the "over" rules of both depths.
#include <Dovado/Types.h>

#include <algorithm>
#include <cstdint>

#include "KColor.h"
#include "KVector.h"

class KImage;
class KParameterList;

// A position truncated toward zero into an int; positions beyond what any image holds (and NaN)
// land far outside the image instead of overflowing the conversion.
inline int TruncatedInt(float v) {
  constexpr float kFar = 1073741824.0f;
  if (!(v > -kFar)) return -1073741824;
  if (v > kFar) return 1073741824;
  return int(v);
}

// The scene around the planes: offset, rotation about a centre, zoom and perspective.
struct KSceneCamera {
  KVector2 offset = KVector2(0.5f, 0.5f);
  float offsetZ = 0.0f;
  int rotationOrder = 0;
  float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
  KVector2 centre = KVector2(0.5f, 0.5f);
  float centreZ = 0.0f;
  float zoom = 1.0f;
  float perspective = 1.0f;
  bool clip = true;
};

// One plane as the user places it, before the scene applies.
struct KPlaneSettings {
  KVector2 position = KVector2(0.5f, 0.5f);
  float positionZ = 0.0f;
  int rotationOrder = 0;
  float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
  float sizeX = 1.0f, sizeY = 1.0f;
};

class KPlanePlacement {
 public:
  // Output pixel to plane-image pixel.
  KMatrix3 map;
  // The plane's 3-D placement in normalised output units, for the depth test.
  KMatrix4 depth;
  // False when the placement flattens the plane to nothing (a size or zoom of 0): the map cannot
  // be inverted and the plane is not drawn.
  bool drawable = false;

  // The whole placement matrix of a plane image of the given width and frame aspect laid into an
  // output of width W and frame aspect A.
  static KMatrix4 SceneMatrix(const KPlaneSettings& plane, const KSceneCamera& scene, float planeWidth,
                              float planeAspect, float W, float A);

  // Builds map and depth from M for an output of W x H (frame aspect A) and a plane image of
  // Wi x Hi (frame aspect Ai). Answers drawable.
  bool Build(const KMatrix4& M, float W, float H, float A, float Wi, float Hi, float Ai);

  // Whether the 3 x 3 reading of M can be inverted (the same test the inversion makes).
  static bool Invertible(const KMatrix3& m);
};

// The scene page's inputs ("Offset" to "Clip behind camera", then the standard "Filtering" and
// "Edges"), shared by the tools that place planes.
void AddSceneInputs(KParameterList& parameters, KSceneCamera& scene, int filteringDefault, int& filtering,
                    int& edges);

// The clip depth of a scene: -1 / perspective; a perspective of exactly 0 turns clipping off.
inline float ClipDepthOf(float perspective) { return -1.0f / perspective; }

// A sample of image at output position (x, y) through map: "Filtering" 0 the pixel at the
// truncated position, 2 the area under the pixel's mapped footprint, any other the interpolated
// sample. s receives the mapped position that the depth test reads.
template <class P>
void SampleMapped(const KImage& image, const KMatrix3& map, float x, float y, int filtering, int edges, P& p,
                  KVector2& s);

// With the depth test: transparent black when the sample lies behind the camera.
template <class P>
void SamplePlane(const KImage& image, const KPlanePlacement& plane, float x, float y, int filtering, int edges,
                 bool clip, float clipDepth, P& p) {
  KVector2 s;
  P sample;
  SampleMapped(image, plane.map, x, y, filtering, edges, sample, s);
  if (clip && (plane.depth * KVector3(s.x, s.y, 0.0f)).z <= clipDepth) {
    p.Clear();
    return;
  }
  p = sample;
}

// s scaled by blend and laid over o; integer channels clamp at full, float ones do not.
inline void BlendOver(Dovado::Pixel& o, Dovado::Pixel s, float blend) {
  s.R = uint32_t(float(s.R) * blend);
  s.G = uint32_t(float(s.G) * blend);
  s.B = uint32_t(float(s.B) * blend);
  s.A = uint32_t(float(s.A) * blend);
  const int64_t keep = 65535 - int64_t(s.A);
  auto over = [keep](uint32_t top, uint32_t below) {
    const int64_t v = int64_t(top) + KColor32::Div65535(int64_t(below) * keep);
    return uint32_t(std::min<int64_t>(std::max<int64_t>(v, 0), 65535));
  };
  o.R = over(s.R, o.R);
  o.G = over(s.G, o.G);
  o.B = over(s.B, o.B);
  o.A = over(s.A, o.A);
}

inline void BlendOver(Dovado::FltPixel& o, const Dovado::FltPixel& s, float blend) {
  const float keep = 1.0f - s.A * blend;
  o.R = s.R * blend + o.R * keep;
  o.G = s.G * blend + o.G * keep;
  o.B = s.B * blend + o.B * keep;
  o.A = s.A * blend + o.A * keep;
}

#include "KImage.h"

template <class P>
void SampleMapped(const KImage& image, const KMatrix3& map, float x, float y, int filtering, int edges, P& p,
                  KVector2& s) {
  if (filtering == 2) {
    const KVector2 c0 = map * KVector2(x - 0.5f, y - 0.5f);
    const KVector2 c1 = map * KVector2(x + 0.5f, y - 0.5f);
    const KVector2 c2 = map * KVector2(x + 0.5f, y + 0.5f);
    const KVector2 c3 = map * KVector2(x - 0.5f, y + 0.5f);
    s = c0;
    image.GetSampleArea(c0.x, c0.y, c1.x, c1.y, c2.x, c2.y, c3.x, c3.y, p, edges);
    return;
  }
  s = map * KVector2(x, y);
  if (filtering == 0) image.GetSample(TruncatedInt(s.x), TruncatedInt(s.y), p, edges);
  else image.GetSamplePixel(s.x, s.y, p, edges);
}
