/*
 * Builds the Resample tool. The constructor binds every setting into one resample record, and
 * FShape passes that record to the input's ResampleOf, which makes the new group.
 */
#include "EffectsShape/KEffectShapeResample.h"

#include "KShapeGroup.h"

KEffectShapeResample::KEffectShapeResample() {
  parameters.AddShape(reinterpret_cast<void**>(&shape), "Shape", 1, 8);
  parameters.AddChapter("Shape Resample");
  // The "Distance" slider starts at 0.0001, so a value set through it is never zero.
  parameters.AddSlider(&record.distance, 0.11f, "Distance", KId("Dist"), 0x800, 0.0001, 1.0);
  parameters.AddSlider(&record.offset, 0.0f, "Offset", KId("Offs"), 0x800, 0.0, 1.0);
  parameters.AddCheckbox(&record.keepEndPoints, false, "Keep End Points", KId("KeEn"), 0, 2);
  parameters.AddCheckbox(&record.keepOriginalPoints, false, "Keep Original Points", KId("KePo"), 0, 2);
  parameters.AddAngle(&record.minimumAngle, 20.0f, "Minimum Angle At Points To Keep", KId("KeAn"), 0x800, KAT_Radians);
  parameters.AddSliderInt(&record.curvePrecision, 8, "Curve Precision", KId("Prec"), 0x800, 2, 16);
}

KShapeGroup* KEffectShapeResample::FShape() {
  return InputOrEmpty(shape).ResampleOf(record);
}
