#pragma once
// The "Map Filter" tool: convolves the image with a kernel taken from a second image, the map.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KOffsets;

class KEffectMapFilter : public KEffectPixel {
 public:
  bool resizeMap = true;
  int mapWidth = 50;
  int mapHeight = 50;
  int channel = 4;
  float angle = 0.0f;
  KVector2 centre{0.5f, 0.5f};
  KImage* map = nullptr;
  int edges = 0;

  KEffectMapFilter();
  ~KEffectMapFilter();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  KOffsets* m_Kernel = nullptr;

  // The sample position of a kernel entry by the edge mode; false when it is skipped.
  bool Place(int& x, int& y) const;
  template <class Pixel, class Sum>
  Pixel Mean(int x, int y, KImage* in) const;
};
