#pragma once
// The mesh warp's effect: holds a mesh-warp specification for KProcessImageMesh, which reads the
// grid itself. Its per-position function is the identity.
#include "KWarpSpecification.h"

class KWarpMesh : public KWarpSpecification {
 public:
  KWarpMesh(KSpecification* specification, float frameAspect) : KWarpSpecification(specification, frameAspect) {}

  // The grid has no morph curves to prepare: only the image facts are taken.
  bool Init(KImage* source) override {
    KEffectImage::Init(source);
    aspect = frameAspect;
    return true;
  }
  bool F(KVector2& out, const KVector2& in) override {
    out = in;
    return true;
  }
};
