#pragma once
// Shape extrusion: every contour of a shape group extruded along -z, with an optional straight or
// rounded bevel on the front edge, a straight one on the back edge, and flat caps.
#include <cstdint>
#include <string>

#include "Effects3D/K3Object.h"

class KShapeGroup;
class KShapeList;

struct K3ObjectShapeExtrudeData {
  // Borrowed; filled by K3ObjectShapeCreate.
  KShapeGroup* shapeGroup = nullptr;
  bool capFront = false;
  bool capBack = false;
  float depth = 0.1f;
  int extrudeSteps = 1;
  // 0 straight, 1 bevel.
  int edgeType = 0;
  int bevelSteps = 4;
  bool bevelLock = false;
  float bevelWidth = 0.0f;
  float bevelHeight = 0.0f;
  float bevelRoundness = 0.0f;
  // 0 frontal, 1 along edge.
  int uvSide = 0;
  // 0 all shapes, 1 each shape, 2 absolute; stored, not read.
  int uvScale = 0;
  float normalsSmooth = 0.0f;
  float normalsSmoothAngle = 0.0f;

  // Steps at least 1; no bevel unless the edge type is 1; a locked bevel as high as wide; the
  // bevel at most half the depth high.
  void Init();
};

struct K3ObjectShapeCreateData {
  // Borrowed: the value of the "Shape" input.
  KShapeGroup* shape = nullptr;
  int type = 0;
  K3ObjectShapeExtrudeData extrusion;
};

// The largest number of steps along the depth ("Extrude Steps", "Bevel Steps") and of wall
// vertices, 4 x steps x shape points, a block may ask for.
constexpr int64_t kMaxShapeExtrudeSteps = 65536;
constexpr int64_t kMaxShapeExtrudeVertices = int64_t(1) << 22;

// Empty when the block's steps and wall vertices are within the bounds above; otherwise the
// failure message, naming the input that sets the count.
std::string K3ObjectShapeCreateCheck(const K3ObjectShapeCreateData& block);

// The solids of every shape list of the block's group (Init is run on the block first).
class K3ObjectShapeExtrude : public K3Object {
 public:
  explicit K3ObjectShapeExtrude(K3ObjectShapeExtrudeData& data);

 private:
  // One list's solid.
  K3ObjectShapeExtrude(const K3ObjectShapeExtrudeData& data, KShapeList& list);
  void ExtrudeList(KShapeList& list, const K3ObjectShapeExtrudeData& data);
};

// Empty without a shape; else the extrusion of the block's shape.
class K3ObjectShapeCreate : public K3Object {
 public:
  explicit K3ObjectShapeCreate(const K3ObjectShapeCreateData& block);
};
