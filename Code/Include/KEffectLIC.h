#pragma once
// Line integral convolution as a threaded image effect carried without a menu entry: the image
// smeared along the iso-lines of its own brightness, by the engine KLic in one chunk.
#include "KEffectThreads.h"
#include "KLIC.h"

class KEffectLIC : public KEffectThreads {
 public:
  // "Type": 0 "LIC" (streamlines), 1 "DDA" (straight lines).
  int type = 0;
  // "Filter": "Box", "Smooth", "Astroid", "Triangle", "Other", "Hanning".
  int filter = 0;
  float length = 1.0f;
  // Declared and read nowhere.
  void* direction = nullptr;
  KLic lic;

  KEffectLIC();

  bool Init(KImage* source) override;
  int ThreadCount(int) override { return 1; }
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** destination) override { KEffectImage::Done(destination); }
};
