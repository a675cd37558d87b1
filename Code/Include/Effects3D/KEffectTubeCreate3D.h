#pragma once
// The settings of Tube Create 3D: a profile swept along a path through up to 64 points.
#include "Effects3D/K3ObjectTube.h"
#include "Effects3D/KEffectCreate3D.h"
#include "KString.h"

class KEffectTubeCreate3D : public KEffectCreate3D {
 public:
  // The target of every parameter; copied into the surface data.
  K3ObjectTubeData block;
  KString pointLabels[K3ObjectTubeData::kMaxPoints];
  // What AffectInputs remembers.
  int rememberedCreation = 0;
  int rememberedCount = 5;

  KEffectTubeCreate3D();
  // "Point Creation" and "Point Count" show the manual points in use.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
};
