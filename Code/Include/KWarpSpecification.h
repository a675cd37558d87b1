#pragma once
// Warps built from a morph specification: Init turns every curve into warp segments (in warp
// coordinates, y divided by the source's frame aspect) and F weighs the segments' mappings.
// The specification is not owned; Init writes the segments into its curves, so a render works on
// a copy of its own.
#include "KEffectWarp.h"

class KSpecification;

class KWarpSpecification : public KEffectWarp {
 public:
  KWarpSpecification(KSpecification* specification, float aspect);
  // The Morph tool picks the kind of warp per render and deletes it through this type.
  virtual ~KWarpSpecification() = default;

  bool Init(KImage* source) override;
  KSpecification* GetSpecification() const { return specification; }

 protected:
  KSpecification* specification;
  float aspect;
};
