#pragma once
// The runner of position effects: one chunk a source row; every pixel through the effect's F
// with the source pixel at the same place and its position normalised to the destination
// (x / width, y / height / frame aspect), with optional pre-division and n x n sub-positions.
#include "KProcessImage.h"

class KEffectPosition;

class KProcessImagePosition : public KProcessImage {
 public:
  KProcessImagePosition(KImage* source, KImage** destination, KEffectPosition* effect, KProcessImageData& data);

  int GetThreadCount(int) override { return SourceHeight(); }
  void DoThread(int chunk, int pass) override;

 private:
  template <class P>
  void Row(int y, int columns) const;
  template <class P>
  void PlainRow(int y, int columns) const;
};
