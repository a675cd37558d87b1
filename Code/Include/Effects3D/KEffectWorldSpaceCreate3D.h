#pragma once
// The settings of World Position Create 3D: geometry sampled from an image of positions.
#include "Effects3D/K3ObjectWorldSpace.h"
#include "Effects3D/KEffectCreate3D.h"

class KEffectWorldSpaceCreate3D : public KEffectCreate3D {
 public:
  // The target of every parameter; copied into the surface data.
  K3ObjectWorldSpaceData block;

  KEffectWorldSpaceCreate3D();
  // "Clip Type" shows "Clip Relative" (relative, median) or "Clip Absolute".
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
