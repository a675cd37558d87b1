#pragma once
// The runner of pixel effects: one chunk a destination row, every destination pixel from the
// effect's F (integer images) or FFlt (float images). Channels switched off keep the source's
// value.
#include "KProcessImage.h"

class KEffectPixel;

class KProcessImagePixel : public KProcessImage {
 public:
  KProcessImagePixel(KImage* source, KImage** destination, KEffectPixel* effect, KProcessImageData& data);

  int GetThreadCount(int) override { return DestinationHeight(); }
  void DoThread(int chunk, int pass) override;

 private:
  template <class P>
  void Row(int y, bool partial) const;
};
