#pragma once
// The packing engine: scatters items (circles, squares, diamonds or the footprint of a shape
// image) over the free area of an image so that no two overlap, each as large as the space
// allows within a size range, and keeps the result as a list of item records. It is a member of
// the algorithm of every tool that packs: the owner calls ParameterListAdd from its constructor,
// then Init and Grow for each request, reads the items, and calls Done when the request ends.
#include <vector>

#include "KColor.h"
#include "KGrowData.h"
#include "KImageMap.h"
#include "KVector.h"

class KImage;
class KParameterList;

// One placed item.
struct KEffectPackShape {
  // The centre as pixel column / (width - 1) and row / (height - 1).
  KVector2 position;
  // Half-extent: x in image widths, y the height extent Grow derives from x.
  KVector2 size;
  KColor colour;
};

class KEffectPackData {
 public:
  enum ShapeType { kCircle = 0, kSquare = 1, kDiamond = 2, kShapeImage = 3 };
  enum ColourMode { kSolid = 0, kImage = 1, kExternal = 2 };
  enum AspectType { kConstant = 0, kSpherical = 1 };

  int seed = 0;
  int channel = 3;
  int shapeType = kCircle;
  int maximumElements = 1000;
  float sizeMinimum = 0.0f;
  float sizeMaximum = 0.1f;
  float sizeAdd = 0.0f;
  float sizeMultiply = 1.0f;
  bool sizeMinimumMapped = false;
  bool sizeMaximumMapped = false;
  // Declared only: items are drawn unrotated.
  float jitterAngle = 0.0f;
  int jitterAngleStep = 0;
  int colourMode = kSolid;
  // 0 maximum, 1 add, 2 difference (labelled "Multiply"), 3 screen.
  int overlapMode = 0;
  KColor shapeColour{1.0f, 1.0f, 1.0f, 1.0f};
  int aspectType = kConstant;
  float aspect = 1.0f;
  KImage* shapeImage = nullptr;
  // Declared only.
  KImage* colourMapImage = nullptr;
  int superSampling = 1;
  KGrowData grow;
  KImageMapIterator order;
  // Owned; created by Init, deleted by Done.
  KImageMap* occupancy = nullptr;
  KImageMap* shapeMap = nullptr;
  std::vector<KEffectPackShape> items;

  KEffectPackData() = default;
  ~KEffectPackData() { Done(); }
  KEffectPackData(const KEffectPackData&) = delete;
  KEffectPackData& operator=(const KEffectPackData&) = delete;

  // Appends the packing inputs to list.
  void ParameterListAdd(KParameterList& list);
  // Builds the item list for image (not null): the seed's random pixel order, each free pixel
  // taking the largest item that fits there.
  void Init(KImage* image);
  // Final sizes and colours; aspect is the image's frame aspect (1 where there is none).
  void Grow(float frameAspect);
  void AddShape(KImage* image, const KVector2i& pixel, int radius);
  // Frees the maps; the items stay until the next Init.
  void Done();
  // The shape drawn for this request: circles stand in for a missing or too small footprint.
  int ShapeTypeUsed() const { return m_ShapeType; }

 private:
  // The shape type used by this request: a missing or too small footprint gives circles.
  int m_ShapeType = kCircle;
  float ChannelValue(KImage* image, const KVector2i& p) const;
};
