#pragma once
// The "Border" tool: a drop shadow under the image and an inner shadow inside it. The pixel pass
// copies the input; Done composes the shadows on the request thread.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectBorder : public KEffectPixel {
 public:
  // One shadow's settings.
  struct Shadow {
    bool enabled = false;
    KVector2 centre{0.51f, 0.51f};
    bool lock = true;
    float sizeX = 5.0f;
    float sizeY = 5.0f;
    KColor colour{0, 0, 0, 0.75f};
  };

  float blendOriginal = 1.0f;
  Shadow drop;
  Shadow inner;
  int edges = 0;

  KEffectBorder();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  // The image moved to the shadow's centre, blurred, filled with its colour and masked by the
  // blurred alpha (inverted for the inner shadow), at the colour's alpha. Null when the host
  // cannot make the images.
  KImage* ShadowOf(const KImage& saved, const Shadow& shadow, bool invert) const;
};
