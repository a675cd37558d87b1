#pragma once
// The common body of the "Lines" and "Shapes" tools: a first and a last set of soft, optionally
// dotted, parallel lines (or concentric circles or squares), sets interpolated between them and
// laid over each other, each pixel super-sampled by the effect itself.
#include <Dovado/Types.h>

#include <cstdint>
#include <vector>

#include "KColor.h"
#include "KEffectPixel.h"
#include "KVector.h"

class KEffectLineSets : public KEffectPixel {
 public:
  // "Number Of Line Sets" is a soft slider, and every set costs memory and time at every pixel:
  // more sets than kMaxSets, or more sets times sub-samples (up to 16 x 16) than kMaxSetSamples,
  // fail the step with a message. The sliders reach 15 x 256.
  static constexpr int kMaxSets = 256;
  static constexpr int64_t kMaxSetSamples = 4096;
  enum Overlap { kMaximum = 0, kAdd = 1, kMultiply = 2, kScreen = 3 };

  // The user's first (0) and last (1) set.
  KVector2 center[2];
  float angle[2] = {};
  float spacing[2] = {};
  float thickness[2] = {};
  float thicknessIncrease[2] = {};
  float softness[2] = {};
  float softnessIncrease[2] = {};
  float dotSpacing[2] = {};
  float dotLength[2] = {};
  float dotLengthIncrease[2] = {};
  float dotSoftness[2] = {};
  float dotSoftnessIncrease[2] = {};
  KColor color[2];
  int setCount = 2;
  int overlap = kScreen;
  int subSamples = 1;
  // Shapes only: 0 circles, 1 squares.
  int shapeType = 0;

  // One interpolated set.
  struct Set {
    KVector2 center;
    float angle, spacing, thickness, thicknessIncrease, softness, softnessIncrease;
    float dotSpacing, dotLength, dotLengthIncrease, dotSoftness, dotSoftnessIncrease;
    bool hasGaps, hasDots;
    Dovado::Pixel128 color;
    KVector2 across, along;
  };
  // Made in Init.
  float subStep = 1.0f;
  float subStart = 0.0f;
  int subCount = 1;
  std::vector<Set> sets;

  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source || KEffectPixel::GetFlag(flag); }
  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  using KEffectPixel::FFlt;
  Dovado::Pixel F(int x, int y, KImage* in) override;

  // The coverage of set k: summed over the sub-samples, or at one point; out gets the set's colour
  // scaled by it.
  int ProcessPixelSuperSample(int x, int y, int k, Dovado::Pixel128& out) const;
  int ProcessPixel(float x, float y, int k, Dovado::Pixel128& out) const;

 protected:
  // shapes: the ids and labels of the Shapes tool.
  void Declare(bool shapes);

 private:
  bool shapes = false;
  static uint32_t Band(float r, float spacing, float width, float widthIncrease, float soft, float softIncrease);
};
