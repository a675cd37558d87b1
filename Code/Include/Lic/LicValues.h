#pragma once
// The settings block of the small line integral convolution kit: a noise generator, the line
// length, which measure of the map image gives the field, and the mode. The constructor only
// sets values; the map, its size and the map image are set by whoever applies the block.
//
// Apply smears the source along the iso-lines of the map (image mode), or darkens the source's
// colour by gradient noise integrated along them (noise mode), one pixel after the other.
#include <cstdint>

#include "KVector.h"
#include "VXNoise.h"

class KImage;

// A colour of four floats, nominally 0..1; add, mul and clamp touch r, g and b only.
struct rgbpixel {
  float r, g, b, a;
};

void rgb_add(rgbpixel* a, const rgbpixel* b);
void rgb_mul(rgbpixel* a, float f);
void rgb_clamp(rgbpixel* a);
void set_color(rgbpixel* a, float r, float g, float b);
// The pixel with each 16-bit channel divided by 65535.
rgbpixel peek(const KImage* image, int x, int y);
// Each channel times 65535, truncated (clamped to 0..65535 first); outside the image nothing.
void poke(KImage* image, int x, int y, const rgbpixel* p);

class LicValues {
 public:
  VXNoise noise;
  float lineLength;
  float noiseCell;
  // 0 hue, 1 saturation, 2 lightness; any other value gives a map of 0.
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

  int PeekMap(int x, int y) const;
  // Sobel gradient of the map, left minus right and top minus bottom; outside the map counts 0.
  KVector2 Grad(int x, int y) const;
  void GetPixel(const KImage* image, rgbpixel* out, float x, float y) const;
  void LIC_Image(const KImage* src, int x, int y, float dx, float dy, rgbpixel* out) const;
  // Fills map (width x height bytes) with the measure of the image; pixels the image does not
  // have count as 0.
  void CreateMap(const KImage* image, int mode);
  void Apply(const KImage* src, KImage* dst);
};
