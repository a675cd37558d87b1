#pragma once
// The settings block of the small line integral convolution kit: a noise generator, the line
// length, which measure of the map image gives the field, and the mode. The constructor only
// sets values; the map, its size and the map image are set by whoever applies the block.
#include <cstdint>

#include "VXNoise.h"

class KImage;

class LicValues {
 public:
  VXNoise noise;
  float lineLength;
  float noiseCell;
  // 0 hue, 1 saturation, 2 lightness.
  uint8_t mapMode;
  // 1: lines follow the iso-lines of the map rather than its gradient.
  uint8_t perpendicular;
  // 1 image mode, 0 noise mode.
  uint8_t imageMode;
  int reserved;
  KImage* mapImage;
  uint8_t* map;
  int width;
  int height;

  LicValues();
};
