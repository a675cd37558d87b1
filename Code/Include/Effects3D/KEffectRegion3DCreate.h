#pragma once
// The base of the tools that build a region from nothing rather than from other regions.
#include "Effects3D/KEffectRegion3D.h"
#include "Effects3D/KRegion3D.h"

class KEffectRegion3DCreate : public KEffectRegion3D {
 public:
  void ProcessData() override;

 protected:
  // A mapping from a connected number may lie outside the three kinds; it counts as planar.
  static KRegion3DMappingType MappingOf(int mapping);
};
