#pragma once
// A per-pixel effect carried without a menu entry: its one chapter is "Clouds" and every output
// pixel is the input pixel at the same place.
#include "KEffectPixel.h"

class KEffectClouds : public KEffectPixel {
 public:
  KEffectClouds();

  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  // Float images pass through as floats, so the pixel comes out as it went in at either depth.
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
};
