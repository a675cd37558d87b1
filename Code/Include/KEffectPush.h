#pragma once
// The "Push" tool: shifts the input by a fraction of its size with wrap-around, and shows a
// second image, the deformation map, in every other tile of the checkerboard of repeats.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectPush : public KEffectPixel {
 public:
  // ---- inputs
  float pushX = 0.0f;
  float pushY = 0.0f;
  KImage* deformation = nullptr;

  // ---- per request: the shift in pixels
  float dx = 0.0f;
  float dy = 0.0f;

  KEffectPush();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

  // The image tile (fx, fy) lies in: the input on even tiles, the deformation map on odd ones.
  bool OddTile(float fx, float fy) const;

 private:
  template <class P>
  P Pushed(int x, int y, const KImage& in) const;
};
