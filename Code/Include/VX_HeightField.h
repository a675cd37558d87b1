#pragma once
// Per-pixel surface normals of an image's alpha channel read as a height field, and the light
// intensity they give for a light from a chosen direction.
#include "KVector.h"

class KImage;

class VX_HeightField {
 public:
  int width = 0;
  int height = 0;
  // width x height normals, row by row, row 0 first.
  KVector3* normals = nullptr;

  // z is added to every neighbour's contribution; with skipEmpty, pixels of alpha 0 face the
  // viewer.
  VX_HeightField(const KImage* image, float z, bool skipEmpty);
  VX_HeightField(const VX_HeightField&) = delete;
  VX_HeightField& operator=(const VX_HeightField&) = delete;
  ~VX_HeightField();

  const KVector3& GetNormal(int x, int y) const { return normals[size_t(y) * size_t(width) + size_t(x)]; }
  // 1 where the normal points into the light at angle (radians), 0 where it points away; invalid
  // (and 0) where the normal lies flat.
  float GetLighting(int x, int y, float angle, bool& valid) const;
};
