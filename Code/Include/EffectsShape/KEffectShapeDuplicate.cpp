/*
 * Sets the record's default counts and spacings and declares the input, type and "Number X".
 * FShape passes the input, or the empty group, to DuplicateOf.
 */
#include "EffectsShape/KEffectShapeDuplicate.h"

#include "KShapeGroup.h"

KEffectShapeDuplicate::KEffectShapeDuplicate() {
  record.numberX = 4;
  // The Y count and both spacings have no input, so they keep these values.
  record.numberY = 4;
  record.spacingX = 0.1f;
  record.spacingY = 0.1f;
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Duplicate");
  parameters.AddButtons(&record.type, 0, "Type", KId("Type"), 1, "Grid", "Ring", "Shape", "[end]");
  parameters.AddSliderInt(&record.numberX, 4, "Number X", KId("NumX"), 2048, 1, 16);
}

KShapeGroup* KEffectShapeDuplicate::FShape() { return InputOrEmpty(shape).DuplicateOf(record); }
