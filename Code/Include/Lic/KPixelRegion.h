#pragma once
// A rectangle of an image read into or written from a buffer of 8-bit pixels.
#include "lic_color.h"

class KImage;

class KPixelRegion {
 public:
  // Filled by no operation; freed when set.
  uint8_t* buffer = nullptr;
  KImage* image = nullptr;
  int x = 0, y = 0, w = 0, h = 0;

  KPixelRegion() = default;
  ~KPixelRegion();
  KPixelRegion(const KPixelRegion&) = delete;
  KPixelRegion& operator=(const KPixelRegion&) = delete;

  void Init(KImage* image, int x, int y, int w, int h, bool dirty, bool shadow);
  // Copies the rectangle, clipped to the image, as rows of the clipped width one after the other:
  // the high byte of each 16-bit channel.
  void Get(rgbapixel8* out, int x, int y, int w, int h) const;
  // The reverse: each byte goes into the high byte of the 16-bit channel.
  void Set(const rgbapixel8* in, int x, int y, int w, int h);
  bool Next();
};
