#pragma once
// The settings of Fold Create 3D: a rectangle that unfolds cell by cell.
#include "Effects3D/K3ObjectFold.h"
#include "Effects3D/KEffectCreate3D.h"

class KEffectFoldCreate3D : public KEffectCreate3D {
 public:
  // The target of every parameter; copied into the surface data.
  K3ObjectFoldData block;

  KEffectFoldCreate3D();
  // "Type" shows the mapped inputs ("Fold Map", "Map Channel", "Fold From") or "Overlap".
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
