#pragma once
// "Tool 3D": welds vertices, smooths and flips normals of every mesh. The "Region" input takes no
// part: the operations act on the whole mesh.
#include "Effects3D/K3ObjectGeneratorData.h"
#include "Effects3D/KEffect3D.h"
#include "KProcessNameType.h"

struct K3ObjectToolData : K3ObjectGeneratorData {
  bool weld = false;
  int weldMeasure = 0;
  float weldDistance = 0.0001f;
  bool smooth = false;
  float smoothAngle = 10.0f;
  float smoothAmount = 1.0f;
  bool flip = false;
};

// The output mesh, built whole by the constructor.
class K3ObjectTool : public K3Object {
 public:
  explicit K3ObjectTool(K3ObjectToolData& data);
};

class KEffectTool3D : public KEffect3D {
 public:
  K3ObjectToolData data;

  KEffectTool3D();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  int GetTypes() override { return 12; }
  K3Object* ProcessGeometry(K3Object* mesh) override;
};
