#include "EffectsShape/KEffectShapeSmooth.h"

#include "KShapeGroup.h"

KEffectShapeSmooth::KEffectShapeSmooth() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Smooth");
  parameters.AddScrew(&smooth, 1.0f, "Smooth", KId("Smoo"), 0xC00, 0.0, 1.0);
  parameters.AddScrew(&curvature, 1.0f, "Smooth Curvature", KId("SmCu"), 0xC00, 0.0, 1.0);
}

KShapeGroup* KEffectShapeSmooth::FShape() {
  return InputOrEmpty(shape).SmoothOf(smooth, curvature);
}
