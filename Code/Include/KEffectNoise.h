#pragma once
// The "Noise" tool: seeded noise by position (blocks or a grid of cells, random values or chosen
// colours) or by the pixel's own value (seeded random numbers or a fixed hash), replacing the
// pixel or added to or subtracted from it. Every pixel seeds a generator of its own the way
// the shared random numbers are seeded, so a frame comes out the same at any thread count.
#include "KColor.h"
#include "KEffectPixel.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectNoise : public KEffectPixel {
 public:
  static constexpr int kColours = 64;
  enum Base { kPosition = 0, kColor = 1 };
  enum Combine { kReplace = 0, kAdd = 1, kSubtract = 2 };
  enum NoiseType { kRandom = 0, kHash = 1 };
  enum Size { kPixel = 0, kGrid = 1 };
  enum Channel { kLumin = 4, kEach = 5 };

  int seed = 0;
  int seedOffset = 0;
  int base = kPosition;
  int combine = kReplace;
  int channel = kLumin;
  int noiseType = kHash;
  int size = kPixel;
  int sizeX = 1;
  int sizeY = 1;
  int colorsType = 0;
  int colorCount = 3;
  KColor colours[kColours];

  KEffectNoise();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;

 private:
  KString m_Labels[kColours];
  int m_CachedBase = kPosition;
  int m_CachedCount = 3;
  int m_CachedColors = 0;

  void PositionNoise(int x, int y, float n[4]) const;
  void ColourNoise(const Dovado::FltPixel& p, float n[4]) const;
};
