#pragma once
// The "Radial" tool: pushes the image outward from a centre (or pulls it inward) by a fixed
// distance; destinations nearer the centre than the offset show the opposite side.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KEffectRadial : public KEffectWarp {
 public:
  KVector2 center;
  float offset = 0.0f;

  KEffectRadial();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool F(KVector2& source, const KVector2& destination) override;
};
