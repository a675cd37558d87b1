#pragma once
// The "Offset" tool: displaces every pixel by amounts read from the channels of a second image,
// the "Deformation map"; black and white of the chosen channel give the two ends of each offset.
#include "KEffectWarp.h"
#include "KProcessNameType.h"

class KImage;

class KEffectOffset : public KEffectWarp {
 public:
  float scale = 1.0f;
  int horizontalSource = 4;
  float horizontalBlack = 0.0f;
  float horizontalWhite = 0.0f;
  int verticalSource = 4;
  float verticalBlack = 0.0f;
  float verticalWhite = 0.0f;
  KImage* map = nullptr;

  KEffectOffset();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  bool F(KVector2& source, const KVector2& destination) override;

  // The value a displacement reads from a pixel: 0 red, 1 green, 2 blue, 3 alpha, any other the
  // lightness (the mean of the smallest and largest of red, green and blue, in integers).
  static int ChannelValue(const Dovado::Pixel& p, int channel);

 private:
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float slopeX = 0.0f;
  float slopeY = 0.0f;
  float mapWidth = 0.0f;
  float mapHeight = 0.0f;
};
