#pragma once
// "Objectify 3D": transforms and fades whole meshes, or each element of a mesh, by how far their
// reference point lies inside the region; the transform acts about the mesh's own frame.
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KProcessNameType.h"

struct K3ObjectObjectifyData : K3ObjectGeneratorData {
  enum Grouping { kByObject = 0, kByElement = 1 };
  int grouping = kByObject;
  float objectOpacity = 1.0f;
  // Declared; no step reads it.
  float overallTransformation = 1.0f;
  KTransformation transform;
  // Declared; no step reads them.
  KTransformation transformJitter;
  int transformJitterSeed = 0;
  KVector3 elementReference;
};

class K3ObjectObjectify : public K3Object {
 public:
  explicit K3ObjectObjectify(K3ObjectObjectifyData& data);
};

class KEffectObjectify3D : public KEffect3D {
 public:
  K3ObjectObjectifyData data;

  KEffectObjectify3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
};
