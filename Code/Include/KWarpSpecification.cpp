/*
 * Keeps the specification and the frame aspect. Init takes the image facts and has each curve
 * build its warp segments with the specification's subdivisions and that aspect.
 */
#include "KWarpSpecification.h"

#include "KSpecification.h"
#include "MW_Control.h"

KWarpSpecification::KWarpSpecification(KSpecification* spec, float a) : specification(spec), aspect(a) {
  frameAspect = a;
}

bool KWarpSpecification::Init(KImage* source) {
  KEffectImage::Init(source);
  aspect = frameAspect;
  if (specification)
    for (MW_Control* c = specification->FirstCurve(); c; c = KSpecification::NextCurve(c))
      c->SetWarpData(specification->subdivisions, aspect);
  return true;
}
