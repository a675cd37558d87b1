#pragma once
// The "Threshold" tool: each channel becomes 0 below its threshold and its end value above it,
// with an optional soft band around the threshold in which the output ramps, repeats a saw-tooth
// or runs a ping-pong triangle. Red, green, blue and alpha each have their own settings, or all
// follow the first (red) ones while their group is locked.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectThreshold : public KEffectColor {
 public:
  // The items of "Channel used as threshold"; any value beyond them counts as kLumin.
  enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3, kLumin = 4, kEach = 5 };

  int channel = kLumin;
  bool invert = false;
  // Index 0 is the unlabelled first input of each group: red, or every channel when locked.
  bool lockThreshold = true;
  float threshold[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  bool lockSoftness = true;
  float softness[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool lockRepeat = true;
  float repeat[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool pingPong[4] = {true, true, true, true};

  KEffectThreshold();

  static const char* Category();
  static const char* Name(KProcessNameType which);
  // The output at the top of the soft band for a repeat count.
  static float EndValue(float repeatCount, bool pingPongOn);

  // Shows the per-channel inputs of a group when its lock goes off and hides them when it goes on.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // Derives the per-channel settings after locking. False, so that the image passes through
  // untouched, when a threshold, softness or repeat is not a finite number.
  bool Init(KImage* source) override;
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;

  // The output of channel c (0 to 3) for a tested value v, in 0 to 1 terms; valid after Init.
  double ValueToResult(double v, int c) const;

 private:
  // Per channel, after locking: threshold, softness, half softness, the band's ends t - h and
  // t + h, repeat, ping-pong, end value.
  float t[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float h[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  double low[4] = {0.5, 0.5, 0.5, 0.5};
  double high[4] = {0.5, 0.5, 0.5, 0.5};
  float r[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool p[4] = {true, true, true, true};
  float e[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
