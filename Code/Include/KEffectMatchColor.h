#pragma once
// The "Match Color" tool: maps the colours of an image so that up to three reference colours of
// the source ("What it is") land on chosen target colours ("What it should be"). One pair shifts
// every channel, two pairs map each channel along a line through both, and three pairs bend each
// channel by a power curve through the midtone pair as well. Alpha passes unchanged.
#include <cstdint>

#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"

class KEffectMatchColor : public KEffectColor {
 public:
  // The items of "Number of colors"; Init turns the choice into the count of pairs (1 to 3).
  enum Count { kSingle = 0, kLowAndHigh = 1, kLowMidAndHigh = 2 };
  // The items of each pair's match type.
  enum Match { kFullColor = 0, kColorTint = 1, kLuminance = 2 };
  static constexpr int kPairs = 3;
  static constexpr int kTableSize = 65536;

  // One entry of the integer table: the mapped value of a channel value, per channel.
  struct Entry {
    int32_t r, g, b;
  };

  int numberOfColors = kLowMidAndHigh;
  int matchType[kPairs] = {kFullColor, kFullColor, kFullColor};
  KColor whatItIs[kPairs];
  KColor whatItShouldBe[kPairs];

  // Pair 3 minus pair 1, per channel, of the source and of the target colours.
  KColor sourceSpan;
  KColor targetSpan;
  // targetSpan / sourceSpan, or 1 where that has no finite value.
  KColor ratio;
  float gamma[3] = {1.0f, 1.0f, 1.0f};
  bool threePairs = false;
  // Owned; built by Init for integer images only, freed by Done.
  Entry* table = nullptr;

  KEffectMatchColor();
  ~KEffectMatchColor();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // False, so that the image passes unchanged, when a colour in use is not a finite number.
  bool Init(KImage* source) override;
  void Done(KImage** destination) override;
  KColor32 F(const KColor32& c) override;
  KColor F(const KColor& c) override;

  // Channel c (0 red, 1 green, 2 blue) of v mapped through the pairs.
  float Map(int c, float v) const;

 private:
  void AdjustTargets();
  void DeriveCurves();
  void BuildTable();
  bool ColoursAreFinite() const;
};
