#pragma once
// The runner of colour effects: one chunk a source row, every pixel through the effect's F, with
// optional pre-division by alpha and n x n super-sampling of the source around the pixel.
//
// Plain rows of a few effects the runner knows call their F without the virtual dispatch. On
// 16-bit images some of them map each channel through a function of one channel code (or of one
// code shared by all four): for those, a first pass tabulates F over the 65,536 codes and the rows
// then look their results up, which gives F's results at a fraction of the cost.
#include <cstdint>
#include <vector>

#include "KProcessImage.h"

class KEffectColor;

class KProcessImageColor : public KProcessImage {
 public:
  KProcessImageColor(KImage* source, KImage** destination, KEffectColor* effect, KProcessImageData& data);

  int GetStepCount() override { return tableKey == kNoTable ? 1 : 2; }
  int GetThreadCount(int pass) override;
  void DoThread(int chunk, int pass) override;

  // What a 16-bit result channel depends on when the rows look F up in a table.
  enum TableKey {
    kNoTable,
    kOwnChannel,  // each channel on its own code
    kRedCode,     // all four on red's, green's, blue's or alpha's code
    kGreenCode,
    kBlueCode,
    kAlphaCode,
    kLightness  // all four on (max(r, g, b) + min(r, g, b)) / 2
  };

 private:
  // A pass of tabulating F, a slice of codes a chunk, before the rows.
  void TabulateSlice(int slice);
  bool TableRow(int y, int columns) const;
  template <class P>
  void Row(int y, int columns) const;
  template <class P, bool PreDivide, bool AllChannels>
  void RowOf(int y, int columns) const;
  template <class P>
  void RowSuperSampled(int y, int columns) const;

  TableKey tableKey = kNoTable;
  // Four clamped result channels a code, filled by the first pass.
  std::vector<uint16_t> table;
};
