#pragma once
// The "Projection" tool: the view of a dome through a camera. The dome is the upper half of a
// unit sphere textured by a cube map of five images (top and four sides); every output pixel
// casts a ray, meets the dome and takes the colour of the cube face the hit projects onto. An
// "Image to be combined" can be placed on the faces with its own 3-D transform and blended over.
#include "KEffectPixel.h"
#include "KPlanePlacement.h"
#include "KProcessNameType.h"

class KEffectProject : public KEffectPixel {
 public:
  static constexpr int kFaces = 6;
  enum Face { kTop = 0, kUnused = 1, kLeft = 2, kRight = 3, kFront = 4, kBack = 5 };

  // ---- inputs
  KImage* faceImages[kFaces] = {};
  // "Use top half only" per face.
  int topHalf[kFaces] = {};
  float cameraAngle = 60.0f;
  KImage* combined = nullptr;
  int rotationOrder = 0;
  float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
  float positionX = 0.0f, positionY = 0.0f, positionZ = 0.0f;
  int localRotationOrder = 0;
  float localAngleX = 0.0f, localAngleY = 0.0f, localAngleZ = 0.0f;
  float sizeX = 1.0f, sizeY = 1.0f;
  float blend = 1.0f;
  int filtering = 1;
  int edges = 0;

  // ---- prepared by Init
  float cubeDistance = 2.0f;
  float K = -1.0f;
  float K2 = 1.0f;
  float mergeClipDepth = -0.5f;
  KMatrix3 faceMaps[kFaces];
  KMatrix4 faceMatrices[kFaces];
  // False for a face whose placement of the combined image flattens to nothing.
  bool faceDrawable[kFaces] = {};
  bool combining = false;

  KEffectProject();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

  // The face and face coordinates the ray through output pixel (x, y) meets; false when it misses
  // the dome.
  bool GetSource(int x, int y, int& face, KVector2& uv) const;

 private:
  template <class P>
  void Trace(int x, int y, P& o) const;
  template <class P>
  void CombinedSample(const KVector2& uv, int face, P& p) const;
};
