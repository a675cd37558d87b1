#pragma once
// Weave: a checkerboard of columns x rows cells that shows the source on one colour of the board
// and a second image on the other; cell (0, 0) shows the second image. Carried, not offered.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectWeave : public KEffectPixel {
 public:
  int columns = 16;
  int rows = 12;
  KImage* second = nullptr;

  KEffectWeave();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // Without a second image the source stands in for it (kept apart from `second`, which the
  // tool frees as its input after the request).
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  // (1, 0) on cells that show the source, (0, 1) on the others.
  void GetFraction(int x, int y, float& first, float& other) const;

 private:
  bool ShowsSource(int x, int y) const;
  const KImage* other = nullptr;
};
