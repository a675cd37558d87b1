#pragma once
// The "Cut and Bleed" tool: cuts the image along the edge of a cutting image and lets a blurred
// copy of the image, or a colour, bleed in a band on both sides of the cut.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KEffectCutAndBleed : public KEffectPixel {
 public:
  KImage* cutting = nullptr;
  int channel = 3;
  bool invert = false;
  float blendOriginal = 1.0f;
  float cutOriginal = 1.0f;
  bool lock = true;
  float innerWidth = 5.0f;
  float outerWidth = 5.0f;
  float bleedWidth = 5.0f;
  float brightness = 1.0f;
  int colorType = 1;
  KColor colour{0.5f, 0.75f, 1.0f, 1.0f};

  KEffectCutAndBleed();
  ~KEffectCutAndBleed();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  KImage* m_Bleed = nullptr;
  KImage* m_Cut = nullptr;
  KImage* m_Inner = nullptr;
  KImage* m_Outer = nullptr;

  void Release();
  float ChannelOf(const KImage& image, int x, int y) const;
};
