#pragma once
// The base of the tools that build a region from nothing rather than from other regions.
#include "Effects3D/KEffectRegion3D.h"

class KEffectRegion3DCreate : public KEffectRegion3D {
 public:
  void ProcessData() override;
};
