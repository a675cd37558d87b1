#include "EffectsShape/KEffectShapeSmooth.h"

#include "KShapeGroup.h"
#include "KValueBounds.h"
#include "KWorkBound.h"

KEffectShapeSmooth::KEffectShapeSmooth() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Smooth");
  parameters.AddScrew(&smooth, 1.0f, "Smooth", KId("Smoo"), 0xC00, 0.0, 1.0);
  parameters.AddScrew(&curvature, 1.0f, "Smooth Curvature", KId("SmCu"), 0xC00, 0.0, 1.0);
}

KShapeGroup* KEffectShapeSmooth::FShape() {
  const KShapeGroup& input = InputOrEmpty(shape);
  // Every segment becomes a curve of three points, so a chain of smooths triples its points a
  // step: the output is counted first and refused before it is made.
  if (!KWorkBound::Check(input.SmoothCount(), kMaxShapePoints, Name(KPN_DisplayName), "Output", "points",
                         stepFailure))
    return nullptr;
  return input.SmoothOf(smooth, curvature);
}
