#pragma once
// Effects that map one colour to another, pixel by pixel (the colour runner). An effect
// overrides at least one form of F: each base form converts through the other.
#include "KColor.h"
#include "KEffectImage.h"

class KEffectColor : public KEffectImage {
 public:
  int ProcessType() override { return 0; }
  virtual KColor32 F(const KColor32& c);
  virtual KColor F(const KColor& c) = 0;
};
