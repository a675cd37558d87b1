/*
 * Registers the Replicate tool's "Shape" input and its "Number", "Offset" and "Sides" parameters,
 * each bound to a member of the tool.
 */
#include "EffectsShape/KEffectShapeReplicate.h"

KEffectShapeReplicate::KEffectShapeReplicate() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Replicate");
  parameters.AddSliderInt(&number, 2, "Number", KId("Numb"), 2048, 1, 16);
  parameters.AddScrew(&offset, 0.01f, "Offset", KId("Offs"), 3072, -0.1, 0.1);
  parameters.AddButtons(&sides, 0, "Sides", KId("Side"), 1, "Both", "Inside", "Outside", "[end]");
}
