#pragma once
// "Kill 3D": removes polygons one by one along a range and inside a region, shrinking them
// toward their centre and fading them on the way. Every kept corner becomes a vertex of its own.
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KGrowData.h"
#include "KProcessNameType.h"

struct K3ObjectKillData : K3ObjectGeneratorData {
  float deadOpacity = 0.0f;
  float deadScale = 1.0f;
  KGrowData range;
};

class K3ObjectKill : public K3Object {
 public:
  explicit K3ObjectKill(K3ObjectKillData& data);
};

class KEffectKill3D : public KEffect3D {
 public:
  K3ObjectKillData data;

  KEffectKill3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
};
