#pragma once
// The "Canvas" tool: flips and turns the input by quarter turns, sets or swaps the pixel aspect,
// and crops or extends the canvas to a given size, centred or at an offset. Pixels outside the
// input are filled by a colour, by wrapping or by repeating the border.
#include <Dovado/Types.h>

#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectCanvas : public KEffectPixel {
 public:
  enum Rotation { kNoTurn = 0, kHalfTurn = 1, kQuarterCCW = 2, kQuarterCW = 3 };
  enum Aspect { kAspectKeep = 0, kAspectRotate = 1, kAspectInvert = 2, kAspectSet = 3 };
  enum Crop { kCropNone = 0, kCropCentred = 1, kCropFree = 2 };
  enum Edges { kSolid = 0, kWrap = 1, kDuplicate = 2 };

  // ---- inputs
  bool flipHorizontal = false;
  bool flipVertical = false;
  int rotation = kNoTurn;
  int aspect = kAspectRotate;
  KVector2 pixelAspect = KVector2(1.0f, 1.0f);
  int crop = kCropNone;
  bool maintainAspect = false;
  int offsetX = 0;
  int offsetY = 0;
  int cropWidth = 640;
  int cropHeight = 480;
  int edges = kSolid;
  KColor fill = KColor(0.0f, 0.0f, 0.0f, 0.0f);

  // ---- state
  int shownCrop = 0;
  int cropOffsetX = 0;
  int cropOffsetY = 0;
  Dovado::Pixel fillPixel;
  // The input's size, for the turns and flips.
  int inWidth = 0;
  int inHeight = 0;

  KEffectCanvas();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Resize; }
  bool GetResize(int scale, int& width, int& height, float& xScale, float& yScale) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  // The input position output pixel (x, y) shows; false when it lies outside and the fill
  // colour shows.
  bool SourceOf(int x, int y, int& sx, int& sy) const;
};
