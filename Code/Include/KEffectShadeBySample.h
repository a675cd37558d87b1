#pragma once
// The "Shade By Sample" tool: each pixel's surface normal picks a pixel of a shading map (a picture
// of a lit sphere), whose colour times the pixel's alpha replaces red, green and blue.
#include "KEffectPosition.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KImage;

class KEffectShadeBySample : public KEffectPosition {
 public:
  int mapType = 0;
  KTransformation rotation;
  // The "Shading Map" input's image; the tool owns the wrapper.
  KImage* shadingMap = nullptr;
  KMatrix4 normalMatrix;

  KEffectShadeBySample();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(Dovado::Pixel& in, KVector2& pos) override;
  Dovado::FltPixel F(Dovado::FltPixel& in, KVector2& pos) override;

  // The map pixel the normal (x, y, z) picks.
  void MapPosition(float x, float y, float z, int& u, int& v) const;
};
