#pragma once
// Cut 3D: cuts every geometry of the incoming scene with one plane placed in world space (its
// normal is the placement's z axis) and keeps the part on the positive side.
#include <Dovado/Operator3D.h>
#include <Dovado/Registry.h>

#include "KVector.h"

class KEffectCut3D : public Dovado::SceneGeometryOperator3D {
 public:
  KEffectCut3D(const Dovado::Registry* reg, const Dovado::ScriptVal& table, const Dovado::TagList& tags);
  ~KEffectCut3D() override;
  uint32_t SizeOf() override { return sizeof(KEffectCut3D); }

  bool HandleEvent(const Dovado::ID& event, void* data, Dovado::TagList& tags) override;
  bool PreProcessScene(Dovado::Request* req) override;
  Dovado::Geometry3D* ProcessGeometry(Dovado::Geometry3D* geometry) override;

  // Places the cutting plane; set per request.
  KTransformation transformation;
  // Offset x, y, z, rotation order, rotation x, y, z.
  Dovado::Input* inputs[7] = {};

  static Dovado::ID ClassID;
  static Dovado::Registry Reg;
};
