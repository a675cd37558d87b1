/*
 * Builds the Write On tool. Every setting is bound into one write-on record, and FShape passes
 * that record to the input's WriteOnOf, which makes the new group.
 */
#include "EffectsShape/KEffectShapeWriteOn.h"

#include "KShapeGroup.h"

KEffectShapeWriteOn::KEffectShapeWriteOn() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Write On");
  parameters.AddButtons(&record.level, 0, "Level", KId("Levl"), 0, "Global", "Shape", "Element", "[end]");
  // One range parameter drives both ends and gives each end its own id; it defaults to the whole
  // span, 0 to 1.
  parameters.AddRange(&record.range, KRange(0.0f, 1.0f), "Range Start", "Range End", KId("WriS"), KId("WriE"), 0, 0.0,
                      1.0);
  parameters.AddScrew(&record.shift, 0.0f, "Shift", KId("Shif"), 0xC00, 0.0, 1.0);
  parameters.AddCheckbox(&record.wrap, true, "Shift Wrap", KId("ShiW"), 0, 1);
  parameters.AddSliderInt(&record.curvePrecision, 8, "Curve Precision", KId("Prec"), 0x800, 2, 16);
}

KShapeGroup* KEffectShapeWriteOn::FShape() {
  return InputOrEmpty(shape).WriteOnOf(record);
}
