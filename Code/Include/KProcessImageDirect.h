#pragma once
// A forward-mapping warp runner: every source pixel is carried to the destination pixel that the
// effect's F names for its normalised position. One pass of one chunk; later source pixels
// (row by row, left to right) overwrite earlier ones, and pixels nothing reaches stay
// transparent black.
#include "KProcessImageWarp.h"

class KEffectWarp;

class KProcessImageDirect : public KProcessImageWarp {
 public:
  KProcessImageDirect(KImage* source, KImage** destination, KEffectImage* effect, KProcessImageData& data);

  void DoThread(int chunk, int pass) override;

 private:
  template <typename PixelType>
  void Carry(KImage* out, KEffectWarp* warp) const;
};
