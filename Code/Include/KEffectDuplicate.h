#pragma once
// The "Duplicate" tool: combines shifted copies of the input, channel by channel, by their
// average, maximum or minimum. The shifts are the points of a figure (circle, line, polygon or
// spiral); two figures are declared and "Shape morph" blends between them. Init turns the
// figures into one whole-pixel shift and four interpolation weights per copy.
#include <cstdint>
#include <vector>

#include "KEffectPixel.h"
#include "KFigure.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectDuplicate : public KEffectPixel {
 public:
  enum Combine { kAverage = 0, kMaximum = 1, kMinimum = 2 };
  // Copies gathered at most, and copies times frame pixels at most (each copy reads every pixel,
  // four times with interpolation): past either a typed count fails the step with a message.
  static constexpr int kMaxCopies = 65536;
  static constexpr int64_t kMaxCopyPixels = int64_t(1) << 30;

  // ---- inputs
  int copies = 16;
  float morph = 0.0f;
  int combine = kAverage;
  float blurSize = 0.0f;
  KFigure figures[2];
  int edges = 0;
  // 1 gathers each copy bilinearly between its four nearest pixels, anything else takes the
  // pixel at the lower whole shift.
  int interpolate = 1;

  // ---- per request, one entry a copy
  struct Copy {
    int lowX, lowY, highX, highY;
    float w00, w01, w10, w11;
    uint32_t i00, i01, i10, i11;
  };
  std::vector<Copy> table;

  KEffectDuplicate();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

 private:
  KString labels[2][6];
};
