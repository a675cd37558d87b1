/*
 * Builds the Shading tool. The constructor registers "Offset", the two modes, the "Shape" input
 * and the shared shading parameters, and FShape returns a copy of the input made with CopyOf.
 */
#include "EffectsShape/KEffectShapeShading.h"

#include "KShapeGroup.h"

KEffectShapeShading::KEffectShapeShading() {
  parameters.AddSlider(&offset, 1.0f, "Offset", KId("Offs"), 0x800, 0.0, 1.0);
  parameters.AddButtons(&modeFill, 1, "Mode Fill", KId("MFil"), 0, "Keep", "Replace", "Add", "[end]");
  parameters.AddButtons(&modePen, 1, "Mode Pen", KId("MOut"), 0, "Keep", "Replace", "Add", "[end]");
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  ParametersAddShading();
}

KShapeGroup* KEffectShapeShading::FShape() {
  return InputOrEmpty(shape).CopyOf();
}
