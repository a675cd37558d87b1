#pragma once
// Taper: stretches the image about a centre, by one factor along an axis and another across it;
// with "Scale all" off only the half in front of the centre line. Carried, not offered.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectTaper : public KEffectWarp {
 public:
  bool scaleAll = false;
  KVector2 center;
  float axisAngle = 0.0f;
  float sizeAlong = 5.0f;
  float sizeAcross = 1.0f;
  KMatrix3 matrix;
  KVector2 axis;

  KEffectTaper();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // Builds the matrix; sizes at or below 0 count as 1e-7.
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;
};
