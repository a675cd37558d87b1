#pragma once
// The "Directional Scale" tool: stretches the image along an axis and across it about a centre,
// either all of it or only the half beyond the centre along the axis.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectDirectionalScale : public KEffectWarp {
 public:
  bool scaleAll = false;
  KVector2 center;
  float angle = 0.0f;
  float sizeAlong = 5.0f;
  float sizeOther = 1.0f;

  KEffectDirectionalScale();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

 private:
  float ka = 1.0f;
  float ko = 1.0f;
  KVector2 normal;
};
