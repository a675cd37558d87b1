#pragma once
// The "Blur in Space" tool: converts the input into another colour space, blurs it with one of
// the host's blur filters and converts it back.
#include "KEffectThreads.h"
#include "KProcessNameType.h"

class KEffectBlurSpace : public KEffectThreads {
 public:
  bool lockXY = true;
  float blurSize = 1.0f;
  float blurSizeY = 1.0f;
  int space = 0;
  // The items of "Blur Filter" in their order.
  int filter = 1;
  int channels = 15;
  // Owned from F to Done.
  KImage* converted = nullptr;
  int blurCode = 0;
  float sizeX = 0.0f;
  float sizeY = 0.0f;

  KEffectBlurSpace();
  ~KEffectBlurSpace();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // False (the input passes) without a channel or with both sizes zero.
  bool Init(KImage* image) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;
};
