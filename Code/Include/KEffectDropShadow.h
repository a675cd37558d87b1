#pragma once
// Drop shadow: slants and stretches the image away from a floor line through two points, as a
// shadow cast on the floor. "Taper" is declared and not used by the warp. Carried, not offered.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectDropShadow : public KEffectWarp {
 public:
  KVector2 floorLeft;
  KVector2 floorRight;
  float taper = 1.0f;
  float shear = 0.0f;
  float size = 1.0f;
  KMatrix3 matrix;

  KEffectDropShadow();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // Builds the matrix; a "Size" at or below 0 counts as 1e-7.
  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;
};
