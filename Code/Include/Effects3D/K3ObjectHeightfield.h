#pragma once
// The heightfield generator: W x H elements over a rectangle, each a quad whose corner heights
// come from a "high" image, or a closed bar down to heights from a "low" image; the shared range
// settings let the elements appear one after another.
#include <vector>

#include "Effects3D/K3Object.h"
#include "KGrowData.h"
#include "KRange.h"
#include "KVector.h"

class KImage;

struct K3ObjectHeightfieldData {
  int randomSeed = 0;
  float width = 1.0f;
  float height = 1.0f;
  // Cells up follow cells across.
  bool lock = false;
  int cellsAcross = 10;
  int cellsUp = 10;
  // 0 squares, 1 bars, 2 cubes.
  int type = 0;
  // Borrowed: whoever fills the block keeps the images alive while the mesh is built.
  KImage* mapHigh = nullptr;
  KImage* mapLow = nullptr;
  // 0 red, 1 green, 2 blue, 3 alpha, 4 luminance.
  int highChannel = 4;
  int lowChannel = 4;
  float highScale = 1.0f;
  float lowScale = 1.0f;
  float highOffset = 0.0f;
  float lowOffset = 0.0f;
  float elementScaleX = 1.0f;
  float elementScaleY = 1.0f;
  // 0 centre, 1 offset, 2 position.
  int sampleType = 0;
  float sampleOffsetX = 0.0f;
  float sampleOffsetY = 0.5f;
  // Where the corners are sampled in the cell: top left, top right, bottom left, bottom right.
  KVector2 k0{0.0f, 0.1f};
  KVector2 k1{1.0f, 1.0f};
  KVector2 k2{0.0f, 0.0f};
  KVector2 k3{1.0f, 0.0f};
  KGrowData range;
  // Read by no step.
  KRange rangeFade{0.0f, 0.1f};
  KRange rangeScale{0.0f, 1.0f};

  // The lock, counts of at least 1, and the sample points of the sample type.
  void Init();
  void Use();
  // Gives the uses back and forgets the maps.
  void Recycle();
};

// Heights of a cell's corners k0 to k3: high h, low l.
struct K3HeightfieldStatus {
  float h[4] = {0, 0, 0, 0};
  float l[4] = {0, 0, 0, 0};
};

// The largest number of vertices a block may ask for.
constexpr double kMaxHeightfieldVertices = 8.0 * 1024.0 * 1024.0;
// The vertices a block asks for (in double: no count overflows).
double K3ObjectHeightfieldSize(const K3ObjectHeightfieldData& data);

class K3ObjectHeightfield : public K3Object {
 public:
  // Writes back what Init changes and forgets the maps once read. Above
  // kMaxHeightfieldVertices the mesh is empty.
  explicit K3ObjectHeightfield(K3ObjectHeightfieldData& data);

  void CreateMap(K3ObjectHeightfieldData& data);
  K3HeightfieldStatus& GetStatus(const K3ObjectHeightfieldData& data, int i, int j) {
    return status[size_t(j) * size_t(data.cellsAcross) + size_t(i)];
  }

 private:
  std::vector<K3HeightfieldStatus> status;
};
