#pragma once
// The "Clean Edges" tool: replaces a border of given widths on the four sides of the image, by a
// solid colour or by repeating the nearest pixel of the inner rectangle. Widths are in
// full-resolution pixels.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectCleanEdges : public KEffectPixel {
 public:
  enum Lock { kAllSides = 0, kPairs = 1, kNone = 2 };
  enum Type { kSolid = 0, kDuplicate = 1 };

  // ---- inputs
  int lock = kAllSides;
  int pixelsLeft = 10, pixelsRight = 10, pixelsTop = 10, pixelsBottom = 10;
  int type = kDuplicate;
  KColor color = KColor(0.0f, 0.0f, 0.0f, 0.0f);

  // ---- per request: the border widths at the request's resolution
  int left = 0, right = 0, top = 0, bottom = 0;
  KColor32 color32;

  KEffectCleanEdges();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  // The pixel that output (x, y) shows; false for the solid colour.
  bool SourceOf(int x, int y, int& sx, int& sy) const;
};
