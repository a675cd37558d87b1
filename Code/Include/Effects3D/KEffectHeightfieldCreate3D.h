#pragma once
// The settings of Heightfield Create 3D: elements whose heights come from one or two maps.
#include "Effects3D/K3ObjectHeightfield.h"
#include "Effects3D/KEffectCreate3D.h"

class KEffectHeightfieldCreate3D : public KEffectCreate3D {
 public:
  // The target of every parameter; copied into the surface data.
  K3ObjectHeightfieldData block;

  KEffectHeightfieldCreate3D();
  // "Sample Type" shows the offsets (offset) or the four points (position); "Subdivision Lock"
  // hides "Subdivision Height".
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
