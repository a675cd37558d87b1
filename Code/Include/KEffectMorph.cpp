/*
 * Builds a radial or field warp from the morph parameter's specification; its chunk function fills
 * no pixels.
 */
#include "KEffectMorph.h"

#include <memory>

#include "KSpecification.h"
#include "KWarpField.h"
#include "KWarpRadial.h"
#include "MW_Parameter.h"

KEffectMorph::KEffectMorph() { parameters.AddChapter("Setup"); }

bool KEffectMorph::Init(KImage* source) {
  KEffectImage::Init(source);
  return true;
}

// Both warp kinds take frameAspect; the radial one takes only radius, the field one adherence,
// locality and lengthInfluence.
KWarpSpecification* KEffectMorph::GetWarp(KSpecification* specification) {
  if (warpType == 1) {
    auto* radial = new KWarpRadial(specification, frameAspect);
    radial->radius = radius;
    return radial;
  }
  auto* field = new KWarpField(specification, frameAspect);
  field->adherence = adherence;
  field->locality = locality;
  field->lengthInfluence = lengthInfluence;
  return field;
}

void KEffectMorph::F(int, int, KImage*, KImage*) {
  fadeAmount = warpAmount;
  // Without a morph or its specification, only the fade amount is set.
  if (!morph || !morph->specification) return;
  KSpecification* specification = morph->specification;
  specification->subdivisions = subdivisions;
  const std::unique_ptr<KSpecification> moved(specification->SpacialInterpolate(0.0f, warpAmount));
  const std::unique_ptr<KWarpSpecification> warp(GetWarp(moved.get()));
}
