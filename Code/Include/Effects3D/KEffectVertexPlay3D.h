#pragma once
// "Vertex Play 3D": moves every vertex by an offset plus a seeded jitter, weighted by its range
// amount and by the region. A vertex's jitter depends only on the seed and its index.
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KGrowData.h"
#include "KProcessNameType.h"

struct K3ObjectVertexPlayData : K3ObjectGeneratorData {
  int seed = 0;
  KVector3 offset;
  KVector3 offsetJitter;
  KGrowData range;
};

class K3ObjectVertexPlay : public K3Object {
 public:
  explicit K3ObjectVertexPlay(K3ObjectVertexPlayData& data);
};

class KEffectVertexPlay3D : public KEffect3D {
 public:
  K3ObjectVertexPlayData data;

  KEffectVertexPlay3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
};
