#pragma once
// The hair effect: replaces every incoming geometry of a scene by its hair (K3ObjectHair), with the
// generator's settings as inputs. No catalogue tool creates it.
#include "Effects3D/K3ObjectHair.h"
#include "Effects3D/KEffect3D.h"

class KEffectHair3D : public KEffect3D {
 public:
  K3ObjectHairData data;

  KEffectHair3D();

  int GetTypes() override { return 12; }
  // A new hair object of the mesh; the caller owns it.
  K3Object* ProcessGeometry(K3Object* mesh) override;
  // "Colors" and "Number of Colors" show the colours of the "Selected" mode.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;

 private:
  // The last "Colors" and "Number of Colors" seen; before the first change, "Keep" and 3.
  int shownMode = K3ObjectHairData::kKeep;
  int shownCount = 3;
};
