#pragma once
// "Align 3D": moves each mesh so that a chosen point of its bounding box (per axis: -1 the
// minimum, 1 the maximum) lands on the centre, by the axis's amount.
#include "Effects3D/KEffect3D.h"
#include "KProcessNameType.h"

class KEffectAlign3D : public KEffect3D {
 public:
  KTransformation centre;
  KVector3 alignPosition;
  KVector3 alignAmount;
  bool alignX = false;
  bool alignY = true;
  bool alignZ = false;

  KEffectAlign3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // Triangles and quads.
  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
};
