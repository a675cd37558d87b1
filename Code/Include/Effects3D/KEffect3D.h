#pragma once
// Algorithm bases of the 3-D tools. KEffect3D rewrites meshes: it names the host primitive kinds
// it wants (type mask: 4 triangles, 8 quads), the materials it writes, whether its result may be
// cached over time, and turns one mesh into another. KEffectDuplicate3D only places copies of the
// incoming scene: per request it returns placement records.
#include <string>

#include "Effects3D/K3Object.h"
#include "KEffect.h"
#include "KVector.h"

class KEffect3D : public KEffect {
 public:
  // Whether the result may be cached over time; set by the effect, read through GetCachable.
  bool cachable = true;
  // Why the step cannot be done, or empty; the operator clears it before a request and fails the
  // request with it afterwards.
  std::string failure;

  KEffect3D() = default;

  int ProcessType() override { return 13; }
  virtual int GetTypes() { return 0; }
  virtual int GetMaterialCount() { return 0; }
  // "Material1", "Material2", ... for index 0, 1, ...; "Material" outside 0 to 63.
  virtual const char* GetMaterialName(int index);
  virtual bool GetCachable() { return cachable; }
  // The mesh to put in place of mesh: mesh itself, or a new one the caller then owns.
  virtual K3Object* ProcessGeometry(K3Object* mesh) { return mesh; }
};

// One placement of a copy of the scene.
struct K3ObjectTransform {
  bool active = false;
  KMatrix4 matrix;
  float time = 0.0f;
};

class KEffectDuplicate3D : public KEffect3D {
 public:
  int ProcessType() override { return 16; }
  // Stores an array of records made with new[] (the caller deletes it with delete[]) and returns
  // their count; the base stores null and returns 0.
  virtual int F(K3ObjectTransform** records, float time);
  // The input named when the copies would make more scene nodes than a request may.
  virtual const char* CountInput() const { return "SceneInput"; }
};
