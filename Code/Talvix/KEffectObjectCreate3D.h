#pragma once
// Object Create 3D: places one primitive solid (cube, sphere, geodesic sphere, cylinder or torus)
// as a surface node.
#include "VXF_Create3D.h"

class KEffectObjectCreate3D : public KOperatorCreate3D {
 public:
  KEffectObjectCreate3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KEffectObjectCreate3D() override;
  uint32_t SizeOf() override { return sizeof(KEffectObjectCreate3D); }

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
