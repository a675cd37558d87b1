#pragma once
// The world-position generator: an image whose pixels carry positions, sampled on a W x H grid,
// as one small square at each sample ("Fragments") or as a connected mesh of quads around the
// samples ("Mesh"), whose too large quads are coloured 0.
#include <vector>

#include "Effects3D/K3Object.h"

class KImage;
namespace Dovado {
struct FltPixel;
}

struct K3ObjectWorldSpaceData {
  // 0 automatic, 1 custom; read by no step.
  int subdivisions = 0;
  // 0 fragments, 1 mesh.
  int type = 0;
  int cellsAcross = 32;
  int cellsUp = 32;
  float fragmentSize = 0.1f;
  // Borrowed: whoever fills the block keeps the image alive while the mesh is built.
  KImage* positionMap = nullptr;
  int channelX = 0;
  int channelY = 1;
  int channelZ = 2;
  bool invertX = false;
  bool invertY = false;
  bool invertZ = false;
  float scaleScene = 1.0f;
  // 0 absolute, 1 relative, 2 median.
  int clipType = 0;
  float clipRelative = 0.25f;
  float clipAbsolute = 10.0f;

  // Raises the sample counts to at least 2.
  void Init();
  void Use();
  // Gives the use back and forgets the map.
  void Recycle();
};

struct K3WSStatus {
  KVector3 p, a, b, c, d, centre;
  float size = 0.0f;
};

// The largest sample count (W x H) a block may ask for.
constexpr double kMaxWorldSpaceSamples = 4.0 * 1024.0 * 1024.0;

// (invert ? -scale : scale) x the channel: 0 red, 1 green, 2 blue, 3 to 5 the world-position x,
// y and z; any other number red.
float GetChannel(const Dovado::FltPixel& pixel, int channel, bool invert, float scale);

class K3ObjectWorldSpace : public K3Object {
 public:
  // Writes back the counts raised to 2, and forgets the map once read. Without a map, or above
  // kMaxWorldSpaceSamples samples, the mesh is empty.
  explicit K3ObjectWorldSpace(K3ObjectWorldSpaceData& data);

  void CreateMap(K3ObjectWorldSpaceData& data);
  K3WSStatus& GetStatus(const K3ObjectWorldSpaceData& data, int i, int j) {
    return status[size_t(j) * size_t(data.cellsAcross) + size_t(i)];
  }

 private:
  std::vector<K3WSStatus> status;
};
