#pragma once
// The "Pixel Region" tool: fills up to 64 rectangles with a colour each, the tool's common
// colour or a colour of the region's own; a higher-numbered region wins where they overlap.
// Positions and sizes are in full-resolution pixels.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectPixelRegion : public KEffectPixel {
 public:
  static constexpr int kRegions = 64;
  static constexpr int kLabelsPerRegion = 8;

  struct Region {
    int corner = 0;
    int x = 50, y = 50, width = 50, height = 50;
    int colorType = 0;
    KColor color = KColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Derived in Init: the box (right and high exclusive) and the colour it paints.
    int left = 0, right = 0, low = 0, high = 0;
    KColor32 color32;
  };

  // The id of region k's colour: "RC00" stepped k times in its third character.
  static constexpr uint32_t ColorId(int k) { return 0x52433030u + 256u * uint32_t(k); }

  // ---- inputs
  int regionCount = 1;
  KColor color = KColor(1.0f, 1.0f, 1.0f, 1.0f);
  Region regions[kRegions];

  KColor32 color32;

  KEffectPixelRegion();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  KString labels[kRegions][kLabelsPerRegion];

  int Count() const;
  // The last region covering (x, y), or -1.
  int RegionAt(int x, int y) const;
};
