#pragma once
// The "Matte Cleaner" tool: replaces isolated pixels that differ strongly from their neighbours by
// the neighbours' mean, in up to three passes over growing rings with thresholds from rough to
// fine; then finds the matte's edge zone through a blurred alpha, can take the alpha there from a
// softer matte, premultiply, and tint the edge zone for checking.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KRange.h"

class KEffectMatteCleaner : public KEffectPixel {
 public:
  static constexpr int kOffsets = 20;
  static const int OffsetX[kOffsets];
  static const int OffsetY[kOffsets];

  bool clean = true;
  float thresholds[3] = {0.5f, 0.75f, 1.0f};
  int size = 1;
  float edgeWidth = 2.0f;
  KRange range{0.25f, 0.75f};
  float softness = 0.25f;
  bool postMultiply = false;
  bool overlay = false;
  KColor overlayColour{1, 0, 0, 0.75f};
  KImage* softMatte = nullptr;

  KEffectMatteCleaner();
  ~KEffectMatteCleaner();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  bool m_Clean = true;
  bool m_UseSoft = false;
  float m_Scaled[3] = {0, 0, 0};
  KImage* m_Blurred = nullptr;
  KColor32 m_Overlay;

  void CleanPixel(int x, int y, const KImage& in, Dovado::Pixel& o) const;
};
