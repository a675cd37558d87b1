#pragma once
// The "Recolor" tool: replaces uniform colours by others. Pairs of a "from" and a "to" colour are
// tried in order; a pixel whose red, green and blue all lie within the tolerance of a "from"
// colour takes the whole "to" colour, alpha included. Pixels that match no pair are kept or
// cleared.
#include "KColor.h"
#include "KEffectColor.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectRecolor : public KEffectColor {
 public:
  // Pairs declared; the count input reaches one fewer, so the last pair is never used.
  static constexpr int kPairs = 64;
  static constexpr int kMaxCount = 63;
  // The items of "Other Pixels".
  enum Other { kKeep = 0, kClear = 1 };

  int count = 3;
  int other = kKeep;
  float tolerance = 0.01f;
  // Shares its label (and so its host input ID) with the standard input of that name; the runner
  // pre-divides by the standard input, and this one is never read.
  bool preDivide = true;
  KColor from[kPairs];
  KColor to[kPairs];
  // The count last told to AffectInputs.
  int lastCount = 3;

  KEffectRecolor();

  static const char* Category();
  static const char* Name(KProcessNameType which);
  // The id of pair k's (1 to 64) "from" or "to" colour: the family's id with its third character
  // raised by k − 1.
  static uint32_t FromId(int k);
  static uint32_t ToId(int k);

  // A new "Number of colors" shows the pairs up to it and hides the rest.
  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // The integer form is the base's conversion through this one.
  using KEffectColor::F;
  KColor F(const KColor& c) override;

 private:
  KString fromLabels[kPairs];
  KString toLabels[kPairs];
};
