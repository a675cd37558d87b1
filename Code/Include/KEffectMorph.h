#pragma once
// The older morph effect: holds a morph's settings and turns the morph parameter's
// specification into a warp for the current warp amount. It declares only the chapter "Setup";
// its owner sets the fields. Its per-chunk function builds the warp and writes no pixels.
// Carried, not offered.
#include "KEffectThreads.h"

class KSpecification;
class KWarpSpecification;
class MW_Parameter;

class KEffectMorph : public KEffectThreads {
 public:
  // 1 radial warp, anything else field warp.
  int warpType = 0;
  float adherence = 0.0001f;
  float locality = 1.5f;
  float lengthInfluence = 0.5f;
  float radius = 0.08f;
  float warpAmount = 0.0f;
  float fadeAmount = 0.0f;
  MW_Parameter* morph = nullptr;
  int subdivisions = 0;
  KImage* target = nullptr;

  KEffectMorph();

  bool Init(KImage* source) override;
  // A new warp the caller owns.
  KWarpSpecification* GetWarp(KSpecification* specification);
  // Fade = warp amount; writes the subdivisions into the parameter's (shared) specification and
  // builds the warp for SpacialInterpolate(0, warp amount), then releases both.
  void F(int step, int thread, KImage* in, KImage* out) override;
};
