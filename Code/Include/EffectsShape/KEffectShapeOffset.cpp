/*
 * Builds the Offset tool. The constructor binds every parameter into one replicate record, and
 * FShape hands a capped copy of that record to the input's ReplicateOf, which makes the new group.
 */
#include "EffectsShape/KEffectShapeOffset.h"

#include <algorithm>

#include "KShapeGroup.h"

KEffectShapeOffset::KEffectShapeOffset() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Offset");
  parameters.AddCheckbox(&record.keepOriginal, false, "Keep original", KId("Keep"), 0, 1);
  parameters.AddSliderInt(&record.number, 1, "Number", KId("Numb"), 0x800, 1, 16);
  parameters.AddScrew(&record.offset, 0.01f, "Offset", KId("Offs"), 0xC00, -0.1, 0.1);
  parameters.AddButtons(&record.joinType, 0, "Join Type", KId("Type"), 1, "Miter", "Bevel", "Rounded", "[end]");
  // "Join Precision" and "Curve Precision" share one id.
  parameters.AddSliderInt(&record.joinPrecision, 8, "Join Precision", KId("Prec"), 0x800, 2, 16);
  parameters.AddButtons(&record.sides, 2, "Sides", KId("Side"), 1, "Both", "Inside", "Outside", "[end]");
  parameters.AddSliderInt(&record.curvePrecision, 8, "Curve Precision", KId("Prec"), 0x800, 2, 16);
}

KShapeGroup* KEffectShapeOffset::FShape() {
  // Capping a copy leaves the stored record, and so the typed value, unchanged. For example, a
  // typed Number of 1000 is passed on as 256 while record.number stays 1000.
  KShapeEffectReplicateData used = record;
  used.number = std::min(used.number, kMaxNumber);
  return InputOrEmpty(shape).ReplicateOf(used);
}
