#pragma once
// The tube generator: a profile (regular polygon, star or shape) swept along a smooth path fitted
// through up to 64 control points, placed by hand or generated with a fixed step and jitter,
// with taper and twist along the path and only a part of the path used if asked.
#include <cstdint>
#include <string>

#include "Effects3D/K3Object.h"
#include "KRange.h"
#include "KShapeArray3.h"
#include "KShapeShapingData.h"
#include "KVector.h"

class KShapeGroup;

struct K3ObjectTubeData {
  static constexpr int kMaxPoints = 64;

  // 0 polygon, 1 star, 2 custom shape.
  int profile = 0;
  // Borrowed: the "Shape" input, the custom profile.
  KShapeGroup* shape = nullptr;
  bool profileInvert = false;
  int profileSegments = 0;
  float radius = 0.1f;
  float additionalRadius = 0.0f;
  // Radians.
  float rotation = 0.0f;
  // Its taper and twist curves are borrowed like the shape.
  KShapeShapingData shaping;
  // 0 manual, 1 automatic, 2 from object (the manual points).
  int pointCreation = 0;
  int pointCount = 0;
  int pointJitterSeed = 0;
  KVector3 points[kMaxPoints];
  KVector3 pointOffset;
  KVector3 pointJitter;
  float pointJitterMultiplier = 0.0f;
  float smoothAngleProfile = 0.0f;
  // Read by no step.
  float smoothAnglePath = 0.0f;
  KRange range{0.0f, 1.0f};
  float rangeOffset = 0.0f;
  bool lockSegments = false;
};

// The largest number of path samples a block may ask for.
constexpr int kMaxTubeSamples = 65536;
// The largest number of vertices, (path samples + 1) x profile points, a block may ask for.
constexpr int64_t kMaxTubeVertices = int64_t(1) << 22;

// Empty when the block's path samples and profile points are within the bounds above; otherwise
// the failure message, naming the input that sets the count.
std::string K3ObjectTubeCheck(const K3ObjectTubeData& block);

class K3ObjectTube : public K3Object {
 public:
  // Writes the degree used back into the block. Empty below 2 points, when the fit fails, or
  // above kMaxTubeSamples path samples; point counts above 64 use 64.
  explicit K3ObjectTube(K3ObjectTubeData& block);

  KShapeArray3 path;
};
