#pragma once
// The settings of Data Create 3D: a data set turned into a point cloud.
#include "Effects3D/K3ObjectData.h"
#include "Effects3D/KEffectCreate3D.h"

class KEffectDataCreate3D : public KEffectCreate3D {
 public:
  // The target of every parameter; copied into the surface data.
  K3ObjectDataData block;

  KEffectDataCreate3D();
};
