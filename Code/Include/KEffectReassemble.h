#pragma once
// The "Reassemble" tool: builds a new image of a chosen size out of up to 64 rectangles cut from
// the input. Each region stretches a source rectangle onto a destination rectangle, each anchored
// at one of its corners; a higher-numbered region wins where they overlap, and what no region
// covers stays transparent black. Sizes and positions are in full-resolution pixels.
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectReassemble : public KEffectPixel {
 public:
  static constexpr int kRegions = 64;
  static constexpr int kLabelsPerRegion = 12;
  enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

  struct Region {
    int sourceCorner = kTopLeft;
    int sourceX = 50, sourceY = 50, sourceWidth = 50, sourceHeight = 50;
    int destinationCorner = kTopLeft;
    int destinationX = 50, destinationY = 50;
    int destinationSize = 0;
    int destinationWidth = 50, destinationHeight = 50;
    // Derived in Init: source origin, destination box (right and high exclusive), stretch.
    int sourceLeft = 0, sourceLow = 0;
    int left = 0, right = 0, low = 0, high = 0;
    float stretchX = 1.0f, stretchY = 1.0f;
  };

  // ---- inputs
  int outWidth = 640;
  int outHeight = 480;
  int regionCount = 1;
  Region regions[kRegions];

  int regionsShown = 1;

  KEffectReassemble();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Resize; }
  bool GetResize(int scale, int& width, int& height, float& xScale, float& yScale) override;
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  KString labels[kRegions][kLabelsPerRegion];

  int Count() const;
  template <class P>
  P Gather(int x, int y, const KImage& in) const;
};
