#pragma once
// The "Wireless Link" tool and its source twin "Wireless Linky": the output is a copy of the
// first of 24 link inputs that is connected, or no image when none is.
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KString.h"

class KEffectWirelessLink : public KEffectThreads {
 public:
  static constexpr int kLinks = 24;

  KImage* links[kLinks] = {};
  KString labels[kLinks];

  KEffectWirelessLink();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  // Runs without an input image.
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_ImageOptional; }
  void F(int, int, KImage*, KImage*) override {}
  void Done(KImage** out) override;
};

class KEffectWirelessLinky : public KEffectWirelessLink {
 public:
  static const char* Name(KProcessNameType which);

  // A generator: no image input at all.
  bool GetFlag(KProcessFlag flag) override { return flag == KPF_Source; }
};
