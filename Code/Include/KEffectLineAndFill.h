#pragma once
// The "Line and Fill" tool: up to 64 layer images, each a line or a fill layer, composited over the
// input into the line pass (fills in front cut the lines away) or the fill pass.
#include "KEffectPixel.h"
#include "KProcessNameType.h"

class KImage;

class KEffectLineAndFill : public KEffectPixel {
 public:
  static constexpr int kLayers = 64;

  bool clearBackground = false;
  bool outputLine = true;
  // Declared; nothing reads them.
  bool lineFromName = true;
  bool blendFromName = true;
  // The layer inputs' images; the tool owns the wrappers.
  KImage* layerImage[kLayers] = {};
  bool layerIsLine[kLayers] = {};

  KEffectLineAndFill();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* src) override;
};
