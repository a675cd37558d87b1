#pragma once
// The runner of position effects: one chunk a source row; every pixel through the effect's F
// with the source pixel at the same place and its position normalised to the destination
// (x / width, y / height / frame aspect), with optional pre-division and n x n sub-positions.
// Rows of plain four-channel pixels at one sample a pixel and without pre-division go through
// the effect's FRun instead, in runs.
#include <vector>

#include "KProcessImage.h"

class KEffectPosition;

class KProcessImagePosition : public KProcessImage {
 public:
  KProcessImagePosition(KImage* source, KImage** destination, KEffectPosition* effect, KProcessImageData& data);

  int GetThreadCount(int) override { return SourceHeight(); }
  void DoThread(int chunk, int pass) override;

 private:
  // x / width for every column x, the same on every row: made once, read by every chunk.
  std::vector<float> across;

  template <class P>
  void Row(int y, int columns) const;
  template <class P>
  void PlainRow(int y, int columns) const;
};
