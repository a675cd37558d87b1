#pragma once
// A small 3-D lookup over a grid of dimX x dimY x dimZ places, built from up to three images
// that act as projections of the grid onto the planes XY, YZ and ZX. Each plane's table holds
// the images' channel values sampled once per cell; a place's value combines the base with the
// planes in use, each mapped from black to white.
#include "KVector.h"

class KImage;

class KMap3D {
 public:
  enum Combine { kMultiply = 0, kAdd = 1, kMinimum = 2, kMaximum = 3 };

  int dimX, dimY, dimZ;
  KVector3 base;
  KVector3 black;
  KVector3 span;
  KVector3* tableXY = nullptr;
  KVector3* tableYZ = nullptr;
  KVector3* tableZX = nullptr;

  // Channels 0 red, 1 green, 2 blue, 3 alpha, 4 luminance; a channel for y or z of -1 is the
  // plane's main channel. A missing image gives entries (1, 1, 1).
  KMap3D(int dimX, int dimY, int dimZ, const KVector3& base, const KVector3& black, const KVector3& white,
         KImage* mapXY, KImage* mapYZ, KImage* mapZX, int channelXY, int channelYZ, int channelZX, int forYXY,
         int forYYZ, int forYZX, int forZXY, int forZYZ, int forZZX);
  KMap3D(const KMap3D&) = delete;
  KMap3D& operator=(const KMap3D&) = delete;
  ~KMap3D();

  KVector3 GetValue(int x, int y, int z, bool useXY, bool useYZ, bool useZX, int combine) const;
};
