#pragma once
// The settings of Shape Create 3D: a shape extruded into a solid, with caps and bevels.
#include "Effects3D/K3ObjectShapeCreate.h"
#include "Effects3D/KEffectCreate3D.h"

class KEffectShapeCreate3D : public KEffectCreate3D {
 public:
  // What AffectInputs remembers: the last "Edge Type" and "Bevel Lock".
  K3ObjectShapeCreateData remembered;
  // The target of every parameter; copied into the surface data.
  K3ObjectShapeCreateData block;

  KEffectShapeCreate3D();
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
