#pragma once
// What every scene-tool generator block starts with: the borrowed input mesh, and the borrowed
// region with its flag. A scene tool stores the mesh in its block and builds a new mesh from the
// block; the flag says whether the region takes part.
#include <vector>

class K3Object;
class KRegion3D;
struct KGrowData;

struct K3ObjectGeneratorData {
  K3Object* input = nullptr;
  KRegion3D* region = nullptr;
  bool regionFlag = false;

  // The flag is on when a region of a type other than none is connected.
  void PreProces();
  // The region's membership at the point, 1 without a region.
  float Weight(float x, float y, float z) const;
};

// The range amount of each of n elements in mesh order: v_max while it is below 1, else
// 1 - v_min, so that with "Range Min" 0 and "Range Max" 1 every element counts 1.
std::vector<float> K3RangeAmounts(int n, const KGrowData& range);
