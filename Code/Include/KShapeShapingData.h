#pragma once
// The settings that scale and twist the frames along a 3-D path (the tube tool's inputs). The
// block does not own its curve tables.
#include <cstdint>

class KLookUpTable;

class KShapeShapingData {
 public:
  int32_t degree = 3;
  bool parallel = true;     // parallel-transport frames rather than Frenet frames
  int32_t subdivision = 0;  // 0 global, 1 between points
  int32_t segments = 20;
  int32_t taperType = 0;  // 0 none, 1 linear, 2 curved, 3 custom
  float taperMinimum = 0.0f;
  float taperMaximum = 1.0f;
  KLookUpTable* taperCurve = nullptr;
  bool taperRelative = false;  // along the sampled range rather than the curve parameter
  int32_t twistType = 0;       // 0 none, 1 linear, 2 curved, 3 custom
  float twistStart = 0.0f;
  float twistEnd = 360.0f;
  KLookUpTable* twistCurve = nullptr;
  bool twistRelative = false;

  KShapeShapingData() = default;
};
