#pragma once
// The "Channel Shifter" tool: moves, scales, turns and blurs the red, green, blue and alpha
// channels independently, each from its own transformed copy of the input mixed with the input,
// then moves, scales, turns and blurs the whole result once more ("All").
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KString.h"
#include "KVector.h"

class KEffectChannelShifter : public KEffectPixel {
 public:
  static constexpr int kPages = 5;

  // One page's inputs: page 0 "All", then red, green, blue and alpha.
  struct Page {
    float blend = 1.0f;
    bool lockBlur = true;
    float blurX = 0.0f;
    float blurY = 0.0f;
    KVector2 axis{0.5f, 0.5f};
    KVector2 centre{0.5f, 0.5f};
    float angle = 0.0f;
    bool lockSize = true;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
  };

  float overall = 1.0f;
  Page pages[kPages];
  int edges = 0;

  KEffectChannelShifter();
  ~KEffectChannelShifter();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  // A page's settings scaled by "Overall Effect" towards the neutral ones.
  struct Derived {
    float keep, blurX, blurY, angle, sizeX, sizeY;
    KVector2 centre, axis;
  };

  KString* m_Labels[10] = {};
  Derived m_Derived[kPages] = {};
  KImage* m_Channels[4] = {};

  void Derive();
  // The page's transform and blur of image (channels: the blur's channel mask); null when the
  // host cannot make the image.
  KImage* Shifted(const KImage& image, int page, int channels) const;
  void Release();
};
