/*
 * Registers the "Shape" input and the shared transform parameters; FShape returns a copy of the
 * input made with CopyOf.
 */
#include "EffectsShape/KEffectShapeTransform.h"

#include "KShapeGroup.h"

KEffectShapeTransform::KEffectShapeTransform() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  ParametersAddTransform();
}

KShapeGroup* KEffectShapeTransform::FShape() {
  return InputOrEmpty(shape).CopyOf();
}
