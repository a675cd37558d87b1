#pragma once
// Base of the 3-D creators' effects. Their parameters fill a plain block that the creator's
// surface data keeps and builds its mesh from; the effect itself builds nothing.
#include "Effects3D/KEffect3D.h"

class KEffectCreate3D : public KEffect3D {
 public:
  int ProcessType() override { return 14; }
  virtual bool F() { return false; }
  using KEffect3D::ProcessGeometry;
  virtual K3Object* ProcessGeometry() { return nullptr; }
};
