#pragma once
// "rNoise": a fixed Perlin noise field with brightness and contrast; the transform is the only
// way to move, turn or scale it.
#include "Effects3D/KEffectRegion3DCreate.h"
#include "KProcessNameType.h"

class KEffectRegion3DNoise : public KEffectRegion3DCreate {
 public:
  float brightness = 0.0f;
  float contrast = 1.0f;

  KEffectRegion3DNoise();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
