#pragma once
// The runner of colour effects: one chunk a source row, every pixel through the effect's F, with
// optional pre-division by alpha and n x n super-sampling of the source around the pixel.
#include "KProcessImage.h"

class KEffectColor;

class KProcessImageColor : public KProcessImage {
 public:
  KProcessImageColor(KImage* source, KImage** destination, KEffectColor* effect, KProcessImageData& data);

  int GetThreadCount(int) override { return SourceHeight(); }
  void DoThread(int chunk, int pass) override;

 private:
  template <class P>
  void Row(int y, int columns) const;
  template <class P, bool PreDivide, bool AllChannels>
  void RowOf(int y, int columns) const;
  template <class P>
  void RowSuperSampled(int y, int columns) const;
};
