#pragma once
// "rImage": a channel of the "Image" input over the unit square of region-space x and y,
// extruded along z. The region reads a grid of samples while it is built and keeps no
// reference to the image.
#include "Effects3D/KEffectRegion3DCreate.h"
#include "KProcessNameType.h"

class KImage;

class KEffectRegion3DImage : public KEffectRegion3DCreate {
 public:
  // The request's wrapper of the "Image" input, or null.
  KImage* image = nullptr;
  int channel = 4;
  int mapping = 0;
  int outside = 0;
  // "Full" or "Sampled": the region is built from the sampled grid either way.
  int resolution = 0;
  int samplingHorizontal = 32;
  int samplingVertical = 32;
  bool interpolation = false;

  KEffectRegion3DImage();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KRegion3D* FRegion3D() override;
};
