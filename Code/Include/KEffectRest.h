#pragma once
// The "Rest" tool: lets the content of an image drop onto a floor line. Every column moves
// vertically so that the row where its content begins (searched from the bottom up, or from the
// top down) comes to lie on the line from "Floor Left" to "Floor Right"; columns without content
// take the shift of their neighbours.
#include <vector>

#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectRest : public KEffectPixel {
 public:
  enum Position { kUp = 0, kUnder = 1 };
  // Marks a column in which no content was found while the table is built.
  static constexpr float kNoContent = -12345.0f;

  // ---- inputs
  int channel = 4;
  float amount = 1.0f;
  KVector2 floorLeft = KVector2(0.25f, 0.5f);
  KVector2 floorRight = KVector2(0.75f, 0.5f);
  int position = kUp;

  // ---- per request: one vertical shift in pixels per column
  std::vector<float> shifts;

  KEffectRest();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  float ChannelValue(const KImage& in, int x, int y) const;
  // The shift of column x; false (and kNoContent) when the column has no content.
  bool ColumnShift(const KImage& in, int x, float& shift) const;
  // Columns without content take the shift of their neighbours: interpolated between the found
  // columns on both sides, copied from the one side that has one, 0 when no column has content.
  void FillEmptyColumns(const std::vector<bool>& found);
};
