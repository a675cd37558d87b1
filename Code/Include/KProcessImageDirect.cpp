#include "KProcessImageDirect.h"

#include <cmath>

#include "KEffectWarp.h"
#include "KImage.h"

KProcessImageDirect::KProcessImageDirect(KImage* sourceImage, KImage** destinationSlot, KEffectImage* imageEffect,
                                         KProcessImageData& settings)
    : KProcessImageWarp(sourceImage, destinationSlot, imageEffect, settings) {}

namespace {

// The normalised position of index i of n; a single row or column sits at 0.
float Normalised(int i, int n) { return n > 1 ? float(i) / float(n - 1) : 0.0f; }

// The destination index of a normalised position; NaN and far-off values land outside.
bool ToIndex(float scaledUnit, int n, int& index) {
  const double v = std::floor(double(scaledUnit) + 0.5);
  if (!(v >= 0.0 && v < double(n))) return false;
  index = int(v);
  return true;
}

}  // namespace

template <typename PixelType>
void KProcessImageDirect::Carry(KImage* out, KEffectWarp* warp) const {
  PixelType p;
  for (int y = 0; y < height; ++y) {
    const float v = Normalised(y, height);
    for (int x = 0; x < width; ++x) {
      // A source smaller than the destination reads as transparent black beyond its edges.
      source->GetPixelB(x, y, p);
      KVector2 mapped(0.0f, 0.0f);
      warp->F(mapped, KVector2(Normalised(x, width), v));
      int px = 0, py = 0;
      if (ToIndex(float(width - 1) * mapped.x, width, px) && ToIndex(float(height - 1) * mapped.y, height, py))
        out->SetPixel(px, py, p);
    }
  }
}

void KProcessImageDirect::DoThread(int, int) {
  KImage* out = Destination();
  if (!out) return;
  out->Clear();
  // The skip flag is not tested: the runner carries the image in full either way.
  auto* warp = dynamic_cast<KEffectWarp*>(effect);
  if (!warp || !source) return;
  if (out->IsFloat())
    Carry<Dovado::FltPixel>(out, warp);
  else
    Carry<Dovado::Pixel>(out, warp);
}
