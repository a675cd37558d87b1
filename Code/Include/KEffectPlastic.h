#pragma once
// The "Plastic" tool: blurs the image, reads a channel as a bump map, lights it with a distant or
// point light and lays a highlight colour over the image where the light falls in a range.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KRange.h"
#include "KVector.h"

class KLookUpTable;

class KEffectPlastic : public KEffectPixel {
 public:
  enum Combine { kMerge = 0, kAdd = 1, kHighlights = 2 };

  int quality = 3;
  int bumpChannel = 4;
  bool lock = true;
  float sizeX = 12.0f;
  float sizeY = 12.0f;
  float bumpHeight = 0.5f;
  KRange range{0.9f, 1.0f};
  KColor colour{1, 1, 1, 1};
  int combine = kMerge;
  KLookUpTable* shape = nullptr;
  int lightType = 0;
  KVector2 position{0.4f, 0.4f};
  float lightHeight = 0.5f;

  KEffectPlastic();
  ~KEffectPlastic();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // The highlight strength of a light term f over the range, 0 to 1; a range whose ends meet is
  // a step at that value.
  static float Strength(float f, const KRange& range);

 private:
  KColor32 m_Colour;
  KVector3 m_Light{0.0f, 0.0f, 0.0f};
  KImage* m_Blurred = nullptr;

  float Highlight(int x, int y) const;
};
