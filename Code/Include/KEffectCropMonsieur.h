#pragma once
// The "Crop Monsieur" tool: cuts a rectangle of a given size out of the input, centred or around
// a chosen centre, with sub-pixel placement. Its inputs (centre, offsets, pixel size, normalised
// size) are kept consistent with each other while the user edits any of them. Sizes and offsets
// are in pixels of the full-resolution input.
#include <Dovado/Types.h>

#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectCropMonsieur : public KEffectPixel {
 public:
  enum Crop { kCentred = 0, kFree = 1 };
  enum Edges { kSolid = 0, kWrap = 1, kDuplicate = 2 };

  // ---- inputs
  int crop = kFree;
  KVector2 centre = KVector2(0.5f, 0.5f);
  int offsetX = 0;
  int offsetY = 0;
  int cropWidth = 640;
  int cropHeight = 480;
  float normalWidth = 1.0f;
  float normalHeight = 1.0f;
  int edges = kSolid;
  KColor fill = KColor(0.0f, 0.0f, 0.0f, 0.0f);
  int subPixel = 1;

  // ---- the full-resolution input size and the mirror of the user's values
  int W0 = 640;
  int H0 = 480;
  struct Mirror {
    KVector2 centre = KVector2(0.5f, 0.5f);
    float offsetX = 0.0f, offsetY = 0.0f;
    float width = 640.0f, height = 480.0f;
    float normalWidth = 1.0f, normalHeight = 1.0f;
  } mirror;

  // ---- per request
  float cropOffsetX = 0.0f;
  float cropOffsetY = 0.0f;
  Dovado::Pixel fillPixel;

  KEffectCropMonsieur();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Resize; }
  bool GetResize(int scale, int& width, int& height, float& xScale, float& yScale) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  template <class P>
  P Cut(int x, int y, const KImage& in, const P& filler) const;
};
